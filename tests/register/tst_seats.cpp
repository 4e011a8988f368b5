// SPDX-License-Identifier: GPL-3.0-or-later
// Two seats on one register: each seat is a connection of its own to the same database (one
// SQLite file, or one PostgreSQL database), as two machines of a school are.

#include "core/error.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testserver.h"
#include "throwsmessage.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Every test runs once against SQLite and once against PostgreSQL, through the two global data
// rows. For each run init() opens two seats on one database, stores ANA under code 1 through the
// first and makes the second read it. A typical test then starts work on both datasets, posts or
// deletes through one, and checks what the other is told: the message thrown, the state and typing
// its dataset keeps, and the stored rows. g_backend carries the current row to the seats'
// constructor and to the tests that need PostgreSQL.
enum class Backend { Sqlite, Postgres };
Backend g_backend = Backend::Sqlite;

// One seat: its own connection and its own dataset over it.
struct Seat {
    // The folder matters to SQLite alone: two seats given the same folder meet in the same file.
    // With PostgreSQL it is ignored and both connect to the database named by TestDatabase().
    explicit Seat(const QString& folder)
        : module(g_backend == Backend::Postgres
                     ? SqlDeclarationStore::openPostgres(test::TestDatabase())
                     : SqlDeclarationStore::openSqlite(folder)) {}
    DeclarationDataset& data() { return module.hacienda(); }
    DataModule module;
};

// The code goes in through setNumber(), so it counts as typed: if another record already had it,
// post() would refuse the record instead of moving it to a free code.
void addRecord(DeclarationDataset& data, double codnin, const QString& childName) {
    data.append();
    data.setNumber(FieldId::Codnin, codnin);
    data.setText(FieldId::nombren, childName);
    data.post();
}

// Reads through the store and not through a dataset, so the result is what the database holds now,
// whatever a seat still shows. An empty table gives an empty list.
QStringList storedNames(DeclarationStore& store) {
    const std::vector<std::int64_t> ids = store.loadOrder();
    std::vector<DeclarationRecord> records;
    store.fetch(ids, records);
    QStringList names;
    for (const DeclarationRecord& record : records) {
        names << QStringLiteral("%1 %2")
                     .arg(record.number(FieldId::Codnin))
                     .arg(record.text(FieldId::nombren));
    }
    return names;
}

}  // namespace

