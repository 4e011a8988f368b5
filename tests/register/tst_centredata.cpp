// SPDX-License-Identifier: GPL-3.0-or-later
// The centre's data in the register's database: what one seat saves, every seat reads.

#include "register/centredata.h"
#include "register/sqlstore.h"
#include "testserver.h"
#include "throwsmessage.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Saves, loads and checks the centre's data on SQLite and, when a server is at hand, on
// PostgreSQL. The global data table runs each test once per backend: init notes the backend, skips
// the test if it is not ready and makes a new folder, and open then connects to that database. A
// test opens one or more connections and wraps them with centre to load or save, so what it
// compares has passed through the database. FullData is the reference record that tests save,
// alter and compare with.
enum class Backend { Sqlite, Postgres };

// The tax identifier is already in its normalised form with a valid control digit. save refuses a
// wrong one and normalises the rest, so any other spelling would not compare equal after loading.
CentreData FullData() {
    CentreData data;
    data.name = QStringLiteral("ESCUELA INFANTIL LOS PEQUES");
    data.taxId = QStringLiteral("B12345674");
    data.address = QStringLiteral("Calle Mayor, 1");
    data.postcode = QStringLiteral("28013");
    data.locality = QStringLiteral("Madrid");
    data.province = QStringLiteral("Madrid");
    data.telephone = QStringLiteral("910000000");
    data.email = QStringLiteral("secretaria@lospeques.es");
    data.authorisationCode = QStringLiteral("28012345");
    data.authorisationEnd = QDate(2031, 8, 31);
    data.authorisationKind = AuthorisationKind::Education;
    data.community = QStringLiteral("13");
    data.signer = QStringLiteral("María Pérez Núñez");
    data.signerRole = QStringLiteral("Directora");
    // The length is given because the data holds a NUL, where a plain literal would end: 8 bytes
    // up to the second \n and 3 more make 11. The column must therefore keep binary data whole.
    data.logoPng = QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11);
    return data;
}

}  // namespace

class TestCentreData : public QObject {
    Q_OBJECT

    std::unique_ptr<SqlDeclarationStore> open(
        SqlDeclarationStore::Access access = SqlDeclarationStore::Access::ReadWrite) {
        // access applies to SQLite only, as openPostgres takes no such argument; a test that needs
        // a read-only store has to check the backend first. Each call opens another connection,
        // owned by the caller.
        return backend_ == Backend::Postgres
                   ? SqlDeclarationStore::openPostgres(test::TestDatabase())
                   : SqlDeclarationStore::openSqlite(dir_->path(), access);
    }
    // Works on the connection of the store it is given, so the argument decides which seat loads
    // or saves.
    static CentreStore centre(SqlDeclarationStore& store) {
        return CentreStore(store.database(), store.location());
    }

private Q_SLOTS:
    // The rows made here are global: Qt Test repeats every test for each of them, and init reads
    // the current one with QFETCH_GLOBAL.
    void initTestCase_data() {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite") << Backend::Sqlite;
        QTest::newRow("postgresql") << Backend::Postgres;
    }
    void cleanupTestCase() { test::DropTestDatabase(); }

    void init() {
        QFETCH_GLOBAL(Backend, backend);
        backend_ = backend;
        if (!test::ReadyBackend(backend == Backend::Postgres)) {
            QSKIP(test::kNoServerMessage);
        }
        // Replacing the pointer also deletes the previous test's folder, and with it that test's
        // SQLite file.
        dir_ = std::make_unique<QTemporaryDir>();
    }

    // Both connections are open before anything is saved. The second gives empty data first and
    // the saved data afterwards without being reopened, so load must read the database again on
    // each call.
    void whatOneSeatSavesTheOtherReads() {
        const auto first = open();
        const auto second = open();
        QCOMPARE(centre(*second).load(), CentreData{});
        centre(*first).save(FullData());
        QCOMPARE(centre(*second).load(), FullData());

        // Saving again replaces every item: an item emptied is gone.
        CentreData fewer = FullData();
        fewer.signer.clear();
        fewer.logoPng.clear();
        // A null date has to come back null, or the comparison below would fail.
        fewer.authorisationEnd = QDate();
        fewer.authorisationKind = AuthorisationKind::Other;
        centre(*second).save(fewer);
        QCOMPARE(centre(*first).load(), fewer);
    }

