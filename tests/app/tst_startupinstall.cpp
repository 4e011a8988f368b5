// SPDX-License-Identifier: GPL-3.0-or-later
// The application started from an installation: bin/ beside share/tarsell/, as the package
// lays it out. Its data goes to the user's folder, its shipped files are only read.

#include "app/engineconfig.h"
#include "app/startup.h"
#include "core/appfolders.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;

namespace {

// Every file under a folder, relative to it, sorted.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

}  // namespace

class TestStartupInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullStartFromAnInstallation();
    void singleInstanceMarkerIsTheUsersOwn();
};

void TestStartupInstall::fullStartFromAnInstallation() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("usr/bin"));
    const QString share = dir.filePath(QStringLiteral("usr/share/tarsell"));
    const QString appData = dir.filePath(QStringLiteral("home/.local/share"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(share + QStringLiteral("/ini")));
    QVERIFY(QDir().mkpath(appData));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tmp"))));
    QVERIFY(QFile::copy(QStringLiteral(TARSELL_TEST_DATA "/../../ini/estilos.ini"),
                        share + QStringLiteral("/ini/estilos.ini")));
    const QStringList shipped = filesUnder(share);

    ScopedMessageResponder responder;
    ResetApplicationEndRequest();
    StartupSettings settings;
    settings.applicationFolder = bin;
    settings.appDataFolder = appData;
    settings.lockFolder = dir.filePath(QStringLiteral("tmp"));
    settings.platformName = QStringLiteral("Linux");
    settings.runEventLoop = false;
    Startup startup(settings);
    QCOMPARE(startup.run(), 0);
    QVERIFY2(responder.requests().isEmpty(), qPrintable(responder.texts().join(u'\n')));

    const QString user = appData + QStringLiteral("/tarsell/");
    QCOMPARE(Folders().application, user);
    QCOMPARE(Folders().shipped, share + u'/');
    QCOMPARE(Folders().models, user + QStringLiteral("modelos/"));
    QVERIFY(QFileInfo(user + QStringLiteral("db/tarsell.sqlite")).isFile());
    QVERIFY(QFileInfo(user + QStringLiteral("exportar")).isDir());
    QVERIFY(QFileInfo(user + QStringLiteral("ini/estilos.ini")).isFile());
    EngineConfiguration saved(EngineConfiguration::defaultFilePath(appData));
    QCOMPARE(saved.load(), EngineConfiguration::LoadResult::Loaded);
    QCOMPARE(saved.aliasParams(kAliasName).value(QStringLiteral("PATH")),
             user + QStringLiteral("db"));

    // Nothing is written beside the executable or among the shipped files.
    QCOMPARE(filesUnder(bin), QStringList());
    QCOMPARE(filesUnder(share), shipped);
}

void TestStartupInstall::singleInstanceMarkerIsTheUsersOwn() {
    // In a folder every user writes, a marker left by another user's copy could not be taken
    // over, and this user could never start the program.
    const QFileInfo folder(SingleInstanceFolder());
    QVERIFY2(folder.isDir(), qPrintable(folder.filePath()));
#ifndef Q_OS_WIN
    QCOMPARE(folder.ownerId(), QFileInfo(QDir::homePath()).ownerId());
    QCOMPARE(folder.permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
#endif
}

// The real main window wants a screen at least 1024 pixels wide and keeps its layout in the
// user's folders: a large offscreen screen and a home of its own.
int main(int argc, char* argv[]) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, home.path().toUtf8());
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString screens = home.filePath(QStringLiteral("screens.json"));
        QFile file(screens);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(R"({"screens": [{"name": "pantalla", "x": 0, "y": 0, "width": 1280,
                       "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toUtf8());
    }
    TarsellApplication application(argc, argv);
    TestStartupInstall test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startupinstall.moc"
