// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/engineconfig.h"
#include "core/error.h"
#include "register/store.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;

namespace {

// Checks the engine configuration file, the startup check of the alias, the recording of the
// network directory and the opening of the store an alias names. Tests seed the file with raw
// bytes, load it into a configuration, act on it, and then read the file again through a second
// configuration, so that what was saved is told apart from what is only held in memory. Each test
// gets its own temporary folder, and message boxes are caught by a responder instead of being
// shown.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so "still no file" and "unchanged file" can
    // both be tested by comparing the bytes before and after.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The alias as the file holds it, read back by a configuration of its own.
AliasParams savedAlias(const QString& file) {
    EngineConfiguration reread(file);
    reread.load();
    // Without the alias the result is an empty set, so callers see a failed comparison of values
    // rather than an error from the lookup.
    return reread.aliasExists(kAliasName) ? reread.aliasParams(kAliasName) : AliasParams();
}

}  // namespace

class TestEngineConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void aliasCheck_data();
    void aliasCheck();
    void aliasCheckKeepsOtherParameters();
    void aliasCheckFailureIsReportedNotThrown();
    void damagedFileIsRebuilt_data();
    void damagedFileIsRebuilt();
    void readsHandWrittenFile();
    void sessionChangesAreNeverSaved();
    void configuratorRecordsNetworkDirectory();
    void configuratorReportsFailure();
    void opensStoreNamedByAlias();
    void aliasErrors_data();
    void aliasErrors();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
    AppFolders folders_;
};

void TestEngineConfig::init() {
    // Qt Test runs init() before every test and every data row; replacing the pointer deletes the
    // previous folder, so no file carries over from one row to the next.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    file_ = EngineConfiguration::defaultFilePath(dir_->path());
    folders_ = AppFolders::forApplication(dir_->filePath(QStringLiteral("app")));
    // The alias check decides by this name whether to save, so it is fixed here to keep the tests
    // independent of the machine they run on.
    folders_.platformName = QStringLiteral("Linux");
    // The end request outlives the configuration that caused it; left set by the failure test, it
    // would still be there for later ones.
    ResetApplicationEndRequest();
}

void TestEngineConfig::aliasCheck_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("existingPath");  // empty: no alias yet
    QTest::addColumn<bool>("saved");

    QTest::newRow("created, saved") << "Linux" << QString() << true;
    QTest::newRow("corrected, saved") << "Linux"
                                      << "/old/place/db" << true;
    // On this platform name the alias is put right for the running session only and the file must
    // stay as it was. On "Linux" the same correction is also written to disk.
    QTest::newRow("created, session only") << "Windows Vista" << QString() << false;
    QTest::newRow("corrected, session only") << "Windows Vista"
                                             << "/old/place/db" << false;
}

void TestEngineConfig::aliasCheck() {
    QFETCH(QString, platform);
    QFETCH(QString, existingPath);
    QFETCH(bool, saved);
    if (!existingPath.isEmpty()) {
        writeFile(file_, "[ALIAS tarsell]\nPATH=" + existingPath.toUtf8() + "\nDRIVER=SQLITE\n");
    }
    const QByteArray before = readFile(file_);
    folders_.platformName = platform;

    EngineConfiguration engine(file_);
    engine.load();
    // Takes the place of the user for as long as it lives and records each message, so the test
    // neither blocks on a dialog nor misses one.
    ScopedMessageResponder responder;
    QVERIFY(compruebaalias(engine, folders_));

    QVERIFY(responder.requests().isEmpty());
    QVERIFY(!ApplicationEndRequested());
    // The running session always sees the data folder.
    QCOMPARE(engine.aliasParams(kAliasName).value(QStringLiteral("PATH")), folders_.data);
    QCOMPARE(engine.aliasParams(kAliasName).value(QStringLiteral("DRIVER")), kDriverSqlite);
    if (saved) {
        QCOMPARE(savedAlias(file_).value(QStringLiteral("PATH")), folders_.data);
    } else {
        // For the row with no alias the file was never written, so both sides are empty; for the
        // other, the old path must still be there byte for byte.
        QCOMPARE(readFile(file_), before);
    }
}

