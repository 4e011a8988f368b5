// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/keyboardfilter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace tarsell {

namespace {

// The families of controls the rules know, tested in this order.
enum class Family { MultiLine, TextField, EnterOnly, RadioInGroup, PushButton, Other };

bool insideItemView(const QWidget& widget) {
    for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w) != nullptr) {
            return true;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return false;
}

Family familyOf(QWidget& widget) {
    // A cell editor of a grid is a line edit too, but it belongs to the grid: Enter and
    // Escape finish or cancel the cell there.
    if (insideItemView(widget)) {
        return Family::Other;
    }
    QWidget* parent = widget.parentWidget();
    if (qobject_cast<QTextEdit*>(&widget) || qobject_cast<QPlainTextEdit*>(&widget)) {
        return Family::MultiLine;
    }
    // The line edit of an editable combo box belongs to the combo box.
    if (qobject_cast<QComboBox*>(&widget) || qobject_cast<QComboBox*>(parent)) {
        return Family::EnterOnly;
    }
    if (qobject_cast<QLineEdit*>(&widget) || qobject_cast<QAbstractSpinBox*>(&widget) ||
        qobject_cast<QAbstractSpinBox*>(parent)) {
        return Family::TextField;
    }
    if (qobject_cast<QCheckBox*>(&widget)) {
        return Family::EnterOnly;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        if (radio->group() != nullptr || qobject_cast<QGroupBox*>(parent) != nullptr) {
            return Family::RadioInGroup;
        }
    }
    if (qobject_cast<QPushButton*>(&widget)) {
        return Family::PushButton;
    }
    return Family::Other;
}

// Qt's standard dialogs stand for the platform's own dialogs, which never passed through
// the application's keyboard rules. Names, so that no module needs linking for the test.
bool inStandardDialog(const QWidget& widget) {
    const QWidget* window = widget.window();
    for (const char* name : {"QFileDialog", "QMessageBox", "QInputDialog", "QColorDialog",
                             "QFontDialog", "QErrorMessage", "QPrintDialog", "QPageSetupDialog"}) {
        if (window->inherits(name)) {
            return true;
        }
    }
    return false;
}

bool isKeypadDecimal(const QKeyEvent& key) {
    return key.modifiers().testFlag(Qt::KeypadModifier) &&
           (key.key() == Qt::Key_Period || key.key() == Qt::Key_Comma);
}

bool isPlain(const QKeyEvent& key, int code) {
    const Qt::KeyboardModifiers others =
        key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return key.key() == code && others == 0;
}

bool isEnter(const QKeyEvent& key) {
    return isPlain(key, Qt::Key_Return) || isPlain(key, Qt::Key_Enter);
}

// Moves the focus as Tab (or Shift+Tab) does: to the next or previous control in tab order
// of the window, or of the MDI child, that holds the focus, wrapping around at the ends.
void stepFocus(QWidget& focused, bool next) {
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                  next ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(&focused, &tab);
}

// The window the focus is in: the MDI child holding it, or the top-level window.
QWidget* activeWindowOf(QWidget& focused) {
    for (QWidget* w = &focused; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) != nullptr || w->isWindow()) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

KeyboardFilter* KeyboardFilter::install(QApplication& app) {
    if (auto* existing = app.findChild<KeyboardFilter*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    auto* filter = new KeyboardFilter(&app);
    app.installEventFilter(filter);
    return filter;
}

KeyboardFilter::KeyboardFilter(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("AppMessage"));
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only the press as first delivered to the focused control: the same event passed on
    // to the control's parents is not looked at again, and with no focused control nothing
    // changes.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        watched != QApplication::focusWidget()) {
        return false;
    }
    return AppMessage(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
}

bool KeyboardFilter::AppMessage(QWidget& focused, const QKeyEvent& key) {
    if (inStandardDialog(focused)) {
        return false;
    }
    if (isKeypadDecimal(key)) {
        // The decimal mark of Spanish amounts, in every control, grids included.
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, key.modifiers() & ~Qt::KeypadModifier,
                        QStringLiteral(","), key.isAutoRepeat(), key.count());
        QCoreApplication::sendEvent(&focused, &comma);
        return true;
    }
    switch (familyOf(focused)) {
        case Family::TextField:
            if (isPlain(key, Qt::Key_Escape)) {
                // Closed as with its close box, so its close rules ask what they must. The
                // key is spent: passed on, it would make a dialog ask a second time.
                if (QWidget* window = activeWindowOf(focused)) {
                    window->close();
                }
                return true;
            }
            if (isPlain(key, Qt::Key_Up) || isPlain(key, Qt::Key_Down)) {
                // Spent as well: a spin or date box would otherwise also step its value.
                stepFocus(focused, key.key() == Qt::Key_Down);
                return true;
            }
            [[fallthrough]];
        case Family::EnterOnly:
        case Family::RadioInGroup:
            if (isEnter(key)) {
                // Enter moves on like Tab, Shift+Enter back like Shift+Tab; it never
                // presses a dialog's default button from here.
                stepFocus(focused, !key.modifiers().testFlag(Qt::ShiftModifier));
                return true;
            }
            return false;
        case Family::PushButton:
            if (isEnter(key)) {
                // Pressed in every window, not only in dialogs where Qt does it itself.
                static_cast<QPushButton&>(focused).click();
                return true;
            }
            return false;
        case Family::MultiLine:
        case Family::Other:
            return false;
    }
    return false;
}

}  // namespace tarsell
