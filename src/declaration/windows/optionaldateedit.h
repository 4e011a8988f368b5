// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace tarsell {

// A date box that may also be left empty: the date is typed as dd/mm/yyyy or chosen from a
// calendar drop-down (the button, Alt+Down or F4), and an empty box means "no date".
// Leaving the box with a text that is not a date is refused with a message and the focus
// stays, except towards the widgets exempted (a dialog's close button, so the user can leave).
class OptionalDateEdit : public QWidget {
    Q_OBJECT

public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);
    ~OptionalDateEdit() override;

    // The date shown; a null date when the box is empty or its text is not a date.
    QDate date() const;
    // A null date empties the box.
    void setDate(const QDate& date);

    bool isEmpty() const;
    // Empty or a real date.
    bool isAcceptable() const;
    // Tells the user that the text is not a date and puts the focus back in the box.
    void refuseText();

    void exemptFromLeaveCheck(QWidget* widget);

    QLineEdit* lineEdit() const { return lineEdit_; }
    QCalendarWidget* calendar() const { return calendar_; }
    bool isCalendarVisible() const;
    void showCalendar();
    void hideCalendar();

    // Reads d/m/yyyy, dd/mm/yy, ddmmyyyy or ddmmyy; a null date when the text is no date.
    static QDate parse(const QString& text);
    static QString format(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseFromCalendar(const QDate& date);
    void leaving();

    QLineEdit* lineEdit_ = nullptr;
    QToolButton* button_ = nullptr;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QList<QPointer<QWidget>> exempt_;
    bool refusing_ = false;
};

}  // namespace tarsell
