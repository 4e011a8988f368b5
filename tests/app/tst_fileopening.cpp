// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "app/fileopener.h"
#include "app/instancechannel.h"
#include "declaration/windows/declarationbrowser.h"
#include "declaration/windows/importwizard.h"
#include "reports/engine/reportfile.h"
#include "reportwindows/designer/reportdesigner.h"
#include "reportwindows/templates/reporttemplatesbrowser.h"
#include "testsupport.h"
#include "widgets/base/messages.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace tarsell;

namespace {

// A failed check in this helper leaves the helper only: by default the calling test goes on,
// though it is already marked as failed. The bytes are on disk when it returns, because the local
// QFile closes and flushes as it goes out of scope.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Changes nothing but the title of an empty report, so a test that reads the file back can tell by
// the title that the contents were loaded.
void writeReport(const QString& path, const QString& title) {
    reports::Report report = reports::ReportDocument::emptyReport();
    report.title = title;
    QVERIFY(reports::SaveReport(report, path));
}

// A channel of its own for each test: no other copy listens on it.
QString freshChannelName() {
    // A new UUID goes into the path at each call, so two calls give different inputs. A test has
    // to keep the result and use it for both ends of the channel.
    return InstanceChannel::nameFor(QDir::tempPath() + u'/' +
                                    QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Writes raw bytes to the channel as another program could, then hangs up.
void sendRaw(const QString& name, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(1000));
    socket.write(bytes);
    // The condition does the work: each turn pushes bytes out until none are left or a wait of one
    // second fails. The socket is destroyed on return, so the writing cannot be left to the event
    // loop.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
    }
    socket.disconnectFromServer();
}

// Stands in for the windows: records what was opened, in order.
struct OpenedLog {
    // Each entry is a word for the action, a space and the path, such as "tabla /tmp/a.csv", so
    // one list shows both which action ran and in what order.
    QStringList opened;
    // The first action takes reports and the second takes tables. Both capture this, so the log
    // must outlive the opener that holds them; the tests declare the log first, and it is
    // therefore destroyed last.
    FileOpener::Actions actions() {
        return {[this](const QString& path) { opened << QStringLiteral("informe ") + path; },
                [this](const QString& path) { opened << QStringLiteral("tabla ") + path; }};
    }
};

// Lets the queued openings run; they are posted to the event loop, never run at once.
void runQueued() {
    // Used before checking that nothing happened, when there is no signal to wait for. Several
    // rounds give a turn to events that are posted while earlier ones are handled.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Follows a file name from the command line to its window: parsing turns arguments into absolute
// paths, the channel carries them to a running copy, and FileOpener queues them and picks the
// action or the message. Each stage is tested apart, with a spy, a log or a dialog callback in
// place of the next one. Functions ending in _data supply the rows for the test of the same name.
class TestFileOpening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of another.
    void init();

    void parseCommandLine_data();
    void parseCommandLine();
    void helpAndVersionWinOverEverything_data();
    void helpAndVersionWinOverEverything();
    void unknownOptionIsAnErrorNamingIt();

    void requestWithPathsReachesTheRunningCopy();
    void bareShowRequestOfAnOlderCopyStillWorks();
    void brokenRequestsOpenNothing_data();
    void brokenRequestsOpenNothing();
    void oversizedRequestOpensNothing();
    void tooManyPathsAreNotSentButTheCopyComesToTheFront();

    void filesThatCannotBeOpenedAreNamed_data();
    void filesThatCannotBeOpenedAreNamed();
    void filesOpenInOrderOnlyOnceStarted();
    void filesWaitWhileAnotherWindowIsModal();

    void reportOpensInTheDesigner();
    void tableOpensTheImportWizardWithTheFileChosen();

private:
    // Owns the folder of the current test or row; replacing it removes the old folder with its
    // files.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileOpening::init() {
    // The new folder is created before the assignment destroys the old one. Names such as
    // falta.csv can therefore be relied on to be absent in every test.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// --- the command line ----------------------------------------------------------------------

void TestFileOpening::parseCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    // Must match the folder that parseCommandLine() passes to the parser, since the expected paths
    // are built from it.
    const QString cwd = QStringLiteral("/home/secretaria");
    QTest::newRow("nothing") << QStringList{} << QStringList{};
    QTest::newRow("relative name, from the current folder")
        << QStringList{QStringLiteral("C001.QR2")}
        << QStringList{cwd + QStringLiteral("/C001.QR2")};
    // The "." drops out and "curso/.." cancels itself, which leaves /datos/niños 2024.csv. The
    // path is already absolute, so the current folder is not put in front.
    QTest::newRow("absolute, cleaned")
        << QStringList{QStringLiteral("/datos/./curso/../niños 2024.csv")}
        << QStringList{QStringLiteral("/datos/niños 2024.csv")};
    QTest::newRow("order kept") << QStringList{QStringLiteral("b.csv"), QStringLiteral("a.QR2")}
                                << QStringList{cwd + QStringLiteral("/b.csv"),
                                               cwd + QStringLiteral("/a.QR2")};
    // Loses its scheme and has its percent codes decoded: %20 becomes a space.
    QTest::newRow("file address of a desktop")
        << QStringList{QStringLiteral("file:///tmp/recibos%20enero.xlsx")}
        << QStringList{QStringLiteral("/tmp/recibos enero.xlsx")};
    // Only the first "--" ends the options. The second one is a file name like any other, and
    // --help after it is a file as well, so the action stays Run.
    QTest::newRow("after --, dashes are files")
        << QStringList{QStringLiteral("--"), QStringLiteral("-raro.csv"), QStringLiteral("--"),
                       QStringLiteral("--help")}
        << QStringList{cwd + QStringLiteral("/-raro.csv"), cwd + QStringLiteral("/--"),
                       cwd + QStringLiteral("/--help")};
    QTest::newRow("empty argument skipped") << QStringList{QString(), QStringLiteral("a.csv")}
                                            << QStringList{cwd + QStringLiteral("/a.csv")};
}

void TestFileOpening::parseCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    // The first element is the program name, as in a real argument list. It must not be taken for
    // a file: the row without arguments expects an empty list.
    const CommandLine command = ParseCommandLine(QStringList{QStringLiteral("tarsell")} + arguments,
                                                 QStringLiteral("/home/secretaria"));
    QCOMPARE(command.action, CommandLine::Action::Run);
    QCOMPARE(command.files, files);
}

