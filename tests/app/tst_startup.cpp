// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/splashwindow.h"
#include "app/startup.h"
#include "core/error.h"
#include "register/datamodule.h"
#include "reports/engine/reportfile.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;

namespace {

// Drives application start-up from the preparation of folders to the visible main window: single
// steps first, then the whole sequence through Startup::run(). Before each test init() lays out a
// fresh temporary tree, and settings() points a Startup at it with the event loop turned off.
// Message boxes are caught by a ScopedMessageResponder, whose recorded texts the tests compare.
// Most expectations are about order and side effects: what exists on disk, which message came up,
// and whether the end of the application was requested. main() has to set up the environment
// before it builds the application object.
void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure QVERIFY2 returns from this helper only. The calling test is marked as failed but
    // carries on without the file.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // The bytes reach the disk when the QFile goes out of scope, so callers can use the path as
    // soon as touch() returns.
    file.write(bytes);
}

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// A configurator that records its calls and answers a fixed status.
class FakeConfigurator : public EngineConfigurator {
public:
    explicit FakeConfigurator(std::int32_t status, QStringList* calls)
        : status_(status), calls_(calls) {}
    std::int32_t ConfigureEngine(const QString& networkFolder,
                                 const QString& temporaryFolder) override {
        // One entry per call, both folders joined by a bar: "/srv/NETWORK|/home/x/tmp_nidora". A
        // single list comparison then checks the arguments and the number of calls.
        calls_->append(networkFolder + u'|' + temporaryFolder);
        return status_;
    }

private:
    std::int32_t status_;
    // Not owned. The factory gives the configurator away in a unique_ptr, so the record is kept in
    // a list of the test's own, which must outlive the configurator.
    QStringList* calls_;
};

}  // namespace

// One object serves the whole run, so anything a test leaves in these members or in process-wide
// state is seen by the next one unless init() replaces it.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void prepareFoldersOnFreshHome();
    void prepareFoldersKeepsIniAsItIs();
    void prepareFoldersFailure_data();
    void prepareFoldersFailure();

    void cleanLockFiles();

    void singleInstanceRefusesSecondCopy();
    void singleInstanceTakesOverStaleLock();
    void singleInstanceHeldWhileTheOtherProcessRuns();
    void singleInstanceCannotCreate();

    void configureEngineDirectory_data();
    void configureEngineDirectory();
    void configuratorCannotBeCreated();

    void registerConfigurator();
    void runHiddenAndWait();
    void platformName();

    void splashWindow();

    void fullStartOnFreshHome();
    void fullStartRefusedWhileAnotherRuns();
    void secondStartBringsTheRunningWindowToTheFront();
    void fullStartOpensItsFilesOnceStarted();
    void secondStartHandsItsFilesToTheRunningCopy();
    void secondStartWhoseFilesNobodyTakesSaysWhy();
    void fullStartReportsDataModuleFailure();
    void fullStartEndsWhenAskedDuringStart();
    void errorsEscapingEventHandlersAreShown();

private:
    StartupSettings settings() const;

    // Deletes its tree when replaced or destroyed. The tree of one test therefore stays until
    // init() runs for the next, and the three paths below are valid just as long.
    std::unique_ptr<QTemporaryDir> dir_;
    QString app_;
    QString appData_;
    QString lockFolder_;
};

// Qt Test calls this before each test function and again before each data row, so rows don't share
// files either.
void TestStartup::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    app_ = dir_->filePath(QStringLiteral("app"));
    appData_ = dir_->filePath(QStringLiteral("home/appdata"));
    lockFolder_ = dir_->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(app_));
    QVERIFY(QDir().mkpath(appData_));
    QVERIFY(QDir().mkpath(lockFolder_));
    // The end request belongs to the process, not to a Startup. Tests with a failing configurator
    // leave it set, and later checks that it is clear would fail.
    ResetApplicationEndRequest();
}

