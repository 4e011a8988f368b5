// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QAction;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tarsell {

// A collapsible group of commands in a side panel: a header that folds the group and one
// link-like button per action. The header and the buttons take the focus with Tab, show it,
// and answer Space and Enter.
class TaskPaneGroup : public QWidget {
    Q_OBJECT

public:
    TaskPaneGroup(const QString& caption, QWidget* parent = nullptr);

    // Adds a button bound to the action; before `before` when given.
    QPushButton* addAction(QAction* action, QAction* before = nullptr);
    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    QToolButton* header() const { return header_; }

Q_SIGNALS:
    void collapsedChanged(bool collapsed);

private:
    QToolButton* header_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QObject* enterPresses_ = nullptr;
    bool collapsed_ = false;
};

}  // namespace tarsell
