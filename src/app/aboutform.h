// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QStringList>

class QFrame;
class QPushButton;
class QTimer;

namespace tarsell {

// The project's addresses, shown by the About box and the main window's status bar.
inline constexpr char kProjectWebAddress[] = "https://www.tarsell.es";
inline constexpr char kProjectWebCaption[] = "www.tarsell.es";
inline constexpr char kProjectMail[] = "soporte@tarsell.es";
inline constexpr char kSupportWebAddress[] = "https://www.tarsell.es/soporte";
inline constexpr char kContactText[] = "Soporte: 900 000 233";

// The program's icon in every size it is drawn at.
QIcon applicationIcon();

// " Versión " followed by the four numbers major.minor.release.build of a dotted version
// ("0.1.0" reads as 0.1.0.0); empty when there is no version or it is not made of numbers.
QString VersionText(const QString& fileVersion);

// A label that reports clicks, double clicks and the mouse entering or leaving it.
class ActiveLabel : public QLabel {
    Q_OBJECT

public:
    explicit ActiveLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void hovered(bool over);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// A panel with two states: inactive it shows its child widgets; active it hides them and
// scrolls its text lines upwards over and over. Its background is painted by whoever
// handles paintClient.
class SecretPanel : public QWidget {
    Q_OBJECT

public:
    explicit SecretPanel(QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);
    void setLines(const QStringList& lines) { lines_ = lines; }
    const QStringList& lines() const { return lines_; }

Q_SIGNALS:
    void paintClient(QPainter* canvas, const QRect& rect);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void step();

    QStringList lines_;
    QFont font_;
    bool active_ = false;
    int offset_ = 0;
    QTimer* scroll_ = nullptr;
};

// The modal About window: name, version and date of the program, an illustration, the
// project's web address and a hidden scrolling panel.
class AboutForm : public QDialog {
    Q_OBJECT

public:
    explicit AboutForm(QWidget* parent = nullptr);

    // " Versión " and the program's version, or empty when it has none.
    static QString GetVersionText();
    // "Fecha del ejecutable:  " and the last-modification date of the given file.
    static QString ExecutableDateText(const QString& executable);

    SecretPanel* SecretPanel1 = nullptr;
    ActiveLabel* AppIcon = nullptr;
    ActiveLabel* WebLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    ActiveLabel* lweb = nullptr;
    QPushButton* OkBtn = nullptr;

public Q_SLOTS:
    void AppIconDblClick();
    void SecretPanel1DblClick();
    void SecretPanel1PaintClient(QPainter* canvas, const QRect& rect);
    void LabelClick();
    void LabelMouseEnter(bool over);
    void lwebClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
};

}  // namespace tarsell
