// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/base/commandhost.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QIcon;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace tarsell {

class DocumentOpener;
class LockIndicators;
class MdiBackground;

// What the main window takes from its surroundings; tests replace the parts they need.
struct MainWindowEnvironment {
    // The alias check run first at creation; it shows its own messages. An error escaping it
    // ends the application.
    std::function<void()> compruebaalias;
    // INI file of the bar layout; empty for the per-user store "tarsell".
    QString layoutStore;
    // Width in pixels of the screen the window opens on; empty for the real screen.
    std::function<int()> screenWidth;
    // The pause of the given seconds once closing is confirmed; empty for WaitSeconds.
    std::function<void(std::int16_t)> pause;
};

// The application's main window: a multiple-document frame hosting every browser, with the
// menu bar "Principal", the toolbar "Accesos directos" and the status bar `barra`. Closing it
// (after confirmation) ends the application.
class MainWindow : public QMainWindow, public CommandHost {
    Q_OBJECT

public:
    explicit MainWindow(std::function<void()> compruebaalias, QWidget* parent = nullptr);
    explicit MainWindow(MainWindowEnvironment environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The per-user INI file "tarsell.ini" in the user's configuration folder.
    static QString defaultLayoutStore();

    QMdiArea* mdiArea() const;

    // The menu of the menu bar with this title (access keys aside); a missing one is created
    // before "Utilidades", so the commands of the record windows come first, with the first
    // letter of its title that no other menu uses as its access key.
    QMenu* menu(const QString& title) override;
    // Adds a large button to "Accesos directos", in front of the buttons always present;
    // newGroup puts a separator before it.
    void addShortcut(QAction* action, bool newGroup = false) override;
    QWidget* commandOwner() override;

    // The first-show steps: screen width, temporary folder, copy of the data folder's "tmp"
    // files. Fails with "Error creando directorio temporal de la aplicación" when the
    // temporary folder is missing and cannot be created. Run once by the first show.
    void FormShow();
    // The close question; true when the window may close.
    bool FormCloseQuery();
    // The answer to the platform's request to end the user's session: a message, then the
    // request is refused through cancel.
    void FormQueryEndSession(const std::function<void()>& cancel);
    // Opens a web address in the user's browser, or tells the user to open it by hand.
    void PopupURL(const QString& address);

public Q_SLOTS:
    void btnverticalClick();
    void btnhorizClick();
    void btncascadaClick();
    void btnorgClick();
    void btnminClick();
    void btnmaxClick();
    void btncloseClick();
    void dxBarLargeButton47Click();
    // "Base de datos...": where the alias "tarsell" points, for the next start.
    void chooseDatabase();
    // "Copiar datos a...": every record of the open database into another one.
    void copyDataTo();
    // "Abrir ejercicio archivado...": the windows read an archived year, changing nothing.
    void openArchivedYear();
    // "Volver al ejercicio en curso": back to the database of the alias.
    void closeArchivedYear();
    void Timer1Timer();
    void lwebClick();
    void lmailClick();
    void lwebMouseEnter(QLabel* label);
    void lwebMouseLeave(QLabel* label);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate();
    void createMenus();
    void createStatusBar();
    void restoreLayout();
    void saveLayout();
    void loadBackground();
    QAction* command(const QString& name, const QString& text, const QString& icon);
    QAction* command(const QString& name, const QString& text, const QIcon& icon);
    QAction* documentCommand(const QString& name, const QString& text, const QString& document);
    void openDocument(const QString& document);
    int screenWidth() const;
    // The title and the archive commands as the open database is (register or archive).
    void showArchiveState();

    MainWindowEnvironment environment_;
    MdiBackground* fondo_ = nullptr;
    QToolBar* shortcuts_ = nullptr;
    QAction* shortcutsEnd_ = nullptr;
    QMenu* utilities_ = nullptr;
    QAction* closeArchive_ = nullptr;
    QTimer* Timer1 = nullptr;
    LockIndicators* locks_ = nullptr;
    QLabel* emptyPanel_ = nullptr;
    DocumentOpener* documents_ = nullptr;
    bool shown_ = false;
};

}  // namespace tarsell