void TestEngineConfig::aliasCheckKeepsOtherParameters() {
    writeFile(file_,
              "[ALIAS tarsell]\nDRIVER=POSTGRESQL\nHOST=servidor\nPORT=5433\nDATABASE=guarde\n"
              "USER=ana\nPATH=/otra\n");
    EngineConfiguration engine(file_);
    engine.load();
    ScopedMessageResponder responder;
    QVERIFY(compruebaalias(engine, folders_));

    // Read from disk, not from the engine: PATH changes from /otra to the data folder, while the
    // driver and the server's parameters come through the save untouched.
    const AliasParams params = savedAlias(file_);
    QCOMPARE(params.value(QStringLiteral("DRIVER")), kDriverPostgres);
    QCOMPARE(params.value(QStringLiteral("HOST")), QStringLiteral("servidor"));
    QCOMPARE(params.value(QStringLiteral("PORT")), QStringLiteral("5433"));
    QCOMPARE(params.value(QStringLiteral("USER")), QStringLiteral("ana"));
    QCOMPARE(params.value(QStringLiteral("PATH")), folders_.data);
}

void TestEngineConfig::aliasCheckFailureIsReportedNotThrown() {
    // A file where the configuration's folder should be: nothing can be saved there.
    writeFile(dir_->filePath(QStringLiteral("tarsell")), "not a folder");
    EngineConfiguration engine(file_);
    engine.load();
    ScopedMessageResponder responder;
    // Starts as true so that the check below passes only if the call really returned false.
    bool ok = true;
    try {
        ok = compruebaalias(engine, folders_);
    } catch (...) {
        QFAIL("the alias check must not throw");
    }
    QVERIFY(!ok);
    QCOMPARE(responder.requests().size(), 1);
    const MessageRequest& request = responder.requests().first();
    QCOMPARE(request.text, QStringLiteral("Error en comprobación de Alias"));
    QCOMPARE(request.icon, MessageIcon::Information);
    QCOMPARE(request.buttons, MessageButton::Ok | MessageButton::Help);
    QVERIFY(ApplicationEndRequested());
}

void TestEngineConfig::damagedFileIsRebuilt_data() {
    QTest::addColumn<QByteArray>("content");
    // The length is given because the content begins with a zero byte; built from the pointer
    // alone, the array would end there and be empty.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02[ALIAS", 8);
    QTest::newRow("not UTF-8") << QByteArray("[ALIAS tarsell]\nPATH=\xff\xfe\n");
    QTest::newRow("line without =") << QByteArray("[ALIAS tarsell]\nPATH /x\n");
    QTest::newRow("key outside a section") << QByteArray("PATH=/x\n[ALIAS tarsell]\n");
    QTest::newRow("unclosed section") << QByteArray("[ALIAS tarsell\nPATH=/x\n");
}

void TestEngineConfig::damagedFileIsRebuilt() {
    QFETCH(QByteArray, content);
    writeFile(file_, content);

    EngineConfiguration engine(file_);
    // Damage is not an error for the caller: load() reports Rebuilt, leaves a configuration
    // without the alias and keeps the damaged bytes in a .bak file beside the original.
    QCOMPARE(engine.load(), EngineConfiguration::LoadResult::Rebuilt);
    QVERIFY(!engine.aliasExists(kAliasName));
    QCOMPARE(readFile(file_ + QStringLiteral(".bak")), content);

    ScopedMessageResponder responder;
    QVERIFY(compruebaalias(engine, folders_));
    QVERIFY(responder.requests().isEmpty());
    EngineConfiguration reread(file_);
    // Loaded instead of Rebuilt shows that the alias check replaced the damaged file with a
    // readable one.
    QCOMPARE(reread.load(), EngineConfiguration::LoadResult::Loaded);
    QCOMPARE(reread.aliasParams(kAliasName).value(QStringLiteral("PATH")), folders_.data);
}

void TestEngineConfig::readsHandWrittenFile() {
    // Mixes what a person may type: CRLF line ends, a comment, an unknown section, spaces around
    // "=", and names in any case. "[alias Tarsell]" is found as TARSELL and "host" as HOST, but
    // values keep their case, so the driver stays "postgresql".
    writeFile(file_,
              "; mine\r\n[otra cosa]\r\nX=1\r\n[MOTOR]\r\nNET DIR = /srv/app\r\n"
              "[alias Tarsell]\r\ndriver=postgresql\r\npassword=secreta\r\nhost=h\r\n");
    EngineConfiguration engine(file_);
    QCOMPARE(engine.load(), EngineConfiguration::LoadResult::Loaded);
    QCOMPARE(engine.networkDirectory(), QStringLiteral("/srv/app"));
    QVERIFY(engine.aliasExists(QStringLiteral("TARSELL")));
    const AliasParams params = engine.aliasParams(kAliasName);
    QCOMPARE(params.value(QStringLiteral("DRIVER")), QStringLiteral("postgresql"));
    QCOMPARE(params.value(QStringLiteral("HOST")), QStringLiteral("h"));
    // A password in the file is dropped while loading, so it never reaches the alias parameters.
    QVERIFY(!params.contains(QStringLiteral("PASSWORD")));

    // Saving writes the file anew from what was loaded, which also removes the password from disk.
    engine.save();
    QVERIFY(!readFile(file_).contains("secreta"));
}