// Returned by value: a test can add files, actions or a configurator to its copy without touching
// other starts. The platform name is fixed so that results don't depend on the machine running the
// test.
StartupSettings TestStartup::settings() const {
    StartupSettings settings;
    settings.applicationFolder = app_;
    settings.appDataFolder = appData_;
    settings.lockFolder = lockFolder_;
    settings.platformName = QStringLiteral("Linux");
    // With the loop off, run() returns while the windows still exist and can be examined. Tests
    // that need events delivered afterwards spin the loop themselves with the QTRY macros.
    settings.runEventLoop = false;
    return settings;
}

// --- folders -------------------------------------------------------------------------------

void TestStartup::prepareFoldersOnFreshHome() {
    // Not even the application-data folder exists on a fresh account.
    const QString fresh = dir_->filePath(QStringLiteral("fresh/.local/share/"));
    AppFolders folders = AppFolders::forApplication(app_);
    // Completes the structure made by forApplication(). The folder is passed with a trailing slash
    // and must come back without it, so that adding "/tmp_nidora" doesn't give a double separator.
    PrepareFolders(folders, fresh);

    QCOMPARE(folders.appData, dir_->filePath(QStringLiteral("fresh/.local/share")));
    QCOMPARE(folders.temporary, folders.appData + QStringLiteral("/tmp_nidora"));
    QCOMPARE(folders.network, app_);  // no trailing separator
    QVERIFY(QFileInfo(folders.temporary + QStringLiteral("/ini")).isDir());
    QVERIFY(QFileInfo(folders.temporary + QStringLiteral("/ini/copia")).isDir());
}

void TestStartup::prepareFoldersKeepsIniAsItIs() {
    const QString ini = appData_ + QStringLiteral("/tmp_nidora/ini");
    // The ini folder is there beforehand, without a copia inside. PrepareFolders makes copia only
    // together with a new ini folder and adds nothing to an existing one.
    QVERIFY(QDir().mkpath(ini));
    AppFolders folders = AppFolders::forApplication(app_);
    PrepareFolders(folders, appData_);
    QVERIFY(!exists(ini + QStringLiteral("/copia")));
}

// The obstacle moves one level down with each row, and all three levels have to end in the same
// message.
void TestStartup::prepareFoldersFailure_data() {
    QTest::addColumn<QString>("occupied");  // a file where a folder must go
    QTest::newRow("application data") << "home/appdata";
    QTest::newRow("tmp_nidora") << "home/appdata/tmp_nidora";
    QTest::newRow("ini") << "home/appdata/tmp_nidora/ini";
}

void TestStartup::prepareFoldersFailure() {
    QFETCH(QString, occupied);
    // init() has made this path a folder, and a folder can't be opened as a file. touch() then
    // makes again just the parents it needs: for "home/appdata/tmp_nidora/ini" the first three are
    // folders and ini is a plain file.
    QDir(appData_).removeRecursively();
    touch(dir_->filePath(occupied));
    AppFolders folders = AppFolders::forApplication(app_);
    try {
        PrepareFolders(folders, appData_);
        QFAIL("PrepareFolders should fail");
    } catch (const TarsellError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Error creando directorio temporal de la aplicación"));
    }
}