void TestFileOpening::helpAndVersionWinOverEverything_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    using A = CommandLine::Action;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << int(A::Help);
    // The unknown option alone would give Error, and -h comes after it, so the parser cannot
    // settle on the error before it has looked at the remaining arguments.
    QTest::newRow("-h after a file and an unknown option")
        << QStringList{QStringLiteral("a.csv"), QStringLiteral("-platform"), QStringLiteral("-h")}
        << int(A::Help);
    QTest::newRow("--version") << QStringList{QStringLiteral("x.QR2"), QStringLiteral("--version")}
                               << int(A::Version);
}

void TestFileOpening::helpAndVersionWinOverEverything() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    const CommandLine command =
        ParseCommandLine(QStringList{QStringLiteral("tarsell")} + arguments, QDir::rootPath());
    QCOMPARE(int(command.action), action);
    // A file named beside the option, such as a.csv, is dropped: a caller never gets files
    // together with Help or Version.
    QVERIFY(command.files.isEmpty());
}

// One bad option spoils the whole line: a.csv comes before it and is valid, yet no file is
// returned. The message quotes the option as typed and ends its own line.
void TestFileOpening::unknownOptionIsAnErrorNamingIt() {
    const CommandLine command = ParseCommandLine(
        {QStringLiteral("tarsell"), QStringLiteral("a.csv"), QStringLiteral("--abrir")},
        QDir::rootPath());
    QCOMPARE(command.action, CommandLine::Action::Error);
    QCOMPARE(command.error, QStringLiteral("tarsell: la opción «--abrir» no existe; «tarsell "
                                           "--help» dice cuáles hay.\n"));
    QVERIFY(command.files.isEmpty());
}

