/*
 * Builds a collapsible block of link-like buttons: a clickable caption above a body holding a flat
 * button for each added action. Text and state flow from the action to its button, and a click
 * flows back as a trigger, so the QAction stays the one place to change them. The caption goes
 * through the same setter as code does, which hides or shows the body, turns the arrow and reports
 * the change.
 */
#include "framework/browser/taskpanegroup.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarsell {

TaskPaneGroup::TaskPaneGroup(const QString& caption, QWidget* parent)
    : QWidget(parent),
      header_(new QToolButton(this)),
      body_(new QWidget(this)),
      bodyLayout_(new QVBoxLayout(body_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    header_->setText(caption);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setAutoRaise(true);
    header_->setStyleSheet(QStringLiteral(
        "QToolButton { font-weight: bold; color: #1f3f7a; background: qlineargradient(x1:0, y1:0, "
        "x2:1, y2:0, stop:0 #ffffff, stop:1 #c9d8f0); border: 1px solid #9fb6dd; "
        "border-radius: 3px; padding: 3px; text-align: left; }"));
    connect(header_, &QToolButton::clicked, this, [this] { setCollapsed(!collapsed_); });
    layout->addWidget(header_);

    bodyLayout_->setContentsMargins(6, 4, 2, 6);
    bodyLayout_->setSpacing(1);
    body_->setStyleSheet(QStringLiteral(
        "QWidget { background: #f3f7fd; } QPushButton { color: #1f3f7a; border: none; "
        "text-align: left; padding: 2px 2px 2px 4px; background: transparent; } "
        "QPushButton:hover { color: #2f6fd0; text-decoration: underline; } "
        "QPushButton:disabled { color: #9aa4b2; }"));
    layout->addWidget(body_);
}

// The button goes above the one made for `before`. A null `before`, or one with no button here,
// puts it last.
QPushButton* TaskPaneGroup::addAction(QAction* action, QAction* before) {
    auto* button = new QPushButton(body_);
    // A link-like button that follows its action's text, state and trigger.
    const auto follow = [button, action] {
        // A push button would read '&' as a shortcut mark, so "&Abrir" is shown as "Abrir".
        button->setText(action->text().remove(u'&'));
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        button->setToolTip(action->toolTip());
    };
    follow();
    // The button is the receiver, so the connection ends when the button is destroyed and `follow`
    // does not run on a dead pointer.
    connect(action, &QAction::changed, button, follow);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Ties the button to its action; the search for `before` below reads this property.
    button->setProperty("action", QVariant::fromValue(static_cast<QObject*>(action)));
    button->setFlat(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    int position = bodyLayout_->count();
    for (int i = 0; before && i < bodyLayout_->count(); ++i) {
        QWidget* other = bodyLayout_->itemAt(i)->widget();
        if (other && other->property("action").value<QObject*>() == before) {
            position = i;
            break;
        }
    }
    bodyLayout_->insertWidget(position, button);
    return button;
}

void TaskPaneGroup::setCollapsed(bool collapsed) {
    // Setting the current state again returns here, so collapsedChanged reports real changes only.
    if (collapsed_ == collapsed) {
        return;
    }
    collapsed_ = collapsed;
    body_->setVisible(!collapsed);
    header_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    Q_EMIT collapsedChanged(collapsed);
}

}  // namespace tarsell