void TestStartup::cleanLockFiles() {
    AppFolders folders = AppFolders::forApplication(app_);
    PrepareFolders(folders, appData_);
    const QString temporary = folders.temporary;
    // Lock files directly inside db and REPORT are to go, whatever the letter case of the
    // extension, as PARADOX.LCK shows. The others check the limits: a database file, a folder
    // named db.old, the application folder itself and the temporary ini folder.
    touch(app_ + QStringLiteral("/db/aeat2018.lck"));
    touch(app_ + QStringLiteral("/db/PARADOX.LCK"));
    touch(app_ + QStringLiteral("/db/aeat2018.db"));
    touch(app_ + QStringLiteral("/REPORT/x.lck"));
    touch(app_ + QStringLiteral("/db.old/aeat2018.lck"));
    touch(app_ + QStringLiteral("/top.lck"));  // not in a sub-folder
    // The two pdoxusrs files are removed by place: the .net one from the application folder, where
    // top.lck survives, and the .lck one from the temporary folder.
    touch(app_ + QStringLiteral("/pdoxusrs.net"));
    touch(temporary + QStringLiteral("/pdoxusrs.lck"));
    touch(temporary + QStringLiteral("/ini/keep.lck"));

    CleanLockFiles(folders);

    QVERIFY(!exists(app_ + QStringLiteral("/db/aeat2018.lck")));
    QVERIFY(!exists(app_ + QStringLiteral("/db/PARADOX.LCK")));
    QVERIFY(!exists(app_ + QStringLiteral("/REPORT/x.lck")));
    QVERIFY(!exists(app_ + QStringLiteral("/pdoxusrs.net")));
    QVERIFY(!exists(temporary + QStringLiteral("/pdoxusrs.lck")));
    QVERIFY(exists(app_ + QStringLiteral("/db/aeat2018.db")));
    QVERIFY(exists(app_ + QStringLiteral("/db.old/aeat2018.lck")));
    QVERIFY(exists(app_ + QStringLiteral("/top.lck")));
    QVERIFY(exists(temporary + QStringLiteral("/ini/keep.lck")));

    // Nothing left to delete is no failure either.
    CleanLockFiles(folders);
    // This structure has been through neither forApplication() nor PrepareFolders(). The call must
    // return without an exception.
    CleanLockFiles(AppFolders());
}

// --- single instance -----------------------------------------------------------------------

void TestStartup::singleInstanceRefusesSecondCopy() {
    // Stays in scope to the end of the test, so the second and the third lock both meet a marker
    // that is held.
    SingleInstanceLock first(lockFolder_);
    QCOMPARE(first.acquire(), SingleInstanceLock::Result::Acquired);
    QCOMPARE(QFileInfo(first.filePath()).fileName(), QStringLiteral("nidoraapp"));

    SingleInstanceLock second(lockFolder_);
    ScopedMessageResponder responder;
    QVERIFY(!CheckSingleInstance(second));
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Nidora ya está ejecutándose")});

    // A copy that has run for a long time still holds the machine.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    QFile lockFile(first.filePath());
    // Setting a file time needs an open file. ReadWrite keeps the contents, while WriteOnly alone
    // would empty the marker.
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    QVERIFY(lockFile.setFileTime(old, QFileDevice::FileModificationTime));
    lockFile.close();
    SingleInstanceLock third(lockFolder_);
    QCOMPARE(third.acquire(), SingleInstanceLock::Result::AlreadyRunning);
}

void TestStartup::singleInstanceTakesOverStaleLock() {
    // The lock of a process that has ended.
    QProcess finished;
    // The shell prints its own process number and ends. Once waitForFinished() returns, that
    // number was real but belongs to a process that is gone.
    finished.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(finished.waitForFinished());
    const QByteArray deadPid = finished.readAllStandardOutput().trimmed();
    QVERIFY(deadPid.toLongLong() > 0);
    // Process number, program name and host name, one per line, in the order QLockFile writes
    // them: "4711", "tarsell", "myhost". The host has to be this one, since a process number says
    // nothing about a process on another machine.
    touch(lockFolder_ + QStringLiteral("/nidoraapp"),
          deadPid + "\ntarsell\n" + QSysInfo::machineHostName().toUtf8() + "\n");

    SingleInstanceLock lock(lockFolder_);
    ScopedMessageResponder responder;
    QVERIFY(CheckSingleInstance(lock));
    QVERIFY(responder.requests().isEmpty());
}