void TestEngineConfig::sessionChangesAreNeverSaved() {
    EngineConfiguration engine(file_);
    engine.load();
    // A new configuration starts in the session scope, so this alias and the network directory
    // below belong to the session.
    engine.addStandardAlias(QStringLiteral("sesion"), QStringLiteral("/s"), kDriverSqlite);
    engine.setNetworkDirectory(QStringLiteral("/session/dir"));
    // From here on changes go to the persistent scope, and lookups see that scope alone: the alias
    // "sesion" is no longer found although nothing deleted it.
    engine.setScope(ConfigScope::Persistent);
    engine.addStandardAlias(QStringLiteral("fichero"), QStringLiteral("/f"), kDriverSqlite);
    QVERIFY(!engine.aliasExists(QStringLiteral("sesion")));
    engine.save();

    EngineConfiguration reread(file_);
    reread.load();
    QVERIFY(reread.aliasExists(QStringLiteral("fichero")));
    QVERIFY(!reread.aliasExists(QStringLiteral("sesion")));
    QCOMPARE(reread.networkDirectory(), QString());
}

void TestEngineConfig::configuratorRecordsNetworkDirectory() {
    EngineConfiguration engine(file_);
    engine.load();
    LocalEngineConfigurator configurator(engine);
    QCOMPARE(configurator.ConfigureEngine(QStringLiteral("/srv/tarsell"), dir_->path()), 0);
    QCOMPARE(engine.networkDirectory(), QStringLiteral("/srv/tarsell"));

    // No save() is called in this test, so finding the directory in a second configuration proves
    // that the configurator writes the file itself.
    EngineConfiguration later(file_);
    later.load();
    QCOMPARE(later.networkDirectory(), QStringLiteral("/srv/tarsell"));
}

void TestEngineConfig::configuratorReportsFailure() {
    // A plain file takes the place of the folder that should hold the configuration; the failed
    // save must come back as a non-zero code, not as an exception.
    writeFile(dir_->filePath(QStringLiteral("tarsell")), "not a folder");
    EngineConfiguration engine(file_);
    engine.load();
    LocalEngineConfigurator configurator(engine);
    QVERIFY(configurator.ConfigureEngine(QStringLiteral("/srv/tarsell"), dir_->path()) != 0);
}

void TestEngineConfig::opensStoreNamedByAlias() {
    EngineConfiguration engine(file_);
    engine.load();
    ScopedMessageResponder responder;
    // Creates the alias first: OpenAliasStore() finds driver and folder through it and throws when
    // it does not exist.
    QVERIFY(compruebaalias(engine, folders_));

    std::unique_ptr<DeclarationStore> store = OpenAliasStore(engine);
    QVERIFY(store);
    QVERIFY(store->loadOrder().empty());
    // Ties the opened store to the alias's PATH, so a store created anywhere else fails the test.
    QVERIFY(QFileInfo(store->location()).absoluteFilePath().startsWith(folders_.data));
}

void TestEngineConfig::aliasErrors_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no alias") << QByteArray("[MOTOR]\nNET DIR=/x\n")
                              << "No existe el alias de base de datos \"tarsell\"";
    // PATH is valid here, so the driver alone causes the refusal, and the message repeats it as
    // written in the file.
    QTest::newRow("unknown driver")
        << QByteArray("[ALIAS tarsell]\nDRIVER=PARADOX\nPATH=/x\n")
        << "El alias de base de datos \"tarsell\" usa un controlador desconocido: PARADOX";
    QTest::newRow("no path") << QByteArray("[ALIAS tarsell]\nDRIVER=SQLITE\n")
                             << "El alias de base de datos \"tarsell\" no indica su carpeta (PATH)";
    QTest::newRow("bad port")
        << QByteArray("[ALIAS tarsell]\nDRIVER=POSTGRESQL\nHOST=h\nPORT=cinco\n")
        << "El alias de base de datos \"tarsell\" indica un puerto no válido: cinco";
}

void TestEngineConfig::aliasErrors() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    writeFile(file_, content);
    EngineConfiguration engine(file_);
    engine.load();
    try {
        OpenAliasStore(engine);
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test as well.
        QFAIL("the store should not open");
    } catch (const TarsellError& error) {
        QCOMPARE(error.message(), message);
    }
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(TestEngineConfig)
#include "tst_engineconfig.moc"