class TestSeats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite") << Backend::Sqlite;
        QTest::newRow("postgresql") << Backend::Postgres;
    }
    void cleanupTestCase() { test::DropTestDatabase(); }

    void init() {
        QFETCH_GLOBAL(Backend, backend);
        g_backend = backend;
        if (!test::ReadyBackend(backend == Backend::Postgres)) {
            QSKIP(test::kNoServerMessage);
        }
        dir_ = std::make_unique<QTemporaryDir>();
        first_ = std::make_unique<Seat>(dir_->path());
        second_ = std::make_unique<Seat>(dir_->path());
        addRecord(first_->data(), 1, QStringLiteral("ANA"));
        second_->data().refresh();
        // Both seats show the record, as their grids do.
        QCOMPARE(first_->data().text(FieldId::nombren), QStringLiteral("ANA"));
        QCOMPARE(second_->data().text(FieldId::nombren), QStringLiteral("ANA"));
    }
    // The seats go before the folder, so the connections to the SQLite file are closed by the time
    // the temporary folder is deleted.
    void cleanup() {
        second_.reset();
        first_.reset();
        dir_.reset();
    }

    // Both edits start from the stored ANA. The first post turns it into ANABEL, so the second
    // finds a record that differs from its reading and throws; the database keeps ANABEL and the
    // second dataset keeps ANA MARIA.
    void concurrentEditIsRefusedAndTheTypingKept() {
        first_->data().edit();
        first_->data().setText(FieldId::nombren, QStringLiteral("ANABEL"));
        second_->data().edit();
        second_->data().setText(FieldId::nombren, QStringLiteral("ANA MARIA"));
        first_->data().post();
        QCOMPARE(first_->data().text(FieldId::nombren), QStringLiteral("ANABEL"));

        QVERIFY_THROWS_MESSAGE(second_->data().post(),
                               QStringLiteral("Otro puesto ha modificado este registro"));
        QCOMPARE(second_->data().state(), DatasetState::Edit);
        QCOMPARE(second_->data().text(FieldId::nombren), QStringLiteral("ANA MARIA"));
        QCOMPARE(storedNames(first_->module.store()), QStringList{QStringLiteral("1 ANABEL")});

        // Having seen the conflict, the user saves again and the second version stands.
        second_->data().post();
        QCOMPARE(storedNames(first_->module.store()), QStringList{QStringLiteral("1 ANA MARIA")});
        // And the first seat, still holding its own old reading, is stopped in turn.
        first_->data().edit();
        first_->data().setText(FieldId::nombren, QStringLiteral("OTRA"));
        QVERIFY_THROWS_MESSAGE(first_->data().post(),
                               QStringLiteral("Otro puesto ha modificado este registro"));
    }

    // A record that is gone gets its own message, apart from the one for a changed record, and the
    // typing is kept in the same way.
    void editOfARecordDeletedByAnotherSeat() {
        second_->data().edit();
        second_->data().setText(FieldId::nombren, QStringLiteral("ROSA"));
        first_->data().deleteRecord();
        QVERIFY_THROWS_MESSAGE(second_->data().post(),
                               QStringLiteral("Otro puesto ha borrado este registro"));
        QCOMPARE(second_->data().state(), DatasetState::Edit);
        QCOMPARE(second_->data().text(FieldId::nombren), QStringLiteral("ROSA"));
    }

    // A delete is checked against the seat's reading too: the second still has ANA while the
    // database has ANABEL, so the record stays. The refusal also brings the new reading into the
    // dataset, which is why the second attempt goes through.
    void deleteOfARecordChangedByAnotherSeatIsRefused() {
        first_->data().edit();
        first_->data().setText(FieldId::nombren, QStringLiteral("ANABEL"));
        first_->data().post();
        QVERIFY_THROWS_MESSAGE(second_->data().deleteRecord(), QStringLiteral("no se ha borrado"));
        QCOMPARE(storedNames(first_->module.store()), QStringList{QStringLiteral("1 ANABEL")});
        // What the other seat left is now shown, and deleting it again is what the user means.
        QCOMPARE(second_->data().text(FieldId::nombren), QStringLiteral("ANABEL"));
        second_->data().deleteRecord();
        QVERIFY(storedNames(first_->module.store()).isEmpty());
    }

    // The record the second seat wants gone is gone already, so nothing is thrown and its dataset
    // just ends up empty.
    void deleteOfARecordAlreadyDeletedElsewhereSucceeds() {
        first_->data().deleteRecord();
        second_->data().deleteRecord();
        QVERIFY(second_->data().isEmpty());
    }

    void concurrentAppendTakesTheNextFreeCode() {
        // Both seats number their new record from the same last code.
        for (Seat* seat : {first_.get(), second_.get()}) {
            seat->data().last();
            const double code = seat->data().number(FieldId::Codnin) + 1;
            seat->data().append();
            // assignCode() marks the code as chosen by the program, which allows post() to move
            // it; setNumber() would make the clash an error.
            seat->data().assignCode(code);
        }
        first_->data().setText(FieldId::nombren, QStringLiteral("LUIS"));
        second_->data().setText(FieldId::nombren, QStringLiteral("EVA"));
        QSignalSpy firstReassigned(&first_->data(), &DeclarationDataset::codeReassigned);
        QSignalSpy secondReassigned(&second_->data(), &DeclarationDataset::codeReassigned);
        first_->data().post();
        second_->data().post();

        QCOMPARE(firstReassigned.count(), 0);
        QCOMPARE(secondReassigned.count(), 1);
        // The signal carries the code given up and then the one taken: 2 went to LUIS, so EVA gets
        // 3.
        QCOMPARE(secondReassigned.at(0).at(0).toDouble(), 2.0);
        QCOMPARE(secondReassigned.at(0).at(1).toDouble(), 3.0);
        QCOMPARE(second_->data().number(FieldId::Codnin), 3.0);
        QCOMPARE(storedNames(first_->module.store()),
                 (QStringList{QStringLiteral("1 ANA"), QStringLiteral("2 LUIS"),
                              QStringLiteral("3 EVA")}));
    }

    void typedCodeTakenByAnotherSeatIsRefused() {
        // A code the user typed is theirs to change; only program-chosen codes move.
        first_->data().append();
        first_->data().setNumber(FieldId::Codnin, 5);
        second_->data().append();
        second_->data().setNumber(FieldId::Codnin, 5);
        first_->data().post();
        QVERIFY_THROWS_MESSAGE(second_->data().post(), QStringLiteral("mismo código"));
        QCOMPARE(second_->data().state(), DatasetState::Insert);
    }

    // The second seat edits LUIS while the first empties the table inside a transaction. Its post
    // then meets a missing record, and a mass removal has to be reported just like a single
    // deletion.
    void emptyingDuringAnotherSeatsEdit() {
        addRecord(first_->data(), 2, QStringLiteral("LUIS"));
        second_->data().refresh();
        second_->data().last();
        second_->data().edit();
        second_->data().setText(FieldId::nombren, QStringLiteral("LUISA"));
        {
            StoreTransaction transaction(first_->module.store());
            first_->module.store().removeAll();
            // Until the commit the other seat sees every record.
            QCOMPARE(second_->module.store().loadOrder().size(), std::size_t(2));
            transaction.commit();
        }
        QCOMPARE(second_->module.store().loadOrder().size(), std::size_t(0));
        QVERIFY_THROWS_MESSAGE(second_->data().post(),
                               QStringLiteral("Otro puesto ha borrado este registro"));
        QCOMPARE(second_->data().text(FieldId::nombren), QStringLiteral("LUISA"));
    }

    void changesReachTheOtherSeatWithoutRefreshing() {
        QSignalSpy reset(&second_->data(), &DeclarationDataset::rowsReset);
        addRecord(first_->data(), 2, QStringLiteral("LUIS"));
        // The macro runs the event loop while it waits, up to 10 seconds, and the second seat
        // re-reads from there; a plain comparison would give it no chance to.
        QTRY_COMPARE_WITH_TIMEOUT(second_->data().recordCount(), 2, 10000);
        QVERIFY(reset.count() >= 1);
        if (g_backend != Backend::Postgres) {
            return;  // the rest waits for PostgreSQL's notice itself
        }

        // While the seat edits, the re-read waits until the edit ends.
        second_->data().first();
        second_->data().edit();
        auto& secondStore = dynamic_cast<SqlDeclarationStore&>(second_->module.store());
        // Watching the driver's own signal proves that the notice has arrived. Without it, the
        // count of 2 checked next could simply mean that the deletion was not known yet.
        QSignalSpy notified(secondStore.database().driver(), &QSqlDriver::notification);
        first_->data().last();
        first_->data().deleteRecord();
        QTRY_VERIFY_WITH_TIMEOUT(notified.count() >= 1, 10000);
        QCOMPARE(second_->data().recordCount(), 2);
        QCOMPARE(second_->data().state(), DatasetState::Edit);
        // Ending the edit runs the re-read that was held back, so the count drops to 1 within
        // cancel(), with no waiting.
        second_->data().cancel();
        QCOMPARE(second_->data().recordCount(), 1);
    }

    // A broken connection must cost the user no typing: the first post after it fails with a
    // message and leaves ROSA in an open edit, and the next post reconnects and stores it.
    void lostConnectionKeepsTheEditAndReconnects() {
        if (g_backend != Backend::Postgres) {
            QSKIP("solo PostgreSQL: un fichero local no pierde la conexión");
        }
        second_->data().edit();
        second_->data().setText(FieldId::nombren, QStringLiteral("ROSA"));
        // The server ends every connection of the seats to this database.
        QCOMPARE(test::RunOnServer(test::TestDatabase(),
                                   {QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                                   "pg_stat_activity WHERE datname = "
                                                   "current_database() AND pid <> "
                                                   "pg_backend_pid()")}),
                 QString());

        QVERIFY_THROWS_MESSAGE(second_->data().post(),
                               QStringLiteral("se ha perdido la conexión con el servidor"));
        QCOMPARE(second_->data().state(), DatasetState::Edit);
        QCOMPARE(second_->data().text(FieldId::nombren), QStringLiteral("ROSA"));

        // The next action connects again.
        second_->data().post();
        // Read through the second seat, which has just reconnected; the first seat's connection
        // was ended by the same command.
        QCOMPARE(storedNames(second_->module.store()), QStringList{QStringLiteral("1 ROSA")});
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Seat> first_;
    std::unique_ptr<Seat> second_;
};

QTEST_GUILESS_MAIN(TestSeats)
#include "tst_seats.moc"
