// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace tarsell {

enum class MessageIcon { None, Information, Question, Warning, Error };

enum class MessageButton { None = 0, Ok = 1, Yes = 2, No = 4, Cancel = 8, Help = 16 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// One message box as the system asks for it.
struct MessageRequest {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButton::Ok;
    QWidget* owner = nullptr;
    // The button Enter presses; None leaves the choice to the platform (the first one).
    MessageButton defaultButton = MessageButton::None;
};

// Every question and message box of the system goes through here, so tests can answer them
// and check their exact texts without a person at the screen.
class Messages {
public:
    using Responder = std::function<MessageButton(const MessageRequest&)>;

    // Shows the box (or asks the installed responder) and answers the button chosen.
    static MessageButton show(const MessageRequest& request);

    // A question with the question icon and Yes/No; true only for Yes.
    static bool ask(const QString& text, const QString& caption = QStringLiteral("Atención"),
                    QWidget* owner = nullptr);

    // A question whose Yes destroys something (records, typing): No is the default button,
    // so a reflex Enter keeps everything. True only for Yes.
    static bool askBeforeDestroying(const QString& text,
                                    const QString& caption = QStringLiteral("Atención"),
                                    QWidget* owner = nullptr);

    // A message with an OK button.
    static void inform(const QString& text, const QString& caption = QString(),
                       MessageIcon icon = MessageIcon::Information, QWidget* owner = nullptr);

    // The general error display: the error's text in a plain box.
    static void showError(const QString& text, QWidget* owner = nullptr);

    static void setResponder(Responder responder);
    static bool hasResponder();
};

// Answers every message box while it lives, recording each request; for tests.
class ScopedMessageResponder {
public:
    explicit ScopedMessageResponder(MessageButton answer = MessageButton::Ok);
    explicit ScopedMessageResponder(Messages::Responder responder);
    ~ScopedMessageResponder();
    ScopedMessageResponder(const ScopedMessageResponder&) = delete;
    ScopedMessageResponder& operator=(const ScopedMessageResponder&) = delete;

    void setAnswer(MessageButton answer);
    const QList<MessageRequest>& requests() const { return requests_; }
    QStringList texts() const;

private:
    QList<MessageRequest> requests_;
    Messages::Responder responder_;
};

}  // namespace tarsell
