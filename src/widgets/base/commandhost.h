// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QAction;
class QMenu;
class QString;
class QWidget;

namespace tarsell {

// Where the record windows' layers put the commands that open them: the main window's menus
// and its bar of large shortcut buttons.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The menu of the menu bar with this title (access keys aside), created when missing.
    virtual QMenu* menu(const QString& title) = 0;
    // Adds a large button to the shortcut bar; newGroup puts a separator before it.
    virtual void addShortcut(QAction* action, bool newGroup = false) = 0;
    // Owns the commands and is the parent of the messages they show.
    virtual QWidget* commandOwner() = 0;
};

}  // namespace tarsell