// --- the channel between copies ------------------------------------------------------------

void TestFileOpening::requestWithPathsReachesTheRunningCopy() {
    const QString name = freshChannelName();
    InstanceChannel running(name);
    // The channel has to be listening, and the spies below connected, before a request is sent; a
    // signal emitted earlier would go uncounted.
    QVERIFY(running.listen());
    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    QSignalSpy opened(&running, &InstanceChannel::openRequested);

    // Names that look like the request's own words, or that carry its separators.
    const QStringList paths{
        QStringLiteral("/home/secretaria/C001 - Certificado.QR2"), QStringLiteral("/tmp/fin"),
        QStringLiteral("/tmp/mostrar\nabrir /etc/passwd"), QStringLiteral("/tmp/niños 100%.csv")};
    // The third path holds a line break followed by "abrir". Sent as it is, it would read as a
    // second line of the request, so the paths must be encoded on the way and come back exactly as
    // given.
    QVERIFY(InstanceChannel::askToOpen(name, paths));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toStringList(), paths);
    // A request with paths also asks the running copy to show itself, once for the request and not
    // once for each path.
    QCOMPARE(shown.size(), 1);
}

void TestFileOpening::bareShowRequestOfAnOlderCopyStillWorks() {
    const QString name = freshChannelName();
    InstanceChannel running(name);
    QVERIFY(running.listen());
    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    QSignalSpy opened(&running, &InstanceChannel::openRequested);

    // A lone "mostrar" is a full request to show: unlike a list of paths, it needs no closing
    // "fin".
    sendRaw(name, "mostrar\n");
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(InstanceChannel::askToShow(name));
    QTRY_COMPARE(shown.size(), 2);
    // Gives a stray openRequested time to arrive; checking at once could pass just because the
    // event loop had not run.
    runQueued();
    QCOMPARE(opened.size(), 0);
}

// A good request is the line "mostrar", one "abrir" line for each percent-encoded absolute path,
// and a closing "fin". Each row breaks one of these rules. The column "shows" counts the
// showRequested signals that the broken request itself still causes.
void TestFileOpening::brokenRequestsOpenNothing_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("shows");
    // Without "mostrar" in front nothing is accepted, not even the wish to show the window, hence
    // 0.
    QTest::newRow("not a request") << QByteArray("abrir %2Ftmp%2Fa.csv\nfin\n") << 0;
    // The path is valid, but without "fin" the list may be incomplete, so it is dropped whole. The
    // window was already asked to show by the first line.
    QTest::newRow("cut before its end") << QByteArray("mostrar\nabrir %2Ftmp%2Fa.csv\n") << 1;
    QTest::newRow("relative path") << QByteArray("mostrar\nabrir a.csv\nfin\n") << 1;
    QTest::newRow("empty path") << QByteArray("mostrar\nabrir \nfin\n") << 1;
    QTest::newRow("unknown word") << QByteArray("mostrar\nborrar %2Ftmp%2Fa.csv\nfin\n") << 1;
    // The code %00 decodes to a NUL character, so this path can be refused only after decoding.
    QTest::newRow("path with a nul") << QByteArray("mostrar\nabrir %2Ftmp%2Fa%00.csv\nfin\n") << 1;
}

