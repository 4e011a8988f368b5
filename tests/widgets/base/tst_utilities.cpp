// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace tarsell;

namespace {

// Checks the helpers for listing files, resolving path case, waiting, showing modal forms,
// confirming a deletion and ending the application. Before each test, init() builds a new folder
// tree, and the listing tests add their relative argument to its root, so their expected lists
// depend on the exact names created there. The modal tests use two small dialogs, one that closes
// itself and one that throws. cleanup() removes the tree and withdraws any pending end request,
// which is shared by the whole process.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// A window that closes itself with a given result as soon as it is shown.
class ClosingDialog : public QDialog {
public:
    explicit ClosingDialog(int result) {
        // The timer is queued in the constructor but fires only once an event loop runs, which is
        // the one exec() starts. With the dialog as context, it is dropped if the dialog goes
        // first.
        QTimer::singleShot(0, this, [this, result] { done(result); });
    }
};

// A window whose showing fails.
class FailingDialog : public QDialog {
public:
    // Keeps a reference, so the caller's flag must outlive the dialog; the destructor reports
    // through it.
    explicit FailingDialog(bool& destroyed) : destroyed_(destroyed) {}
    ~FailingDialog() override { destroyed_ = true; }
    // Fails before any event loop starts, so the caller gets the exception straight from exec().
    int exec() override { throw std::runtime_error("fallo al mostrar"); }

private:
    bool& destroyed_;
};

}  // namespace

