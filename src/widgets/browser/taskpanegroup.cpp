// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/browser/taskpanegroup.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarsell {

namespace {

// Enter and Return press a panel's button as Space does, as a link is followed from the
// keyboard.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    // One filter object serves the header and the link buttons of a group. A key it takes ends
    // here; everything else goes on to the base class and then to the button.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* button = qobject_cast<QAbstractButton*>(watched);
            // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before
            // the test; Ctrl+Enter or Shift+Enter still fails it and passes through, as does a key
            // on a disabled button.
            if (button && button->isEnabled() &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // The click comes a moment later, after the button has been drawn pressed, so the
                // action does not run inside this key event.
                button->animateClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// The layout in the initialiser list is built on body_, so body_ has to stay declared before
// bodyLayout_ in the class.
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
    // Border plus padding is 4px with and without focus (1 + 3, 2 + 2), so the caption does not
    // shift when focus arrives. The link buttons below keep their sums the same way.
    header_->setStyleSheet(QStringLiteral(
        "QToolButton { font-weight: bold; color: #1f3f7a; background: qlineargradient(x1:0, y1:0, "
        "x2:1, y2:0, stop:0 #ffffff, stop:1 #c9d8f0); border: 1px solid #9fb6dd; "
        "border-radius: 3px; padding: 3px; text-align: left; } "
        "QToolButton:focus { border: 2px solid #2f6fd0; padding: 2px; }"));
    // Reached with Tab; Space or Enter folds and unfolds the group.
    header_->setFocusPolicy(Qt::StrongFocus);
    // Created here because addAction installs the same filter on each button it makes.
    enterPresses_ = new EnterPresses(this);
    header_->installEventFilter(enterPresses_);
    connect(header_, &QToolButton::clicked, this, [this] { setCollapsed(!collapsed_); });
    layout->addWidget(header_);

    bodyLayout_->setContentsMargins(6, 4, 2, 6);
    bodyLayout_->setSpacing(1);
    body_->setStyleSheet(QStringLiteral(
        "QWidget { background: #f3f7fd; } QPushButton { color: #1f3f7a; border: none; "
        "text-align: left; padding: 2px 2px 2px 4px; background: transparent; } "
        "QPushButton:hover { color: #2f6fd0; text-decoration: underline; } "
        "QPushButton:focus { color: #0b2f6b; background: #dce7f7; border: 1px dotted #1f3f7a; "
        "padding: 1px 1px 1px 3px; } "
        "QPushButton:disabled { color: #9aa4b2; }"));
    layout->addWidget(body_);
}

// With `before` null, or not found among the buttons, the new one goes last. The button belongs to
// body_; the action stays with its owner.
QPushButton* TaskPaneGroup::addAction(QAction* action, QAction* before) {
    auto* button = new QPushButton(body_);
    // A link-like button that follows its action's text, state and trigger.
    const auto follow = [button, action] {
        // "&Salir" is shown as "Salir"; left in, the mark would give the button an Alt shortcut of
        // its own.
        button->setText(action->text().remove(u'&'));
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        button->setToolTip(action->toolTip());
    };
    // The signal reports later changes only, so the present state is copied once by hand.
    follow();
    // The button is the connection's context: once it is destroyed, the captured pointer is no
    // longer used.
    connect(action, &QAction::changed, button, follow);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Lets a later call find this button by its action. It is stored as QObject* because the
    // search below reads it back as that type.
    button->setProperty("action", QVariant::fromValue(static_cast<QObject*>(action)));
    button->setFlat(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    // Reached with Tab, pressed with Space or Enter.
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(enterPresses_);
    // With buttons A and Salir, adding B before Salir stops at i = 1 and gives A, B, Salir.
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
    if (collapsed_ == collapsed) {
        return;
    }
    // Set before the signal goes out, so a slot that asks isCollapsed() gets the new state. The
    // early return above keeps a repeated call from signalling.
    collapsed_ = collapsed;
    body_->setVisible(!collapsed);
    header_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    Q_EMIT collapsedChanged(collapsed);
}

}  // namespace tarsell
