// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/databasedialog.h"
#include "app/engineconfig.h"
#include "core/error.h"
#include "testserver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Checks how a store location travels between the database dialog, an alias in the engine
// configuration and the file on disk, and what a connection probe answers. The fixed server
// settings built here feed the conversion and the dialog tests; they are never connected to. The
// probe test uses a closed local port first and then, if one is available, a real test server
// whose database is dropped once all tests have run.
PostgresSettings schoolServer() {
    PostgresSettings settings;
    settings.host = QStringLiteral("servidor.escuela");
    settings.port = 5433;
    settings.database = QStringLiteral("registro");
    settings.user = QStringLiteral("secretaria");
    settings.sslMode = QStringLiteral("require");
    settings.password = QStringLiteral("Secreto-1234");
    return settings;
}

template <typename T>
T* child(QWidget& parent, const char* name) {
    // The search goes through all descendants and matches both type and object name, so renaming a
    // control in the dialog or changing its class stops the test here.
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        // qFatal ends the whole program, which lets callers use the result without a null check.
        qFatal("no child %s", name);
    }
    return found;
}

}  // namespace

class TestDatabaseDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, after the last test, even when tests failed or were skipped.
    void cleanupTestCase() { test::DropTestDatabase(); }

    void serverChoiceBecomesTheAliasWithoutPassword() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("motor.ini"));
        EngineConfiguration engine(file);
        // Set before the alias is added: changes made in the session scope are not written by
        // save(), and the file read below would lack the alias.
        engine.setScope(ConfigScope::Persistent);
        engine.addStandardAlias(kAliasName, dir.path(), kDriverSqlite);

        const AliasParams current = engine.aliasParams(kAliasName);
        // The new location is laid over the existing parameters rather than replacing them, which
        // is how PATH, the local data folder, survives the move to a server.
        const AliasParams chosen =
            DatabaseDialog::aliasParams(current, StoreLocation::server(schoolServer()));
        engine.modifyAlias(kAliasName, chosen);
        engine.save();

        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The raw bytes are searched instead of the parsed alias, so the password would be found
        // under any key or section.
        QVERIFY2(!text.contains("Secreto-1234"), text.constData());
        QVERIFY(text.contains("DRIVER=POSTGRESQL"));
        QVERIFY(text.contains("HOST=servidor.escuela"));
        QVERIFY(text.contains("SSLMODE=require"));

        // Read back, the alias names the same server; the password is not there to come back.
        EngineConfiguration reread(file);
        reread.load();
        const StoreLocation location =
            DatabaseDialog::aliasLocation(reread.aliasParams(kAliasName));
        QCOMPARE(location.kind, StoreLocation::Kind::Postgres);
        // The URL gathers user, host, port 5433, database and SSL mode, so one comparison covers
        // all the values that made the round trip.
        QCOMPARE(location.postgres.url(),
                 QStringLiteral("postgresql://secretaria@servidor.escuela:5433/"
                                "registro?sslmode=require"));
        QVERIFY(location.postgres.password.isEmpty());
        QCOMPARE(location.folder, dir.path());

        // And back to the local file: the server's keys go, the data folder stays.
        const AliasParams local = DatabaseDialog::aliasParams(
            reread.aliasParams(kAliasName), StoreLocation::sqliteFolder(dir.path()));
        QCOMPARE(local.value(QStringLiteral("DRIVER")), kDriverSqlite);
        QCOMPARE(local.value(QStringLiteral("PATH")), dir.path());
        QVERIFY(!local.contains(QStringLiteral("HOST")));
    }

    void dialogShowsAndReturnsTheServer() {
        DatabaseDialog dialog(DatabaseDialog::Purpose::Alias,
                              StoreLocation::server(schoolServer()));
        QVERIFY(child<QRadioButton>(dialog, "rbservidor")->isChecked());
        QCOMPARE(child<QLineEdit>(dialog, "edservidor")->text(),
                 QStringLiteral("servidor.escuela"));
        QCOMPARE(child<QSpinBox>(dialog, "edpuerto")->value(), 5433);
        QCOMPARE(child<QComboBox>(dialog, "cbssl")->currentData().toString(),
                 QStringLiteral("require"));
        QCOMPARE(child<QLineEdit>(dialog, "edcontrasena")->echoMode(), QLineEdit::Password);

        // location() reads the controls as they stand, so an edited field shows up at once without
        // accepting the dialog.
        child<QLineEdit>(dialog, "edbase")->setText(QStringLiteral("otra"));
        QCOMPARE(dialog.location().postgres.database, QStringLiteral("otra"));
        // Choosing the local file also disables the server fields, and from then on location()
        // reports the folder kind even though those fields were filled.
        child<QRadioButton>(dialog, "rblocal")->setChecked(true);
        QVERIFY(!child<QLineEdit>(dialog, "edservidor")->isEnabled());
        QCOMPARE(dialog.location().kind, StoreLocation::Kind::SqliteFolder);
    }

    void probeAnswersInSpanish() {
        PostgresSettings nobody;
        nobody.host = QStringLiteral("127.0.0.1");
        nobody.port = 1;  // nothing listens there
        nobody.database = QStringLiteral("tarsell");
        nobody.user = QStringLiteral("postgres");
        QString answer;
        QVERIFY(!DatabaseDialog::probe(StoreLocation::server(nobody), answer));
        QVERIFY2(answer.contains(QStringLiteral("el servidor no responde")), qPrintable(answer));

        // The unreachable server case above needs no server and has already run; the skip only
        // leaves out the checks that follow.
        if (!test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        QVERIFY2(DatabaseDialog::probe(StoreLocation::server(test::EmptyTestDatabase()), answer),
                 qPrintable(answer));
        QVERIFY2(answer.startsWith(QStringLiteral("Conexión correcta con ")), qPrintable(answer));

        // Only the database name differs from working settings, so the failure must come from the
        // missing database and not from the host or the login.
        PostgresSettings missing = test::TestDatabase();
        missing.database = QStringLiteral("no_existe");
        QVERIFY(!DatabaseDialog::probe(StoreLocation::server(missing), answer));
        QVERIFY2(answer.contains(QStringLiteral("la base de datos no existe")), qPrintable(answer));
    }
};

QTEST_MAIN(TestDatabaseDialog)
#include "tst_databasedialog.moc"