void TestStartup::singleInstanceHeldWhileTheOtherProcessRuns() {
#ifndef Q_OS_UNIX
    QSKIP("El bloqueo del sistema sobre el fichero abierto es de Unix");
#endif
    // Another process holds the marker as the program does (flock(1) takes the same lock).
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty()) {
        QSKIP("Falta flock (util-linux)");
    }
    QVERIFY(QDir().mkpath(lockFolder_));
    QProcess running;
    // With -o, flock closes the lock's descriptor before it runs the command, so the lock is held
    // by the flock process alone. Without it the sleeping child would inherit the lock and keep it
    // after running.kill(), and the last acquire() below would be refused.
    running.start(flock, {QStringLiteral("-o"), lockFolder_ + QStringLiteral("/nidoraapp"),
                          QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 60")});
    // The word is printed after flock has got the lock, so reading it is the signal that the
    // marker is held. Trying earlier would be a race.
    QVERIFY(running.waitForReadyRead());
    QCOMPARE(running.readLine().trimmed(), QByteArray("held"));

    SingleInstanceLock second(lockFolder_);
    QCOMPARE(second.acquire(), SingleInstanceLock::Result::AlreadyRunning);

    // Killed, it leaves its file behind but no lock: the next copy starts at once.
    running.kill();
    // kill() only sends the signal. The system drops the lock when the process is really gone, so
    // the test must wait before it tries again.
    QVERIFY(running.waitForFinished());
    QVERIFY(QFileInfo::exists(lockFolder_ + QStringLiteral("/nidoraapp")));
    SingleInstanceLock next(lockFolder_);
    QCOMPARE(next.acquire(), SingleInstanceLock::Result::Acquired);
}

// The lock folder is a plain file here, so no marker can be made inside it. The start is refused
// as with a second copy, but with a different message.
void TestStartup::singleInstanceCannotCreate() {
    touch(dir_->filePath(QStringLiteral("not-a-folder")));
    SingleInstanceLock lock(dir_->filePath(QStringLiteral("not-a-folder")));
    ScopedMessageResponder responder;
    QVERIFY(!CheckSingleInstance(lock));
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Error creando variable de entorno")});
}

// --- engine directory ----------------------------------------------------------------------

void TestStartup::configureEngineDirectory_data() {
    QTest::addColumn<QString>("current");  // the engine's network-control directory
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("called");
    QTest::addColumn<QString>("message");

    // Columns after the name: directory the engine has, status the configurator answers, whether
    // it is called at all, and the expected message. An empty message stands for success.
    QTest::newRow("already set") << "NETWORK" << 0 << false << QString();
    QTest::newRow("differs in letter case") << "network" << 0 << true << QString();
    QTest::newRow("unset") << QString() << 0 << true << QString();
    QTest::newRow("configurator fails")
        << QString() << 5 << true << "Error al cconfigurar motor de base de datos";
}

void TestStartup::configureEngineDirectory() {
    QFETCH(QString, current);
    QFETCH(int, status);
    QFETCH(bool, called);
    QFETCH(QString, message);

    AppFolders folders = AppFolders::forApplication(app_);
    PrepareFolders(folders, appData_);
    // Set after PrepareFolders so that the rows can differ from it by letter case alone: "network"
    // gives /srv/network, which doesn't equal /srv/NETWORK, and the configurator is called.
    folders.network = QStringLiteral("/srv/NETWORK");
    EngineConfiguration engine;
    if (!current.isEmpty()) {
        engine.setNetworkDirectory(QStringLiteral("/srv/") + current);
    }
    QStringList calls;
    // Counts the objects made, while calls counts their use. When the directory already matches,
    // not even the object may be created.
    int created = 0;
    ScopedMessageResponder responder;
    const bool ok = ConfigureEngineDirectory(folders, engine, [&] {
        ++created;
        return std::make_unique<FakeConfigurator>(status, &calls);
    });

    QCOMPARE(created, called ? 1 : 0);
    QCOMPARE(calls,
             called ? QStringList{folders.network + u'|' + folders.temporary} : QStringList());
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(responder.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A configurator that fails also asks the application to end, as well as showing its message
    // and returning false.
    QCOMPARE(ApplicationEndRequested(), !message.isEmpty());
}

void TestStartup::configuratorCannotBeCreated() {
    AppFolders folders = AppFolders::forApplication(app_);
    PrepareFolders(folders, appData_);
    EngineConfiguration engine;
    ScopedMessageResponder responder;
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void and wouldn't fit the factory. The exception must not leave ConfigureEngineDirectory: it
    // becomes a message and an end request.
    QVERIFY(!ConfigureEngineDirectory(folders, engine, []() -> std::unique_ptr<EngineConfigurator> {
        throw TarsellError(QStringLiteral("Clase no registrada"));
    }));
    QCOMPARE(responder.requests().size(), 1);
    const MessageRequest& request = responder.requests().first();
    QCOMPARE(request.text, QStringLiteral("Clase no registrada"));
    // The caption ends with the class name of the exception, and the text is the exception's own
    // message.
    QCOMPARE(request.caption, QStringLiteral("Error al crear objeto COM: TarsellError"));
    QCOMPARE(request.icon, MessageIcon::Error);
    QCOMPARE(request.buttons, MessageButtons(MessageButton::Ok));
    QVERIFY(ApplicationEndRequested());
}

// --- configurator library, processes, platform ---------------------------------------------

void TestStartup::registerConfigurator() {
    ScopedMessageResponder responder;
    RegisterEngineConfigurator(app_);  // no library: nothing to say
    QVERIFY(responder.requests().isEmpty());

    // The file exists but can't be loaded as a library, so registration is tried and fails. The
    // folder is then passed with a trailing slash, which must not show up doubled in the message.
    touch(ConfiguratorLibraryPath(app_), "not a library");
    RegisterEngineConfigurator(app_ + u'/');
    QCOMPARE(responder.texts(),
             QStringList{QStringLiteral("No se puede registrar ") +
                         QDir::toNativeSeparators(app_ + QStringLiteral("/wvista.dll"))});
    // Unlike a configurator that can't be created or fails, a failed registration lets the start
    // go on.
    QVERIFY(!ApplicationEndRequested());
}

void TestStartup::runHiddenAndWait() {
    // The result tells whether the program could be started, not how it ended: exit code 3 still
    // gives true, and only the missing program gives false.
    QVERIFY(RunHiddenAndWait(QStringLiteral("sh"), QStringLiteral("-c \"exit 3\"")));
    QVERIFY(!RunHiddenAndWait(QStringLiteral("no-such-program-of-tarsell"), QString()));

    // It waits for the program to end.
    const QString marker = dir_->filePath(QStringLiteral("done"));
    // The marker appears 0.2 seconds after the start. A call that returned at once would find no
    // file in the check that follows.
    QVERIFY(RunHiddenAndWait(QStringLiteral("sh"),
                             QStringLiteral("-c \"sleep 0.2; touch '%1'\"").arg(marker)));
    QVERIFY(exists(marker));
}

void TestStartup::platformName() {
    const QString name = PlatformName();
    QVERIFY(!name.isEmpty());
#ifdef Q_OS_WIN
    QCOMPARE(name, QStringLiteral("Windows Vista"));
#else
    QVERIFY(name != QStringLiteral("Windows Vista"));
#endif
}

// --- splash --------------------------------------------------------------------------------

void TestStartup::splashWindow() {
    SplashWindow splash;
    QCOMPARE(splash.objectName(), QStringLiteral("fcarga"));
    QCOMPARE(splash.windowTitle(), QStringLiteral("Cargando..."));
    QCOMPARE(splash.size(), QSize(372, 303));
    QVERIFY(!(splash.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowMaximizeButtonHint)));
    splash.show();
    // The window has to be on screen before the geometry of its label and the grabbed picture mean
    // anything.
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QCOMPARE(splash.Image1()->objectName(), QStringLiteral("Image1"));
    QCOMPARE(splash.Image1()->geometry(), splash.rect());
    QVERIFY(!splash.Image1()->pixmap().isNull());
    // Size in device-independent pixels, so the comparison also holds for a picture with a higher
    // pixel ratio.
    QCOMPARE(splash.Image1()->pixmap().deviceIndependentSize().toSize(), QSize(372, 303));
    // The picture as shown: a sky at the top, the dark loading band along the bottom.
    const QImage shown = splash.grab().toImage();
    // Two sample points in a picture 372 wide and 303 high: the middle of the fifth row from the
    // top, and a spot near the left edge 13 rows above the bottom. Ranges are used instead of
    // exact colours, with lightness running from 0 to 255.
    const QColor sky = shown.pixelColor(186, 4);
    const QColor band = shown.pixelColor(8, 290);
    QVERIFY2(sky.blue() > 200 && sky.lightness() > 150, qPrintable(sky.name()));
    QVERIFY2(band.blue() > band.red() && band.lightness() < 80, qPrintable(band.name()));
    splash.close();  // only start-up may take it away
    QVERIFY(splash.isVisible());
}

// --- the whole sequence --------------------------------------------------------------------

void TestStartup::fullStartOnFreshHome() {
    // Declared before the Startup and so destroyed after it: messages shown while the start is
    // being torn down are caught too.
    ScopedMessageResponder responder;
    Startup startup(settings());
    QCOMPARE(startup.run(), 0);
    QVERIFY2(responder.requests().isEmpty(), qPrintable(responder.texts().join(u'\n')));

    const AppFolders& folders = startup.folders();
    QCOMPARE(Folders().temporary, folders.temporary);
    QVERIFY(QFileInfo(folders.temporary + QStringLiteral("/ini/copia")).isDir());
    QCOMPARE(folders.platformName, QStringLiteral("Linux"));

    // The engine: alias saved, network-control directory recorded.
    EngineConfiguration saved(EngineConfiguration::defaultFilePath(appData_));
    QCOMPARE(saved.load(), EngineConfiguration::LoadResult::Loaded);
    QCOMPARE(saved.aliasParams(kAliasName).value(QStringLiteral("PATH")),
             app_ + QStringLiteral("/db"));
    QCOMPARE(saved.networkDirectory(), app_);

    // The windows and the data module.
    QVERIFY(startup.mainWindow());
    QCOMPARE(startup.mainWindow()->windowTitle(), QStringLiteral("Tarsell"));
    QVERIFY(startup.mainWindow()->isVisible());
    QVERIFY(startup.dataModule());
    QCOMPARE(dm1(), startup.dataModule());
    // init() makes only the application folder, so the db folder comes from the start itself.
    QVERIFY(exists(app_ + QStringLiteral("/db")));
    QVERIFY(startup.styleRepository());
    QCOMPARE(startup.styleRepository()->objectName(), QStringLiteral("Testilo"));
    QVERIFY(!startup.styleRepository()->isVisible());
    // topLevelWidgets() lists hidden windows as well, so the splash must have been destroyed, not
    // merely hidden.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<SplashWindow*>(widget));
    }
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarsell"));
    QVERIFY(!ApplicationEndRequested());

    // Qt's own buttons speak Spanish.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sí"));
    QCOMPARE(QLocale().language(), QLocale::Spanish);
}

