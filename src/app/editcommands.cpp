// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/editcommands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace tarsell {

namespace {

// Gives a window the cut, copy, paste, select all, undo and delete actions and applies them to
// whichever text field has the focus. Focus changes and triggered actions both go through
// textField(), so what enables an action is also what it works on. A triggered action looks up the
// focused widget at that moment, and runEditCommand() calls the matching editor method. Commands
// that change text are skipped on read-only fields.
enum class EditCommand { Cut, Copy, Paste, SelectAll, Undo, Delete };

// Finds the editor behind a widget: a spin box answers its inner line edit, a combo box its
// lineEdit(), which is null when the combo is not editable. A null widget fails every cast and
// gives nullptr, so callers may pass the result of a focus query unchecked.
QWidget* textField(QWidget* widget) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        return spin->findChild<QLineEdit*>();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->lineEdit();
    }
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget)) {
        return widget;
    }
    return nullptr;
}

// QTextEdit and QPlainTextEdit share no editor base class but have the same method names, so a
// template serves both. A read-only editor still copies and selects all.
template <typename Editor>
void runOnTextEditor(Editor* editor, EditCommand command) {
    const bool writable = !editor->isReadOnly();
    switch (command) {
        case EditCommand::Cut:
            if (writable) {
                editor->cut();
            }
            break;
        case EditCommand::Copy:
            editor->copy();
            break;
        case EditCommand::Paste:
            if (writable) {
                editor->paste();
            }
            break;
        case EditCommand::SelectAll:
            editor->selectAll();
            break;
        case EditCommand::Undo:
            if (writable) {
                editor->undo();
            }
            break;
        case EditCommand::Delete:
            if (writable) {
                // textCursor() returns a copy. deleteChar() removes the selection, or else the
                // character after the cursor, and setTextCursor() puts the widget's own cursor
                // where the edit left it.
                QTextCursor cursor = editor->textCursor();
                cursor.deleteChar();
                editor->setTextCursor(cursor);
            }
            break;
    }
}

void runEditCommand(QWidget* focused, EditCommand command) {
    QWidget* field = textField(focused);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        const bool writable = !line->isReadOnly();
        switch (command) {
            case EditCommand::Cut:
                if (writable) {
                    line->cut();
                }
                break;
            case EditCommand::Copy:
                line->copy();
                break;
            case EditCommand::Paste:
                if (writable) {
                    line->paste();
                }
                break;
            case EditCommand::SelectAll:
                line->selectAll();
                break;
            case EditCommand::Undo:
                if (writable) {
                    line->undo();
                }
                break;
            case EditCommand::Delete:
                if (writable) {
                    line->del();
                }
                break;
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        runOnTextEditor(text, command);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        runOnTextEditor(plain, command);
    }
}

}  // namespace

EditCommands::EditCommands(QWidget& window) : QObject(&window) {
    const struct {
        const char* name;
        const char* text;
        QKeySequence::StandardKey key;
        EditCommand command;
    } edits[] = {
        {"EditCut1", "Cortar", QKeySequence::Cut, EditCommand::Cut},
        {"EditCopy1", "Copiar", QKeySequence::Copy, EditCommand::Copy},
        {"EditPaste1", "Pegar", QKeySequence::Paste, EditCommand::Paste},
        {"EditSelectAll1", "Seleccionar todo", QKeySequence::SelectAll, EditCommand::SelectAll},
        {"EditUndo1", "Deshacer", QKeySequence::Undo, EditCommand::Undo},
        {"EditDelete1", "Borrar", QKeySequence::Delete, EditCommand::Delete},
    };
    // Collected for the focus handler below, which captures the list by value because it outlives
    // this constructor.
    QList<QAction*> actions;
    for (const auto& edit : edits) {
        auto* action = new QAction(QString::fromUtf8(edit.text), &window);
        action->setObjectName(QString::fromUtf8(edit.name));
        action->setShortcut(edit.key);
        // Actions start disabled and wait for the first focus change; a field that already has the
        // focus does not enable them.
        action->setEnabled(false);
        const EditCommand editCommand = edit.command;
        // The command is copied into the lambda because the table of edits is gone when the action
        // fires.
        connect(action, &QAction::triggered, this,
                [editCommand] { runEditCommand(QApplication::focusWidget(), editCommand); });
        window.addAction(action);
        actions << action;
    }
    // `now` is null when the focus leaves the application, which disables the actions. Passing
    // `this` as context ends the connection when this object is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [actions](QWidget*, QWidget* now) {
        const bool onText = textField(now) != nullptr;
        for (QAction* action : actions) {
            action->setEnabled(onText);
        }
    });
}

}  // namespace tarsell
