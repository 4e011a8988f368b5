// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QObject>

class QFocusEvent;

namespace tarsell {

class DataSource;

// A line edit bound to one field of the current declaration record. It shows the field's
// value and keeps what the user types until commit() writes it into the record; the window's
// FieldExitWatcher commits it when the focus leaves. What it accepts follows the field:
// - text: at most the field's size in characters as the user sees them, composed (NFC); no
//   control characters, and no ";" in the fields the presentation file carries;
// - number: no letters but the exponent sign, read with the user's separators (EntryChecks);
//   money shows "#,0.00" (user's separators) while not focused and "0.00" while being edited;
// - date: digits and "/", day/month/year; it can be left empty.
// Calculated fields are read-only. Refusals name the field by its caption.
class BoundEdit : public QLineEdit {
    Q_OBJECT

public:
    BoundEdit(DataSource& source, FieldId field, QWidget* parent = nullptr);

    FieldId field() const { return field_; }

    // The field's name as the user knows it, for messages.
    const QString& caption() const { return caption_; }

    // True while the text holds typing that is not in the record yet.
    bool isDirty() const { return dirty_; }

    // Writes the typed text into the current record, starting its edit when it is only
    // being browsed. Throws TarsellError when the field cannot take the text (a number or
    // date that does not convert); the text then stays as typed.
    void commit();

    // Shows the field's value again, dropping any typing.
    void load();

    // Why the focus last left this edit (Tab, mouse, ...).
    Qt::FocusReason lastFocusOutReason() const { return lastFocusOutReason_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString valueText(bool editing) const;
    void showValue();
    void onFieldChanged(FieldId id);
    void writeTyped();

    DataSource& source_;
    FieldId field_;
    QString caption_;
    bool dirty_ = false;
    Qt::FocusReason lastFocusOutReason_ = Qt::OtherFocusReason;
};

// A month's complete-month flag: one character, upper-cased as it is typed.
class MonthFlagEdit : public BoundEdit {
    Q_OBJECT

public:
    MonthFlagEdit(DataSource& source, FieldId field, QWidget* parent = nullptr);
};

// A group box whose title's access key (Alt + the underlined letter) is reported by
// accessKeyPressed() instead of moving the focus itself, so the window decides where the
// focus goes and what the control it leaves must do first.
class AccessKeyGroupBox : public QGroupBox {
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

Q_SIGNALS:
    void accessKeyPressed();

protected:
    bool event(QEvent* event) override;
};

// Commits the bound edits of one window as the focus leaves them for another control of
// that window. A value the field refuses is reported with its message and the focus goes
// back to the edit; otherwise exited() tells the window where the focus went and why.
// Leaving for another window, a pop-up or a button's access key commits nothing: the value
// is written when the focus really moves on, or by the window when it closes.
class FieldExitWatcher : public QObject {
    Q_OBJECT

public:
    explicit FieldExitWatcher(QWidget& window);

    // Puts the focus on a control of the window without treating the control it leaves as
    // exited: for the window's own focus moves, which must not set off another one.
    void moveFocus(QWidget& target);

    // An access key's jump to a control: the edit being left is committed as if the user had
    // moved on (a refusal keeps the focus there) and reported as exited with the shortcut
    // reason; the focus then lands on the target, not on whatever the exit rules would choose.
    void jumpTo(QWidget& target);

Q_SIGNALS:
    void exited(tarsell::BoundEdit* edit, QWidget* now, Qt::FocusReason reason);

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QWidget& window_;
    bool moving_ = false;
};

}  // namespace tarsell