void TestStartup::fullStartRefusedWhileAnotherRuns() {
    SingleInstanceLock running(lockFolder_);
    QCOMPARE(running.acquire(), SingleInstanceLock::Result::Acquired);

    ScopedMessageResponder responder;
    Startup startup(settings());
    QCOMPARE(startup.run(), 1);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Nidora ya está ejecutándose")});
    QVERIFY(!startup.mainWindow());
    // The single-instance check comes before the folders are prepared, so a refused start leaves
    // no trace in the user's data.
    QVERIFY(!exists(appData_ + QStringLiteral("/tmp_nidora")));
}

void TestStartup::secondStartBringsTheRunningWindowToTheFront() {
    ScopedMessageResponder responder;
    Startup running(settings());
    QCOMPARE(running.run(), 0);
    QMainWindow* window = running.mainWindow();
    QVERIFY(window);
    // Minimized first, so that being brought to the front is a change the test can see.
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());

    Startup second(settings());
    QCOMPARE(second.run(), 1);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Nidora ya está ejecutándose")});
    QVERIFY(!second.mainWindow());
    // Both copies live in this process and neither runs an event loop. QTRY_VERIFY processes
    // events while it waits, which lets the running copy react.
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

void TestStartup::fullStartOpensItsFilesOnceStarted() {
    const QStringList files{dir_->filePath(QStringLiteral("a.QR2")),
                            dir_->filePath(QStringLiteral("b.csv"))};
    QVERIFY_THROWS_NO_EXCEPTION(reports::SaveReport(reports::Report{}, files[0]));
    touch(files[1]);
    QStringList opened;
    // The actions are built before the Startup they look at, so they reach it through this
    // pointer, which is set just before run().
    Startup* current = nullptr;
    // What a file may rely on when it opens: the window shown and the register open.
    const auto record = [&](const QString& kind) {
        // The label is captured by value because the parameter ends with the call to record(). The
        // rest is captured by reference and outlives the start.
        return [&, kind](const QString& path) {
            QVERIFY(current->mainWindow() && current->mainWindow()->isVisible());
            QVERIFY(dm1());
            opened << kind + path;
        };
    };
    StartupSettings withFiles = settings();
    withFiles.files = files;
    // The position decides the use: the first action receives the .QR2 report, the second the .csv
    // table. The labels in the recorded paths would show a swap.
    withFiles.fileActions = {record(QStringLiteral("informe ")), record(QStringLiteral("tabla "))};

    ScopedMessageResponder responder;
    Startup startup(withFiles);
    current = &startup;
    QCOMPARE(startup.run(), 0);
    // Files may still be waiting to be opened when run() returns, so the list is polled while
    // events are processed. Order counts: they open as they were given.
    QTRY_COMPARE(opened, (QStringList{QStringLiteral("informe ") + files[0],
                                      QStringLiteral("tabla ") + files[1]}));
    QVERIFY(responder.requests().isEmpty());
}