    void theIdentifierIsStoredNormalised() {
        const auto store = open();
        CentreData data;
        // save takes the identifier as typed: the hyphen and the point are removed and the letter
        // is raised, so "b-1234567.4" is stored as "B12345674".
        data.taxId = QStringLiteral("b-1234567.4");
        centre(*store).save(data);
        QCOMPARE(centre(*store).load().taxId, QStringLiteral("B12345674"));
    }

    void refusedDataWritesNothing_data() {
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("message");
        // Differs from the accepted B12345674 in its last digit alone, so only the control check
        // can refuse it.
        QTest::newRow("letra de control") << "B12345670"
                                          << "13"
                                          << "El NIF del centro «B12345670» "
                                             "no es válido.";
        QTest::newRow("no es un NIF") << "CENTRO"
                                      << "13"
                                      << "no es válido";
        // With the tax identifier empty, the message has to come from the check of the community
        // code.
        QTest::newRow("comunidad 19") << ""
                                      << "19"
                                      << "«19» no es un código de comunidad";
        // One digit is refused as it stands; it is not padded to 01.
        QTest::newRow("comunidad de una cifra") << ""
                                                << "1"
                                                << "«1» no es un código";
    }
    void refusedDataWritesNothing() {
        QFETCH(QString, taxId);
        QFETCH(QString, community);
        QFETCH(QString, message);
        const auto store = open();
        centre(*store).save(FullData());
        CentreData bad = FullData();
        // The name is changed too, and to a value that is acceptable by itself: if save wrote some
        // items before checking the others, this name would show in the final comparison.
        bad.name = QStringLiteral("OTRO NOMBRE");
        bad.taxId = taxId;
        bad.community = community;
        QVERIFY_THROWS_MESSAGE(centre(*store).save(bad), message);
        QCOMPARE(centre(*store).load(), FullData());
    }

    // A register from before the centre's data gets the table when opened for writing; opened
    // read-only it is left as it is and reads as empty data.
    void anOlderRegisterGetsTheTable() {
        {
            // The block closes this connection before the next one opens. drop is declared after
            // store, so the query is destroyed while its connection still exists.
            const auto store = open();
            centre(*store).save(FullData());
            QSqlQuery drop(store->database());
            QVERIFY(drop.exec(QStringLiteral("DROP TABLE centro")));
        }
        // Only SQLite can be opened read-only through open.
        if (backend_ == Backend::Sqlite) {
            const auto readOnly = open(SqlDeclarationStore::Access::ReadOnly);
            QCOMPARE(centre(*readOnly).load(), CentreData{});
            QSqlQuery probe(readOnly->database());
            // Finding no row shows that load gave empty data because the table is absent, without
            // creating it.
            QVERIFY(probe.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='centro'")));
            QVERIFY(!probe.next());
        }
        const auto reopened = open();
        QSqlQuery probe(reopened->database());
        // Runs before any save on the new connection. The query would fail without the table, so
        // opening for writing must have created it, and the count of 0 shows it empty.
        QVERIFY(probe.exec(QStringLiteral("SELECT COUNT(*) FROM centro")));
        QVERIFY(probe.next());
        QCOMPARE(probe.value(0).toInt(), 0);
        centre(*reopened).save(FullData());
        QCOMPARE(centre(*reopened).load(), FullData());
    }

    void theDataSetHasOneValuePerColumn() {
        const std::vector<QVariant> row = CentreRow(FullData());
        QCOMPARE(static_cast<qsizetype>(row.size()), CentreColumns().size());
        // Finds a value by the position of its name in CentreColumns, so the test does not depend
        // on the order of the columns. The name has to be one of that list.
        const auto value = [&](const char* column) {
            return row[static_cast<std::size_t>(CentreColumns().indexOf(QLatin1String(column)))];
        };
        QCOMPARE(value("nombre").toString(), QStringLiteral("ESCUELA INFANTIL LOS PEQUES"));
        // The kind goes into the row as the wording to print, while the date below stays a date.
        QCOMPARE(value("tipoautorizacion").toString(), QStringLiteral("Administración educativa"));
        QCOMPARE(value("ffa").toDate(), QDate(2031, 8, 31));
        // Empty items are empty texts: they print nothing.
        const std::vector<QVariant> empty = CentreRow(CentreData{});
        // This includes the date and the kind of authorisation, which must also turn into empty
        // text for a default CentreData.
        for (const QVariant& v : empty) {
            QVERIFY(v.toString().isEmpty());
        }
    }

private:
    // Set by init for each run; open reads it, so it has to be set before a test opens a store.
    Backend backend_ = Backend::Sqlite;
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestCentreData)
#include "tst_centredata.moc"