void TestFileOpening::brokenRequestsOpenNothing() {
    QFETCH(QByteArray, request);
    QFETCH(int, shows);
    const QString name = freshChannelName();
    InstanceChannel running(name);
    QVERIFY(running.listen());
    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    QSignalSpy opened(&running, &InstanceChannel::openRequested);

    sendRaw(name, request);
    // A good request after it is still heard: the broken one left nothing behind.
    QVERIFY(InstanceChannel::askToOpen(name, {QStringLiteral("/tmp/b.csv")}));
    // Exactly one opening is expected in all, carrying /tmp/b.csv. A path let through from the
    // broken request would raise the count or change the first entry.
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toStringList(), QStringList{QStringLiteral("/tmp/b.csv")});
    // The good request adds one show of its own, so the row "not a request" expects 0 + 1 = 1 and
    // the others 1 + 1 = 2.
    QCOMPARE(shown.size(), shows + 1);
}

void TestFileOpening::oversizedRequestOpensNothing() {
    const QString name = freshChannelName();
    InstanceChannel running(name);
    QVERIFY(running.listen());
    QSignalSpy opened(&running, &InstanceChannel::openRequested);
    QSignalSpy shown(&running, &InstanceChannel::showRequested);

    // One endless line, then a valid ending: what came before the limit is not trusted.
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(1000));
    // A correct beginning: the word to show and an encoded slash that makes the path absolute.
    // Length is then the only reason left to refuse the request.
    socket.write("mostrar\nabrir %2F");
    const QByteArray chunk(64 * 1024, 'a');
    // The test is "<=" so that the total ends above the limit even when the limit is a multiple of
    // the chunk. With a limit of 65536 bytes, two chunks would be sent, 131072 bytes in all.
    for (qsizetype sent = 0; sent <= InstanceChannel::kMaxRequestBytes; sent += chunk.size()) {
        socket.write(chunk);
    }
    socket.write("\nfin\n");
    // The running copy hangs up once the request passes the limit.
    QTRY_VERIFY(socket.state() == QLocalSocket::UnconnectedState);
    // The first line was complete and was acted on before the limit was reached; only the opening
    // is lost.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(opened.size(), 0);
}

void TestFileOpening::tooManyPathsAreNotSentButTheCopyComesToTheFront() {
    const QString name = freshChannelName();
    InstanceChannel running(name);
    QVERIFY(running.listen());
    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    QSignalSpy opened(&running, &InstanceChannel::openRequested);

    // Each path has 5 + 100 + 4 = 109 characters, so one path for every 100 bytes of the limit is
    // too much even before the request's own words are added. A limit of 100000 would give 1000
    // paths and 109000 characters.
    const QStringList many(InstanceChannel::kMaxRequestBytes / 100,
                           QStringLiteral("/tmp/") + QString(100, u'x') + QStringLiteral(".csv"));
    QVERIFY(InstanceChannel::requestFor(many).isEmpty());
    // False means that the paths were not delivered, yet the call still sends a request to show,
    // which the next check waits for.
    QVERIFY(!InstanceChannel::askToOpen(name, many));
    QTRY_COMPARE(shown.size(), 1);
    runQueued();
    QCOMPARE(opened.size(), 0);
}

// --- opening the files ---------------------------------------------------------------------

void TestFileOpening::filesThatCannotBeOpenedAreNamed_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");  // written unless empty
    // The test replaces %1 with the full path in the platform's own notation.
    QTest::addColumn<QString>("message");
    QTest::newRow("missing report") << QStringLiteral("falta.QR2") << QByteArray()
                                    << QStringLiteral("No existe el fichero %1.");
    QTest::newRow("missing table") << QStringLiteral("falta.csv") << QByteArray()
                                   << QStringLiteral("No existe el fichero %1.");
    QTest::newRow("unknown extension")
        << QStringLiteral("carta.docx") << QByteArray("PK")
        << QStringLiteral(
               "Tarsell no sabe abrir el fichero %1: abre informes (.QR2) y las tablas que puede "
               "importar (.xls, .xlsx, .ods, .db, .dbf, .mdb, .accdb, .xml, .txt, .csv, .tab, "
               ".sqlite, .db3, .sqlite3).");
    QTest::newRow("no extension")
        << QStringLiteral("LEEME") << QByteArray("hola")
        << QStringLiteral(
               "Tarsell no sabe abrir el fichero %1: abre informes (.QR2) y las tablas que puede "
               "importar (.xls, .xlsx, .ods, .db, .dbf, .mdb, .accdb, .xml, .txt, .csv, .tab, "
               ".sqlite, .db3, .sqlite3).");
    // The lower-case extension still counts as a report, so the file gets as far as having its
    // contents checked. The message joins the opener's words with the reason for the refusal.
    QTest::newRow("not a report")
        << QStringLiteral("roto.qr2") << QByteArray("<html>no</html>")
        << QStringLiteral(
               "No se puede abrir el informe %1: El fichero no es un informe de "
               "Tarsell.");
    // The bytes "huge" are a mark and are never written: the test sees them and makes a file of 65
    // MB instead, just over the limit named in the message.
    QTest::newRow("too large for a report")
        << QStringLiteral("enorme.QR2") << QByteArray("huge")
        << QStringLiteral("El fichero %1 ocupa más de 64 MB: no es un informe de Tarsell.");
}