void TestStartup::secondStartHandsItsFilesToTheRunningCopy() {
    QStringList opened;
    StartupSettings first = settings();
    first.fileActions = {[&](const QString& path) { opened << path; },
                         [&](const QString& path) { opened << path; }};
    ScopedMessageResponder responder;
    Startup running(first);
    QCOMPARE(running.run(), 0);
    QMainWindow* window = running.mainWindow();
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());

    // A space and a letter outside ASCII, to show that paths arrive unchanged in the other copy.
    const QStringList files{dir_->filePath(QStringLiteral("informe nuevo.QR2")),
                            dir_->filePath(QStringLiteral("niños.csv"))};
    QVERIFY_THROWS_NO_EXCEPTION(reports::SaveReport(reports::Report{}, files[0]));
    touch(files[1]);
    StartupSettings again = settings();
    again.files = files;
    // This start has no file actions of its own, so whatever lands in opened was opened by the
    // running copy.
    Startup second(again);
    QCOMPARE(second.run(), 1);
    QVERIFY(!second.mainWindow());
    QTRY_COMPARE(opened, files);
    QVERIFY(!window->isMinimized());
    // The running copy opened them: the second one has nothing to say.
    QVERIFY2(responder.requests().isEmpty(), qPrintable(responder.texts().join(u'\n')));
}

