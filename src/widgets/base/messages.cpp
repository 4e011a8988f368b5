// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tarsell {

namespace {

// Turns a MessageRequest into a modal QMessageBox, or hands it to one process-wide responder when
// that is set. The helpers that ask, inform or show an error only build a request and pass it to
// show, so the choice between box and responder is made in one place. ScopedMessageResponder fills
// the shared slot on construction and empties it on destruction. The slot is a function-local
// static, created on first use.
Messages::Responder& responder() {
    static Messages::Responder installed;
    return installed;
}

QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageButton Messages::show(const MessageRequest& request) {
    // Tested before a widget is built, so an answered request never creates a box.
    if (responder()) {
        return responder()(request);
    }
    // The box starts without buttons; the loop below adds only those requested.
    QMessageBox box(toQt(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.owner ? request.owner : QApplication::activeWindow());
    // The two enums have different values, so this table translates in both directions: to Qt when
    // adding buttons, back again for the answer.
    const std::pair<MessageButton, QMessageBox::StandardButton> pairs[] = {
        {MessageButton::Ok, QMessageBox::Ok},     {MessageButton::Yes, QMessageBox::Yes},
        {MessageButton::No, QMessageBox::No},     {MessageButton::Cancel, QMessageBox::Cancel},
        {MessageButton::Help, QMessageBox::Help},
    };
    for (const auto& [ours, qt] : pairs) {
        // Yes | No is 2 + 4 = 6, so Ok (1), Cancel (8) and Help (16) are skipped.
        if (request.buttons.testFlag(ours)) {
            QPushButton* button = box.addButton(qt);
            if (ours == request.defaultButton) {
                box.setDefaultButton(button);
            }
        }
    }
    // The help button has no help behind it; it only closes the box like the platform's did.
    const QMessageBox::StandardButton chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [ours, qt] : pairs) {
        if (qt == chosen) {
            return ours;
        }
    }
    // A result outside the table becomes None, which ask and askBeforeDestroying count as not Yes.
    return MessageButton::None;
}

bool Messages::ask(const QString& text, const QString& caption, QWidget* owner) {
    return show({text, caption, MessageIcon::Question, MessageButton::Yes | MessageButton::No,
                 owner}) == MessageButton::Yes;
}

bool Messages::askBeforeDestroying(const QString& text, const QString& caption, QWidget* owner) {
    MessageRequest request{text, caption, MessageIcon::Question,
                           MessageButton::Yes | MessageButton::No, owner};
    // The braces above stop at owner, so the default button is set separately.
    request.defaultButton = MessageButton::No;
    return show(request) == MessageButton::Yes;
}

void Messages::inform(const QString& text, const QString& caption, MessageIcon icon,
                      QWidget* owner) {
    show({text, caption, icon, MessageButton::Ok, owner});
}

void Messages::showError(const QString& text, QWidget* owner) {
    show({text, QApplication::applicationName(), MessageIcon::Error, MessageButton::Ok, owner});
}

void Messages::setResponder(Responder responder) {
    tarsell::responder() = std::move(responder);
}

bool Messages::hasResponder() {
    return static_cast<bool>(responder());
}

ScopedMessageResponder::ScopedMessageResponder(MessageButton answer) {
    setAnswer(answer);
    Messages::setResponder([this](const MessageRequest& request) {
        // Recorded before answering, so a responder that reads the requests already finds the
        // current one.
        requests_.append(request);
        return responder_(request);
    });
}

ScopedMessageResponder::ScopedMessageResponder(Messages::Responder responder)
    : responder_(std::move(responder)) {
    Messages::setResponder([this](const MessageRequest& request) {
        requests_.append(request);
        return responder_(request);
    });
}

ScopedMessageResponder::~ScopedMessageResponder() {
    // The installed lambda holds this object's address, so it has to go before the members do.
    Messages::setResponder(nullptr);
}

void ScopedMessageResponder::setAnswer(MessageButton answer) {
    // Only the inner function changes. The lambda in Messages looks it up at each call, so later
    // boxes get the new answer and recording goes on.
    responder_ = [answer](const MessageRequest&) { return answer; };
}

QStringList ScopedMessageResponder::texts() const {
    QStringList result;
    for (const MessageRequest& request : requests_) {
        result << request.text;
    }
    return result;
}

}  // namespace tarsell