void TestFileOpening::filesThatCannotBeOpenedAreNamed() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = dir_->filePath(file);
    if (bytes == "huge") {
        // Sparse: no disk is spent on it, and nothing may read it whole.
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(65) * 1024 * 1024));
    } else if (!bytes.isEmpty()) {
        writeBytes(path, bytes);
    }
    OpenedLog log;
    // In place before the opener starts, so that the message is recorded here when the queued file
    // is handled.
    ScopedMessageResponder responder;
    FileOpener opener(log.actions());
    opener.start();
    opener.open({path});
    QTRY_COMPARE(responder.texts(), QStringList{message.arg(QDir::toNativeSeparators(path))});
    QCOMPARE(responder.requests().first().icon, MessageIcon::Error);
    QVERIFY(log.opened.isEmpty());
}

// Queues four files of which the second and third cannot be opened. The good ones must open in the
// order given, the bad ones must be reported in that order too, and neither may happen before
// start().
void TestFileOpening::filesOpenInOrderOnlyOnceStarted() {
    const QString report = dir_->filePath(QStringLiteral("Informe.QR2"));
    const QString table = dir_->filePath(QStringLiteral("ninos.CSV"));
    // The name ends like a table, so the extension alone would let it through; it must be
    // recognised as a folder first.
    const QString folder = dir_->filePath(QStringLiteral("carpeta.csv"));
    writeReport(report, QStringLiteral("Informe"));
    writeBytes(table, "Codnin\n1\n");
    QVERIFY(QDir().mkpath(folder));

    OpenedLog log;
    ScopedMessageResponder responder;
    FileOpener opener(log.actions());
    opener.open({table, dir_->filePath(QStringLiteral("falta.QR2")), folder, report});
    runQueued();
    QVERIFY(log.opened.isEmpty());  // start-up has not finished
    QVERIFY(responder.requests().isEmpty());

    opener.start();
    // The outer parentheses keep the comma inside the braces from being read as a separator
    // between the macro's arguments.
    QTRY_COMPARE(log.opened, (QStringList{QStringLiteral("tabla ") + table,
                                          QStringLiteral("informe ") + report}));
    QCOMPARE(responder.texts(),
             (QStringList{QStringLiteral("No existe el fichero %1.")
                              .arg(QDir::toNativeSeparators(dir_->filePath("falta.QR2"))),
                          QStringLiteral("%1 es una carpeta, no un fichero.")
                              .arg(QDir::toNativeSeparators(folder))}));
    // Files that failed leave the queue as well, so they are not tried or reported again.
    QVERIFY(opener.pending().isEmpty());
}