void TestStartup::secondStartWhoseFilesNobodyTakesSaysWhy() {
    // A copy holds the marker but does not listen (it is still starting, or older).
    SingleInstanceLock running(lockFolder_);
    QCOMPARE(running.acquire(), SingleInstanceLock::Result::Acquired);

    ScopedMessageResponder responder;
    StartupSettings again = settings();
    again.files = {dir_->filePath(QStringLiteral("a.csv"))};
    Startup second(again);
    QCOMPARE(second.run(), 1);
    // Same text as a refused start without files: the message is held back only when the running
    // copy has taken them.
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Nidora ya está ejecutándose")});
}

void TestStartup::fullStartReportsDataModuleFailure() {
    // Written before the start, so the alias is found already defined, with a driver the data
    // module doesn't accept.
    touch(EngineConfiguration::defaultFilePath(appData_), "[ALIAS tarsell]\nDRIVER=DBASE\n");

    ScopedMessageResponder responder;
    Startup startup(settings());
    QCOMPARE(startup.run(), 1);
    QCOMPARE(responder.requests().size(), 1);
    QCOMPARE(responder.requests().first().text,
             QStringLiteral("El alias de base de datos \"tarsell\" usa un controlador "
                            "desconocido: DBASE"));
    QVERIFY(ApplicationEndRequested());
    QVERIFY(!startup.dataModule());
    // The splash has to go on the failing path too, or it would stay above a start that has given
    // up.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<SplashWindow*>(widget));
    }
}

