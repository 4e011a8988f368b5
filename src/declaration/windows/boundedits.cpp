// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/boundedits.h"

#include "core/error.h"
#include "core/numeric.h"
#include "declaration/core/entrychecks.h"
#include "register/datasource.h"
#include "register/registercheck.h"
#include "widgets/base/messages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QValidator>
#include <algorithm>

namespace tarsell {

namespace {

// Refuses, as they are typed, the keys a number cannot hold: letters other than the
// exponent sign. What remains may still be malformed; converting it on leaving says so.
class NumberKeysValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Returning Invalid makes the line edit refuse the change. Unfinished text such as "1e" is
    // Acceptable, so typing is not blocked halfway, and so is an empty field.
    State validate(QString& input, int& /*pos*/) const override {
        const QLocale locale;
        for (const QChar c : input) {
            // The locale's own separators are allowed besides the point and the comma.
            if (!c.isDigit() && !QStringView(u"+-eE.,").contains(c) &&
                !locale.decimalPoint().contains(c) && !locale.groupSeparator().contains(c)) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

// A date is typed as day/month/year.
class DateKeysValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Only the keys are checked: "31/2/" passes here and is judged by EntryChecks::ReadDate() on
    // commit.
    State validate(QString& input, int& /*pos*/) const override {
        for (const QChar c : input) {
            if (!c.isDigit() && c != u'/') {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

// Composes what is typed or pasted (a decomposed "é" becomes one character) and stops at the
// field's size counted in characters as the user sees them.
class TextKeysValidator : public QValidator {
public:
    TextKeysValidator(int maxCharacters, QObject* parent)
        : QValidator(parent), maxCharacters_(maxCharacters) {}

    State validate(QString& input, int& pos) const override {
        const QString composed = ComposedText(input);
        if (composed != input) {
            // The cursor is placed by composing only the text to its left. With "e" and a
            // combining accent before it, position 2 becomes 1, right after the single "é".
            pos = static_cast<int>(ComposedText(QStringView(input).left(pos)).size());
            input = composed;
        }
        // Counted after composing, so a decomposed letter does not use up two places.
        return CharacterCount(input) > maxCharacters_ ? Invalid : Acceptable;
    }

private:
    int maxCharacters_;
};

// The whole numbers typed here: what the register holds, narrowed to a four-digit year and a
// code from 1, as a user means them.
std::pair<double, double> wholeNumberRange(FieldId id) {
    // The stricter lower limit wins: a year starts at 1000 and other numbers at 1, unless the
    // register's own minimum is higher. The upper limit is the register's.
    const WholeNumberRange stored = StoredRange(id);
    const double typedLowest = id == FieldId::Ano ? 1000 : 1;
    return {std::max(stored.lowest, typedLowest), stored.highest};
}

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& /*pos*/) const override {
        // The line edit takes back the changed text, so "x" appears as "X" as soon as it is typed.
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

BoundEdit::BoundEdit(DataSource& source, FieldId field, QWidget* parent)
    : QLineEdit(parent), source_(source), field_(field), caption_(FieldCaption(field)) {
    const FieldDef& def = Field(field);
    switch (def.type) {
        case FieldType::Text:
            setValidator(new TextKeysValidator(def.size, this));
            break;
        case FieldType::Number:
        case FieldType::Counter:
            setValidator(new NumberKeysValidator(this));
            setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case FieldType::Date:
            setValidator(new DateKeysValidator(this));
            break;
    }
    setReadOnly(!IsWritable(field));

    // textEdited comes from the user's editing and not from setText(), so showing a stored value
    // does not mark the edit as dirty.
    connect(this, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
    connect(&source_, &DataSource::fieldChanged, this, &BoundEdit::onFieldChanged);
    // Moving to another record drops typing not yet committed, while the state and row signals
    // below leave it alone. Typing that must be kept has to be committed before the move.
    connect(&source_, &DataSource::currentChanged, this, &BoundEdit::load);
    connect(&source_, &DataSource::stateChanged, this, [this] {
        if (!dirty_) {
            showValue();
        }
    });
    connect(&source_, &DataSource::rowsReset, this, [this] {
        if (!dirty_) {
            showValue();
        }
    });
    showValue();
}

// Throws TarsellError when the typing is refused. load() is then not reached, so the text stays as
// typed and dirty_ stays set, ready to be corrected and committed again.
void BoundEdit::commit() {
    if (!dirty_) {
        return;
    }
    // Typing that ends where it began changes nothing, so it does not mark the record.
    if (text() == valueText(true)) {
        load();
        return;
    }
    writeTyped();
    load();
}

void BoundEdit::writeTyped() {
    DeclarationDataset& dataset = source_.dataset();
    const FieldDef& def = Field(field_);
    const QString typed = text();
    // Spaces count as content in a text field; in other types a blank entry clears the field.
    const bool empty = def.type == FieldType::Text ? typed.isEmpty() : typed.trimmed().isEmpty();
    // Checked before the record is touched, so a refusal leaves it as it was.
    QString checkedText;
    double number = 0;
    QDate date;
    if (!empty) {
        switch (def.type) {
            case FieldType::Text:
                checkedText = EntryChecks::CheckedText(typed, field_, caption_);
                break;
            case FieldType::Number:
                if (def.money) {
                    number = EntryChecks::ReadAmount(typed, caption_);
                } else {
                    const auto [lowest, highest] = wholeNumberRange(field_);
                    number = EntryChecks::ReadWholeNumber(typed, caption_, lowest, highest);
                }
                break;
            case FieldType::Date:
                date = EntryChecks::ReadDate(typed, caption_);
                break;
            case FieldType::Counter:
                return;
        }
    }
    // A record already being edited or inserted carries on in its state; only browsing needs
    // edit() before a value can be set.
    if (dataset.state() == DatasetState::Browse) {
        dataset.edit();
    }
    if (empty) {
        dataset.clear(field_);
        return;
    }
    switch (def.type) {
        case FieldType::Text:
            dataset.setText(field_, checkedText);
            break;
        case FieldType::Number:
            dataset.setNumber(field_, number);
            break;
        case FieldType::Date:
            dataset.setDate(field_, date);
            break;
        case FieldType::Counter:
            break;
    }
}

void BoundEdit::load() {
    dirty_ = false;
    showValue();
}

void BoundEdit::focusInEvent(QFocusEvent* event) {
    // The edit format first, so that entering with Tab selects the whole value.
    if (!dirty_) {
        showValue();
    }
    QLineEdit::focusInEvent(event);
}

void BoundEdit::focusOutEvent(QFocusEvent* event) {
    // Qt sends the focus events before QApplication::focusChanged, so
    // FieldExitWatcher::onFocusChanged() reads the reason of this same exit.
    lastFocusOutReason_ = event->reason();
    QLineEdit::focusOutEvent(event);
    // Unsaved typing stays visible until commit(); otherwise the value returns to its display
    // format.
    if (!dirty_) {
        showValue();
    }
}

QString BoundEdit::valueText(bool editing) const {
    const DeclarationDataset& dataset = source_.dataset();
    const FieldDef& def = Field(field_);
    if (def.money && !editing) {
        // An empty amount shows nothing, but a calculated one is shown as a number even when null.
        // While editing, the dataset's plain text is used, without this grouping.
        if (!def.calculated && dataset.isNull(field_)) {
            return {};
        }
        return FormatGrouped(dataset.number(field_), 2);
    }
    return dataset.text(field_);
}

void BoundEdit::showValue() {
    setText(valueText(hasFocus() && !isReadOnly()));
}

void BoundEdit::onFieldChanged(FieldId id) {
    // The derived fields change with every other field.
    if (!dirty_ && (id == field_ || Field(field_).calculated)) {
        showValue();
    }
}

MonthFlagEdit::MonthFlagEdit(DataSource& source, FieldId field, QWidget* parent)
    : BoundEdit(source, field, parent) {
    // The BoundEdit constructor has already run, so these settings replace the validator and
    // alignment it chose by field type.
    setMaxLength(1);
    setValidator(new UpperCaseValidator(this));
    setAlignment(Qt::AlignCenter);
}

bool AccessKeyGroupBox::event(QEvent* event) {
    // The only shortcut a group box registers is its title's access key.
    if (event->type() == QEvent::Shortcut) {
        Q_EMIT accessKeyPressed();
        // The event is consumed, so QGroupBox's own handling of the shortcut does not run and the
        // receiver of the signal decides what happens.
        return true;
    }
    return QGroupBox::event(event);
}

// focusChanged covers the whole application, so one watcher serves all the BoundEdits of its
// window and has to ignore other windows itself.
FieldExitWatcher::FieldExitWatcher(QWidget& window) : QObject(&window), window_(window) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, &FieldExitWatcher::onFocusChanged);
    }
}

void FieldExitWatcher::moveFocus(QWidget& target) {
    // setFocus() can trigger onFocusChanged() before it returns, and moving_ makes that call do
    // nothing. The earlier value is restored, so a nested move does not end the outer one's
    // protection.
    const bool wasMoving = moving_;
    moving_ = true;
    target.setFocus(Qt::OtherFocusReason);
    moving_ = wasMoving;
}

void FieldExitWatcher::jumpTo(QWidget& target) {
    // Commits while the edit still has the focus, since onFocusChanged() ignores shortcut exits
    // and its own moves. With no other BoundEdit of this window in focus there is nothing to
    // commit, and exited is not emitted.
    auto* edit = qobject_cast<BoundEdit*>(QApplication::focusWidget());
    if (edit == nullptr || edit == &target || edit->window() != &window_) {
        moveFocus(target);
        return;
    }
    try {
        edit->commit();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), &window_);
        // The message box may have taken the focus, so it is given back to the refused edit and
        // the jump is abandoned.
        moveFocus(*edit);
        return;
    }
    moveFocus(target);
    Q_EMIT exited(edit, &target, Qt::ShortcutFocusReason);
}

void FieldExitWatcher::onFocusChanged(QWidget* old, QWidget* now) {
    if (moving_) {
        return;
    }
    auto* edit = qobject_cast<BoundEdit*>(old);
    // A null `now` means that no widget of the application has the focus any more; that, or a move
    // to another window, does not count as leaving the field.
    if (edit == nullptr || edit->window() != &window_ || now == nullptr ||
        now->window() != &window_) {
        return;
    }
    const Qt::FocusReason reason = edit->lastFocusOutReason();
    // Shortcuts, menus and window switches leave the typing uncommitted and still marked dirty, so
    // a later exit or jump can commit it.
    if (reason == Qt::ShortcutFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::ActiveWindowFocusReason) {
        return;
    }
    try {
        edit->commit();
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), &window_);
        // Goes through moveFocus() so that returning is not itself taken for an exit from the
        // widget just entered.
        moveFocus(*edit);
        return;
    }
    // Emitted only after a successful commit, so receivers see the field's new value in the
    // dataset.
    Q_EMIT exited(edit, now, reason);
}

}  // namespace tarsell