void TestFileOpening::filesWaitWhileAnotherWindowIsModal() {
    const QString table = dir_->filePath(QStringLiteral("ninos.csv"));
    writeBytes(table, "Codnin\n1\n");
    OpenedLog log;
    FileOpener opener(log.actions());
    opener.start();

    // A record being edited, say: nothing opens over it.
    QDialog editing;
    // Shown with show() and not exec(), which would block here and keep the test from queuing a
    // file while the dialog is up.
    editing.setWindowModality(Qt::ApplicationModal);
    editing.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &editing);
    opener.open({table});
    runQueued();
    QVERIFY(log.opened.isEmpty());
    // The path is held back, not dropped.
    QCOMPARE(opener.pending(), QStringList{table});

    // Neither open() nor start() is called again: the opener has to find out by itself that the
    // modal window has gone.
    editing.hide();
    QTRY_COMPARE(log.opened, QStringList{QStringLiteral("tabla ") + table});
}

// --- the windows they open in --------------------------------------------------------------

void TestFileOpening::reportOpensInTheDesigner() {
    testing::TemporaryRegister data;
    QVERIFY(data.isValid());
    testing::BrowserFrame frame;
    // Outside the report folder: designed from where it is.
    const QString report = dir_->filePath(QStringLiteral("Recibí mi informe.QR2"));
    writeReport(report, QStringLiteral("Informe de fuera"));

    QString designed;
    QString title;
    // Set up before the file is queued, because the callback has to be waiting when the designer
    // appears. A failed check inside it leaves only the callback; "designed" then stays empty and
    // the wait below fails.
    testing::inspectNextDialog(
        [&](QDialog& dialog) {
            auto* designer = qobject_cast<reports::ReportDesigner*>(&dialog);
            QVERIFY(designer);
            designed = designer->document().fileName();
            title = designer->document().report().title;
        },
        QDialog::Rejected);
    // Uses the real windows here, where the earlier tests use the log.
    FileOpener opener(FileOpener::windowActions());
    opener.start();
    opener.open({report});
    QTRY_COMPARE(designed, report);
    QCOMPARE(title, QStringLiteral("Informe de fuera"));
    // Behind it, the report template browser it was opened from.
    QList<QMdiSubWindow*> windows = frame.area()->subWindowList();
    QCOMPARE(windows.size(), 1);
    QVERIFY(qobject_cast<ReportTemplatesBrowser*>(windows.first()->widget()));
}

void TestFileOpening::tableOpensTheImportWizardWithTheFileChosen() {
    testing::TemporaryRegister data;
    QVERIFY(data.isValid());
    testing::BrowserFrame frame;
    const QString table = dir_->filePath(QStringLiteral("niños 2024.CSV"));
    writeBytes(table, "Codnin;Ano\n1;2024\n");

    QString chosen;
    QString format;
    // No page has been seen yet; the value changes only when the callback reaches a wizard.
    int page = -1;
    testing::inspectNextDialog(
        [&](QDialog& dialog) {
            auto* wizard = qobject_cast<ImportWizard*>(&dialog);
            QVERIFY(wizard);
            chosen = wizard->fileName();
            format = wizard->chosenFormat();
            page = wizard->currentId();
        },
        QDialog::Rejected);
    FileOpener opener(FileOpener::windowActions());
    opener.start();
    ScopedMessageResponder responder;
    // The second file does not exist. Its message shows that the queue goes on after a window has
    // been opened for the first.
    opener.open({table, dir_->filePath(QStringLiteral("falta.csv"))});
    QTRY_COMPARE(chosen, table);
    QTRY_COMPARE(responder.texts().size(), 1);
    QCOMPARE(format, QStringLiteral("texto"));
    QCOMPARE(page, int(ImportWizard::SourcePage));
    // It imports into the declaration register, whose browser is open behind it.
    QList<QMdiSubWindow*> windows = frame.area()->subWindowList();
    QCOMPARE(windows.size(), 1);
    QVERIFY(qobject_cast<DeclarationBrowser*>(windows.first()->widget()));
}

// Supplies main() with the application object that the dialogs and the event loop need, and runs
// the private slots above as tests.
QTEST_MAIN(TestFileOpening)
#include "tst_fileopening.moc"