void TestStartup::fullStartEndsWhenAskedDuringStart() {
    // The configurator fails: the windows are still made, and the loop ends as it starts.
    StartupSettings failing = settings();
    // The end request takes effect in the event loop, so this test needs the real one.
    failing.runEventLoop = true;
    QStringList calls;
    failing.configurator = [&calls] { return std::make_unique<FakeConfigurator>(3, &calls); };
    QObject guard;
    // If the loop doesn't end by itself, it is stopped after 20 seconds with a code that can't be
    // mistaken for the expected 1. The guard object drops the timer when the test returns, so it
    // can't fire during a later one.
    QTimer::singleShot(20000, &guard, [] { QCoreApplication::exit(99); });

    ScopedMessageResponder responder;
    Startup startup(failing);
    QCOMPARE(startup.run(), 1);
    QCOMPARE(responder.texts(),
             QStringList{QStringLiteral("Error al cconfigurar motor de base de datos")});
    QCOMPARE(calls.size(), 1);
    EngineConfiguration saved(EngineConfiguration::defaultFilePath(appData_));
    saved.load();
    QVERIFY(saved.aliasExists(kAliasName));  // the main window's creation ran
    QVERIFY(!startup.mainWindow());          // and it is gone with the run
}

void TestStartup::errorsEscapingEventHandlersAreShown() {
    class Failing : public QObject {
    public:
        bool event(QEvent* event) override {
            if (event->type() == QEvent::User) {
                throw TarsellError(QStringLiteral("Invalid filename"));
            }
            return QObject::event(event);
        }
    };
    Failing failing;
    ScopedMessageResponder responder;
    QEvent event(QEvent::User);
    // sendEvent() delivers at once through the application object, so the exception is thrown and
    // handled before the call returns. It must be shown as a message and not reach this test.
    QCoreApplication::sendEvent(&failing, &event);
    QCOMPARE(responder.texts(), QStringList{QStringLiteral("Invalid filename")});
    QVERIFY(!ApplicationEndRequested());
}

// The whole start runs the real main window, which wants a screen at least 1024 pixels wide and
// keeps its layout in the user's folders: give it a large offscreen screen and a home of its own.
int main(int argc, char* argv[]) {
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    // HOME alone isn't enough: XDG variables inherited from the session take precedence and would
    // lead back to the real user's folders.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, home.path().toUtf8());
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A platform chosen explicitly is respected, and its screen is then used as it is.
    if (platform.isEmpty() || platform == "offscreen") {
        const QString screens = home.filePath(QStringLiteral("screens.json"));
        QFile file(screens);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(R"({"screens": [{"name": "pantalla", "x": 0, "y": 0, "width": 1280,
                       "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closed here so that the description is complete on disk when the application object
        // loads the platform plugin and reads it.
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toUtf8());
    }
    TarsellApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
