// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridcommandkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tarsell {

// Runs bound commands from key events caught on the rows widget before it handles them. Qt first
// sends ShortcutOverride; accepting it keeps shortcuts away, and the KeyPress that follows runs
// the command. Both steps use the same lookup, in which the earliest matching binding wins.
GridCommandKeys::GridCommandKeys(QWidget& rows) : QObject(&rows), rows_(rows) {
    rows.installEventFilter(this);
}

void GridCommandKeys::bind(QKeyCombination key, std::function<void()> command) {
    bindings_.emplace_back(key, std::move(command));
}

const std::function<void()>* GridCommandKeys::commandFor(QKeyCombination typed) const {
    const Qt::KeyboardModifiers others = typed.keyboardModifiers() & ~Qt::KeypadModifier;
    const bool keypad = typed.keyboardModifiers().testFlag(Qt::KeypadModifier);
    for (const auto& [key, command] : bindings_) {
        const bool wantsKeypad = key.keyboardModifiers().testFlag(Qt::KeypadModifier);
        // A binding for the keypad's "+" refuses the main "+", while one for plain Insert takes
        // either key. The keypad mark is left out of the comparison of the other modifiers, so
        // Ctrl or Shift must still agree.
        if (key.key() == typed.key() && (key.keyboardModifiers() & ~Qt::KeypadModifier) == others &&
            (keypad || !wantsKeypad)) {
            return &command;
        }
    }
    return nullptr;
}

bool GridCommandKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || watched != &rows_ ||
        QApplication::focusWidget() != &rows_) {
        return false;
    }
    auto& key = static_cast<QKeyEvent&>(*event);
    const std::function<void()>* command = commandFor(key.keyCombination());
    if (command == nullptr) {
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        key.accept();  // claimed: no shortcut takes it, the press comes here
        return true;
    }
    // A held key runs its command once; the repeats are swallowed, so they don't reach the rows
    // either.
    if (!key.isAutoRepeat()) {
        // A copy: the command may open a window that rebinds or closes this one.
        const std::function<void()> run = *command;
        run();
    }
    return true;
}

}  // namespace tarsell