class TestUtilities : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row too, so no row sees files left by another.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // The trailing separator lets tests append relative paths directly.
        root_ = dir_->path() + u'/';
        // app/ holds files and folders of every kind the listings must tell apart.
        QVERIFY(QDir(root_).mkpath(QStringLiteral("app/db")));
        QVERIFY(QDir(root_).mkpath(QStringLiteral("app/db.old")));
        QVERIFY(QDir(root_).mkpath(QStringLiteral("app/ini")));
        QVERIFY(QDir(root_).mkpath(QStringLiteral("app/.oculta")));
        QVERIFY(QDir(root_).mkpath(QStringLiteral("app/REPORT")));
        touch(root_ + QStringLiteral("app/tarsell.exe"));
        touch(root_ + QStringLiteral("app/leeme"));
        touch(root_ + QStringLiteral("app/.config"));
        touch(root_ + QStringLiteral("app/tabla.lck"));
        // Together with tabla.lck, checks that masks ignore case.
        touch(root_ + QStringLiteral("app/OTRA.LCK"));
        touch(root_ + QStringLiteral("app/.escondido.lck"));
        // Must not match *.lck: the mask covers the whole name, not just its beginning.
        touch(root_ + QStringLiteral("app/datos.lckx"));
        touch(root_ + QStringLiteral("app/tmpaeat.db"));
        // Has no dot and is in upper case, so it tests both the "tmp*.*" and the "*." masks.
        touch(root_ + QStringLiteral("app/TMPsin"));
        touch(root_ + QStringLiteral("app/sinpunto"));
        touch(root_ + QStringLiteral("app/REPORT/C001.QR2"));
        // A read-only file must still be listed like the others.
        QFile::setPermissions(root_ + QStringLiteral("app/leeme"), QFileDevice::ReadOwner);
    }
    void cleanup() {
        // Runs even when a test fails halfway, so a request left pending cannot end the event
        // loops of the next test.
        ResetApplicationEndRequest();
        dir_.reset();
    }

    void listFiles_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("expected");
        // Sorted without regard to case: OTRA.LCK falls between leeme and sinpunto, and tmpaeat.db
        // comes before TMPsin because "a" precedes "s".
        const QStringList allFiles{QStringLiteral("datos.lckx"), QStringLiteral("leeme"),
                                   QStringLiteral("OTRA.LCK"),   QStringLiteral("sinpunto"),
                                   QStringLiteral("tabla.lck"),  QStringLiteral("tarsell.exe"),
                                   QStringLiteral("tmpaeat.db"), QStringLiteral("TMPsin")};
        QTest::newRow("folder with separator: every ordinary file, no folder, no hidden")
            << QStringLiteral("app/") << allFiles;
        QTest::newRow("backslash separator") << QStringLiteral("app\\") << allFiles;
        QTest::newRow("folder without separator is a pattern matching only the folder")
            << QStringLiteral("app") << QStringList{};
        QTest::newRow("lock files, any case, hidden one left out")
            << QStringLiteral("app/*.lck")
            << QStringList{QStringLiteral("OTRA.LCK"), QStringLiteral("tabla.lck")};
        QTest::newRow("doubled separator counts once")
            << QStringLiteral("app//*.lck")
            << QStringList{QStringLiteral("OTRA.LCK"), QStringLiteral("tabla.lck")};
        // As in DOS masks, "*.*" does not demand a dot.
        QTest::newRow("tmp*.* also takes names without a dot")
            << QStringLiteral("app/tmp*.*")
            << QStringList{QStringLiteral("tmpaeat.db"), QStringLiteral("TMPsin")};
        QTest::newRow("*. only names without a dot")
            << QStringLiteral("app/*.")
            << QStringList{QStringLiteral("leeme"), QStringLiteral("sinpunto"),
                           QStringLiteral("TMPsin")};
        QTest::newRow("? is one character")
            << QStringLiteral("app/tabla.?ck") << QStringList{QStringLiteral("tabla.lck")};
        // The name comes back as stored on disk, not as it was asked for.
        QTest::newRow("exact name in other case")
            << QStringLiteral("app/Leeme") << QStringList{QStringLiteral("leeme")};
        QTest::newRow("folder in other case")
            << QStringLiteral("app/report/*.qr2") << QStringList{QStringLiteral("C001.QR2")};
        // Naming a hidden file in full does not bring it into the list.
        QTest::newRow("hidden file named exactly")
            << QStringLiteral("app/.config") << QStringList{};
        QTest::newRow("no match") << QStringLiteral("app/*.xyz") << QStringList{};
        QTest::newRow("missing folder") << QStringLiteral("nada/") << QStringList{};
        QTest::newRow("mask in a missing folder") << QStringLiteral("nada/*.lck") << QStringList{};
    }
    void listFiles() {
        QFETCH(QString, argument);
        QFETCH(QStringList, expected);
        // The result holds bare names without their folder, and its order counts.
        QCOMPARE(ListFiles(root_ + argument), expected);
    }

    void listSubfolders_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("expected");
        const QStringList folders{QStringLiteral("db"), QStringLiteral("ini"),
                                  QStringLiteral("REPORT")};
        // db.old has a dot and .oculta is hidden; files and "." / ".." never appear.
        QTest::newRow("with separator") << QStringLiteral("app/") << folders;
        QTest::newRow("without separator") << QStringLiteral("app") << folders;
        QTest::newRow("doubled separator") << QStringLiteral("app//") << folders;
        QTest::newRow("other case") << QStringLiteral("APP/") << folders;
        // app/db exists but is empty, unlike the missing folder below; both give an empty list.
        QTest::newRow("no sub-folders") << QStringLiteral("app/db/") << QStringList{};
        QTest::newRow("missing folder") << QStringLiteral("nada/") << QStringList{};
    }
    void listSubfolders() {
        QFETCH(QString, argument);
        QFETCH(QStringList, expected);
        QCOMPARE(ListSubfolders(root_ + argument), expected);
    }

    void resolvePathCaseFindsTheStoredCase() {
        // Each part of the path is matched on its own, and the doubled separator is reduced to
        // one.
        QCOMPARE(ResolvePathCase(root_ + QStringLiteral("APP//report/c001.qr2")),
                 root_ + QStringLiteral("app/REPORT/C001.QR2"));
        // A separator at the end is kept.
        QCOMPARE(ResolvePathCase(root_ + QStringLiteral("App/Report/")),
                 root_ + QStringLiteral("app/REPORT/"));
        // "nada" does not exist, so the path comes back exactly as given.
        const QString missing = root_ + QStringLiteral("app/nada/x");
        QCOMPARE(ResolvePathCase(missing), missing);
    }

    void waitDuration_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("milliseconds");
        // The wait is seconds * 1000 + 1, held in 16 signed bits, and a negative outcome counts as
        // 0. So -3 gives -2999 and then 0; 32 gives 32001, under the limit of 32767; 33 gives
        // 33001, which wraps to -32535 and then 0.
        QTest::newRow("one second") << 1 << 1001;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("32 still fits in 16 bits") << 32 << 32001;
        QTest::newRow("over 32 wraps and returns at once") << 33 << 0;
    }
    void waitDuration() {
        QFETCH(int, seconds);
        QFETCH(int, milliseconds);
        // The parameter is 16 bits wide, hence the cast from the int column.
        QCOMPARE(WaitDuration(static_cast<std::int16_t>(seconds)).count(), milliseconds);
    }

    void showModalFormAnswersByResult_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << int(QDialog::Accepted) << true;
        // Yes counts as acceptance just as Accepted does, although its result code is a different
        // constant.
        QTest::newRow("Yes") << kModalYes << true;
        QTest::newRow("Cancel") << int(QDialog::Rejected) << false;
        QTest::newRow("No") << kModalNo << false;
    }
    void showModalFormAnswersByResult() {
        QFETCH(int, result);
        QFETCH(bool, accepted);
        QPointer<QDialog> shown;
        // ShowModalForm calls the function to make the form and then owns it. The QPointer watches
        // without owning and turns null once the dialog is destroyed.
        const bool answer = ShowModalForm([&] {
            auto dialog = std::make_unique<ClosingDialog>(result);
            shown = dialog.get();
            // The move converts the pointer to the base type; `shown` had to be set before it,
            // while `dialog` still held the form.
            return std::unique_ptr<QDialog>(std::move(dialog));
        });
        QCOMPARE(answer, accepted);
        QVERIFY(shown.isNull());  // destroyed before the call returned
    }

    void showModalFormDestroysTheFormWhenShowingFails() {
        bool destroyed = false;
        // The exception must reach the caller, and the form must be gone by then; its destructor
        // sets the flag.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, ShowModalForm([&] {
                return std::unique_ptr<QDialog>(std::make_unique<FailingDialog>(destroyed));
            }));
        QVERIFY(destroyed);
    }

    void confirmDelete_data() {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Sí") << MessageButton::Yes << true;
        QTest::newRow("No") << MessageButton::No << false;
    }
    void confirmDelete() {
        QFETCH(MessageButton, answer);
        QFETCH(bool, confirmed);
        ScopedMessageResponder responder(answer);
        QCOMPARE(ConfirmDelete(), confirmed);
        // One call asks exactly one question.
        QCOMPARE(responder.requests().size(), 1);
        const MessageRequest& request = responder.requests().constFirst();
        QCOMPARE(request.text, QStringLiteral("¿Seguro que quiere borrar el registro?"));
        QCOMPARE(request.caption, QStringLiteral("Atención"));
        QCOMPARE(request.icon, MessageIcon::Question);
        QCOMPARE(request.buttons, MessageButton::Yes | MessageButton::No);
    }

    void applicationEndWaitsForTheEventLoop() {
        // Made while no loop of this test is running, so the request has to wait for the one
        // started below.
        RequestApplicationEnd();
        QVERIFY(ApplicationEndRequested());
        // Events handled outside any loop (a splash refresh) keep the request pending.
        QCoreApplication::processEvents();
        QEventLoop loop;
        // A way out if the request is lost: after five seconds the loop ends with 1 and the
        // comparison fails instead of hanging. The request itself ends the loop with 0.
        QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
        // The request stays on after ending the loop, until it is withdrawn here.
        ResetApplicationEndRequest();
        QVERIFY(!ApplicationEndRequested());
    }

private:
    // Held by pointer so that init() can make a new folder for each test and cleanup() can delete
    // it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_;
};

QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
