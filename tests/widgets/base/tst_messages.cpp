// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

using namespace tarsell;

// Checks what the message functions ask and how they turn the answer into a result. Most tests put
// a ScopedMessageResponder in place, which gives a fixed answer and records the requests, so no
// box opens and the recorded fields can be compared. One test runs without a responder and presses
// Enter on the real box from a timer. The responder counts for as long as it lives, so each test
// keeps its own in a local variable.
class TestMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void responderRecordsEveryRequestExactly() {
        ScopedMessageResponder responder(MessageButton::Ok);
        QWidget owner;
        // The fields go in the order text, caption, icon, buttons, owner; a distinct value in each
        // one exposes a swap.
        Messages::show({QStringLiteral("Texto"), QStringLiteral("Título"), MessageIcon::Warning,
                        MessageButton::Ok | MessageButton::Cancel, &owner});
        Messages::inform(QStringLiteral("Hecho"), QStringLiteral("Aviso"), MessageIcon::Error);

        QCOMPARE(responder.requests().size(), 2);
        const MessageRequest& first = responder.requests().at(0);
        QCOMPARE(first.text, QStringLiteral("Texto"));
        QCOMPARE(first.caption, QStringLiteral("Título"));
        QCOMPARE(first.icon, MessageIcon::Warning);
        QCOMPARE(first.buttons, MessageButton::Ok | MessageButton::Cancel);
        QCOMPARE(first.owner, &owner);
        const MessageRequest& second = responder.requests().at(1);
        // inform() is given no buttons, so the single Ok must come from the function itself.
        QCOMPARE(second.buttons, MessageButtons(MessageButton::Ok));
        QCOMPARE(second.icon, MessageIcon::Error);
        // Texts come back in the order the messages were asked.
        QCOMPARE(responder.texts(),
                 (QStringList{QStringLiteral("Texto"), QStringLiteral("Hecho")}));
    }

    void askIsAQuestionWithYesAndNo() {
        ScopedMessageResponder responder(MessageButton::Yes);
        // No caption is passed, so "Atención" below is the default one.
        QVERIFY(Messages::ask(QStringLiteral("¿Seguro?")));
        const MessageRequest& request = responder.requests().constFirst();
        QCOMPARE(request.caption, QStringLiteral("Atención"));
        QCOMPARE(request.icon, MessageIcon::Question);
        QCOMPARE(request.buttons, MessageButton::Yes | MessageButton::No);
    }

    void askAgreesOnlyWithYes_data() {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("Sí") << MessageButton::Yes << true;
        QTest::newRow("No") << MessageButton::No << false;
        QTest::newRow("Cancelar") << MessageButton::Cancel << false;
        // Ok is refused as well: agreement means Yes itself, not just a positive button.
        QTest::newRow("Aceptar") << MessageButton::Ok << false;
        QTest::newRow("cerrado") << MessageButton::None << false;
    }
    void askAgreesOnlyWithYes() {
        QFETCH(MessageButton, answer);
        QFETCH(bool, agreed);
        ScopedMessageResponder responder(answer);
        QCOMPARE(Messages::ask(QStringLiteral("¿Seguro?"), QStringLiteral("Otro")), agreed);
        QCOMPARE(responder.requests().constFirst().caption, QStringLiteral("Otro"));
    }

    void destructiveQuestionDefaultsToNo() {
        ScopedMessageResponder responder(MessageButton::Yes);
        // Answering Yes shows that the default button does not change the result; the default is
        // checked apart, at the end.
        QVERIFY(Messages::askBeforeDestroying(QStringLiteral("¿Borrar?")));
        const MessageRequest& request = responder.requests().constFirst();
        QCOMPARE(request.caption, QStringLiteral("Atención"));
        QCOMPARE(request.icon, MessageIcon::Question);
        QCOMPARE(request.buttons, MessageButton::Yes | MessageButton::No);
        QCOMPARE(request.defaultButton, MessageButton::No);
    }

    // The real box: Enter on the freshly opened question answers No.
    void enterOnTheRealBoxPressesTheDefaultButton_data() {
        QTest::addColumn<MessageButton>("defaultButton");
        QTest::addColumn<MessageButton>("answer");
        QTest::newRow("No por defecto") << MessageButton::No << MessageButton::No;
        // With Yes as default the answer must follow it, which proves that Enter presses the
        // default button and not a fixed No.
        QTest::newRow("Sí por defecto") << MessageButton::Yes << MessageButton::Yes;
    }
    void enterOnTheRealBoxPressesTheDefaultButton() {
        QFETCH(MessageButton, defaultButton);
        QFETCH(MessageButton, answer);
        // A responder left alive would answer in place of the box, and Enter would have nothing to
        // press.
        QVERIFY(!Messages::hasResponder());
        bool seen = false;
        // Tries again every 10 ms, up to 200 times, because the box may not be up at the first
        // look. The lambda refers to itself and to `seen` by reference; both live in this
        // function, which waits inside show() meanwhile.
        std::function<void(int)> pressEnter = [&](int attempts) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                seen = true;
                QTest::keyClick(box, Qt::Key_Return);
            } else if (attempts > 0) {
                QTimer::singleShot(10, [&, attempts] { pressEnter(attempts - 1); });
            }
        };
        // Must be queued before show(), which does not return until the box is answered; the box's
        // event loop fires the timer.
        QTimer::singleShot(0, [&] { pressEnter(200); });
        MessageRequest request{QStringLiteral("¿Borrar?"), QStringLiteral("Atención"),
                               MessageIcon::Question, MessageButton::Yes | MessageButton::No};
        request.defaultButton = defaultButton;
        QCOMPARE(Messages::show(request), answer);
        // Shows that the answer came from a real box and not from some other path.
        QVERIFY(seen);
    }

    void responderStopsAnsweringWhenDestroyed() {
        {
            ScopedMessageResponder responder;
            QVERIFY(Messages::hasResponder());
        }
        QVERIFY(!Messages::hasResponder());
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
