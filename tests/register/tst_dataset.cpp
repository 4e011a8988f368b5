// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "core/faultpoint.h"
#include "register/datamodule.h"
#include "register/recordwalk.h"
#include "register/sqlstore.h"
#include "testserver.h"
#include "throwsmessage.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <numeric>

using namespace tarsell;

namespace {

// Every test runs three times: on SQLite reading and inserting through SQLite's own handle, on
// SQLite through Qt SQL, and on PostgreSQL (when the test run has a server).
enum class Backend { SqliteHandle, SqliteQtSql, Postgres };
// init sets it before each test. openStore reads it, so a second store opened inside a test goes
// to the same backend as the module's.
Backend g_backend = Backend::SqliteHandle;

// Another connection to the database of the folder (or of the server), as a second seat.
std::unique_ptr<SqlDeclarationStore> openStore(const QString& folder) {
    // The folder plays no part here: every call connects to the same test database, so two stores
    // still share their data.
    if (g_backend == Backend::Postgres) {
        return SqlDeclarationStore::openPostgres(test::TestDatabase());
    }
    auto store = SqlDeclarationStore::openSqlite(folder);
    // Set right after opening, before the caller reads or inserts anything, so the store works in
    // one way for the whole test.
    store->setDirectAccess(g_backend == Backend::SqliteHandle);
    return store;
}

// The module takes over the store; tests reach it afterwards through module_->store().
std::unique_ptr<DataModule> openModule(const QString& folder) {
    return std::make_unique<DataModule>(openStore(folder));
}

// Adds a record the way a user does: append opens the Insert state, in which fields can be set,
// and post stores the record and leaves it current. Without a childName the name field stays null.
void addRecord(DeclarationDataset& data, double codnin, const QString& childName = {}) {
    data.append();
    data.setNumber(FieldId::Codnin, codnin);
    if (!childName.isEmpty()) {
        data.setText(FieldId::nombren, childName);
    }
    data.post();
}

// Reads the codes by moving the dataset itself, so the cursor ends at eof and the caller's
// position is lost. A test that goes on working with a certain record has to move to it again.
QList<double> codes(DeclarationDataset& data) {
    QList<double> result;
    for (data.first(); !data.eof(); data.next()) {
        result << data.number(FieldId::Codnin);
    }
    return result;
}

}  // namespace

// init gives each test a module of its own over a new folder, and cleanup takes both down. Tests
// either work through the module's dataset, module_->hacienda(), or write through
// module_->store(), which the dataset does not notice, and then open or refresh a dataset to see
// the result.
class TestDataset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite handle") << Backend::SqliteHandle;
        QTest::newRow("qt sql") << Backend::SqliteQtSql;
        QTest::newRow("postgresql") << Backend::Postgres;
    }

    void cleanupTestCase() { test::DropTestDatabase(); }

    void init() {
        QFETCH_GLOBAL(Backend, backend);
        g_backend = backend;
        // g_backend is already set at this point, but no store is opened until the backend is
        // known to be ready.
        if (!test::ReadyBackend(backend == Backend::Postgres)) {
            QSKIP(test::kNoServerMessage);
        }
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        module_ = openModule(dir_->path());
        // A fixed day keeps the expected ages independent of the date of the run: the tests that
        // use this dataset count up to 1 June 2024.
        module_->hacienda().setTodayProvider([] { return QDate(2024, 6, 1); });
    }
    void cleanup() {
        // The module goes first because it holds the database open, and Windows does not remove a
        // folder with an open file in it.
        module_.reset();
        dir_.reset();
    }

    void newDatabaseIsCreatedEmpty() {
        if (g_backend != Backend::Postgres) {
            QVERIFY(QFile::exists(dir_->filePath(SqlDeclarationStore::sqliteFileName())));
        }
        DeclarationDataset& data = module_->hacienda();
        QCOMPARE(data.recordCount(), 0);
        // An empty dataset is at both ends at once.
        QVERIFY(data.eof());
        QVERIFY(data.bof());
        QCOMPARE(dm1(), module_.get());
    }

    void rowsFollowAscendingCodnin() {
        DeclarationDataset& data = module_->hacienda();
        // Added out of order, so that 3, 12, 57 can only come from sorting. The order is numeric:
        // as texts, 12 would come before 3.
        addRecord(data, 57);
        addRecord(data, 3);
        addRecord(data, 12);
        QCOMPARE(codes(data), (QList<double>{3, 12, 57}));
        // The last record in the default order holds the highest code.
        data.last();
        QCOMPARE(data.number(FieldId::Codnin), 57.0);
        // eof already holds after last(), although the last record is current and can be read.
        QVERIFY(data.eof());
    }

    void postedRecordBecomesCurrentWithItsCounter() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 10);
        // The code is lower than the one already there, so the new record takes row 0 and the
        // cursor must follow it there instead of staying at the end.
        addRecord(data, 5, QStringLiteral("ANA"));
        QCOMPARE(data.text(FieldId::nombren), QStringLiteral("ANA"));
        QCOMPARE(data.recNo(), 0);
        // The test never sets the counter: it is given when the record is stored, and the dataset
        // has it right after post.
        QVERIFY(data.number(FieldId::Auto) > 0);
        QCOMPARE(data.state(), DatasetState::Browse);
        QVERIFY(!data.isModified());
    }

    void duplicateCodninIsRefusedAndTheEditKept() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 1);
        data.append();
        data.setNumber(FieldId::Codnin, 1);
        data.setText(FieldId::nombren, QStringLiteral("LUIS"));
        QVERIFY_THROWS_MESSAGE(data.post(), QStringLiteral("mismo código"));
        // The refused post leaves the Insert state and the typed values in place, so changing the
        // code is enough to post again.
        QCOMPARE(data.state(), DatasetState::Insert);
        QCOMPARE(data.text(FieldId::nombren), QStringLiteral("LUIS"));
        data.setNumber(FieldId::Codnin, 2);
        data.post();
        // Two codes and no more: the refused attempt stored nothing.
        QCOMPARE(codes(data), (QList<double>{1, 2}));
    }

    void postingInBrowseStateFails() {
        DeclarationDataset& data = module_->hacienda();
        QVERIFY_THROWS_MESSAGE(data.post(), QStringLiteral("Dataset not in edit or insert mode"));
        addRecord(data, 1);
        // addRecord ended with a post, which returned the dataset to Browse, so setting a field is
        // refused as well.
        QVERIFY_THROWS_MESSAGE(data.setText(FieldId::nombren, QStringLiteral("X")),
                               QStringLiteral("Dataset not in edit or insert mode"));
    }

    void readOnlyFieldsCannotBeSet_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("counter") << "Auto";
        QTest::newRow("total") << "total";
        QTest::newRow("age") << "edad";
        QTest::newRow("full name") << "ncompleton";
    }
    void readOnlyFieldsCannotBeSet() {
        QFETCH(QString, field);
        DeclarationDataset& data = module_->hacienda();
        // Puts the dataset in the Insert state first. In Browse, setText would fail with the
        // message about the mode and the check of the field would not be reached.
        data.append();
        QVERIFY_THROWS_MESSAGE(
            data.setText(DeclarationDataset::fieldByName(field), QStringLiteral("1")),
            QStringLiteral("cannot be modified"));
    }

    void emptyValuesReadAsTheirDefaults() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 1);
        QCOMPARE(data.number(FieldId::Subv), 0.0);
        // The value reads as 0 but the field is still null: only isNull tells an amount never
        // given from a real 0.
        QVERIFY(data.isNull(FieldId::Subv));
        // A null date reads as 30 December 1899, day zero of the OLE Automation date count, while
        // its text is empty.
        QCOMPARE(data.date(FieldId::fecnac), QDate(1899, 12, 30));
        QCOMPARE(data.text(FieldId::fecnac), QString());
        QCOMPARE(data.text(FieldId::nombren), QString());
        QCOMPARE(data.text(FieldId::Subv), QString());
        // The age is counted from that day zero: 2024 - 1899 = 125, less one because 30 December
        // has not yet come on 1 June, so 124.
        QCOMPARE(data.number(FieldId::edad), 124.0);
        // The spaces between the parts of the name stay even when the parts are empty, so the
        // result is two spaces and not an empty text.
        QCOMPARE(data.text(FieldId::ncompleton), QStringLiteral("  "));
    }

    void fieldsAreFoundByNameIgnoringCase() {
        // A field's name can differ from its FieldId: a C++ identifier cannot begin with a digit,
        // so 1APELLP is apell1p.
        QCOMPARE(DeclarationDataset::fieldByName(u"1APELLP"), FieldId::apell1p);
        QCOMPARE(DeclarationDataset::fieldByName(u"codnin"), FieldId::Codnin);
        QVERIFY_THROWS_MESSAGE(DeclarationDataset::fieldByName(u"nombremn"),
                               QStringLiteral("Field 'nombremn' not found"));
    }

    void derivedFieldsFollowEachChange() {
        DeclarationDataset& data = module_->hacienda();
        QSignalSpy changed(&module_->dshacienda(), &DataSource::fieldChanged);
        data.append();
        data.setNumber(FieldId::Insc, 100);
        // Derived fields are worked out on each set, without waiting for post.
        QCOMPARE(data.number(FieldId::isatisfecho), 100.0);
        data.setText(FieldId::Mens, QStringLiteral("250.5"));
        data.setNumber(FieldId::Come, 60.25);
        // 100 + 250.5 + 60.25 = 410.75.
        QCOMPARE(data.number(FieldId::isatisfecho), 410.75);
        data.setNumber(FieldId::Subv, 500);
        // Subv takes no part in this sum, so 500 leaves it as it was.
        QCOMPARE(data.number(FieldId::isatisfecho), 410.75);
        data.setNumber(FieldId::Ene, 10.005);
        // The total is rounded to two decimals: 10.005 gives 10.01.
        QCOMPARE(data.number(FieldId::total), 10.01);
        data.setText(FieldId::fecnac, QStringLiteral("02/06/2021"));
        // Born on 2 June 2021, the child turns 3 on the day after the fixed 1 June 2024, so the
        // age is still 2.
        QCOMPARE(data.number(FieldId::edad), 2.0);
        // One signal for each of the six sets so far; neither append nor the derived fields add
        // any. The code is set after this line because it would add to the count.
        QCOMPARE(changed.count(), 6);
        QVERIFY(data.isModified());
        data.setNumber(FieldId::Codnin, 1);
        data.post();
        QCOMPARE(data.number(FieldId::isatisfecho), 410.75);
        QCOMPARE(data.text(FieldId::fecnac), QStringLiteral("02/06/2021"));
    }

    void textLongerThanItsFieldIsRefused() {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        // Twelve characters are the most this field takes. The text with thirteen is refused
        // whole, not cut, and the earlier value stays.
        data.setText(FieldId::Nifm, QStringLiteral("123456789012"));
        QVERIFY_THROWS_MESSAGE(data.setText(FieldId::Nifm, QStringLiteral("1234567890123")),
                               QStringLiteral("como máximo 12"));
        QCOMPARE(data.text(FieldId::Nifm), QStringLiteral("123456789012"));
    }

    void badNumbersAndDatesAreRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters in amount") << "Insc"
                                           << "12a";
        QTest::newRow("infinite amount") << "Insc"
                                         << "inf";
        // Well formed, but February 2024 ends on the 29th.
        QTest::newRow("impossible date") << "fecnac"
                                         << "31/02/2024";
        // Dates are typed as day/month/year; another order is refused and not guessed at.
        QTest::newRow("date in other order") << "fecnac"
                                             << "2024-03-05";
    }
    void badNumbersAndDatesAreRefused() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        DeclarationDataset& data = module_->hacienda();
        data.append();
        // «no es» is the part that the messages for numbers and for dates have in common.
        QVERIFY_THROWS_MESSAGE(data.setText(DeclarationDataset::fieldByName(field), text),
                               QStringLiteral("no es"));
        // The refused text must leave the field null, not 0 or a date.
        QVERIFY(data.isNull(DeclarationDataset::fieldByName(field)));
    }

    void decimalCommaIsAcceptedInTheUserLocale() {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        DeclarationDataset& data = module_->hacienda();
        data.append();
        data.setText(FieldId::Mens, QStringLiteral("250,5"));
        const double value = data.number(FieldId::Mens);
        const QString text = data.text(FieldId::Mens);
        // The default locale is shared by the whole program, so it is put back before the checks:
        // a failed QCOMPARE returns at once and would leave the Spanish locale to the tests that
        // follow.
        QLocale::setDefault(previous);
        QCOMPARE(value, 250.5);
        // Amounts are shown with two decimals and the comma of the locale, so the typed "250,5"
        // reads back as "250,50".
        QCOMPARE(text, QStringLiteral("250,50"));
    }

    void cancelOfAppendReturnsToThePreviousRecord() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 1);
        addRecord(data, 2);
        data.first();
        data.append();
        data.setNumber(FieldId::Codnin, 3);
        data.cancel();
        QCOMPARE(data.state(), DatasetState::Browse);
        QCOMPARE(data.recordCount(), 2);
        // Back on code 1, where first() had put the cursor before append, and not on code 2, the
        // last one added.
        QCOMPARE(data.number(FieldId::Codnin), 1.0);
    }

    void movingPostsAModifiedEdit() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 1);
        addRecord(data, 2);
        data.first();
        data.edit();
        data.setText(FieldId::nombren, QStringLiteral("EVA"));
        // There is no call to post: next() itself stores the changed record before it moves. The
        // state is then Browse, and going back to the first record shows the new name.
        data.next();
        QCOMPARE(data.state(), DatasetState::Browse);
        data.first();
        QCOMPARE(data.text(FieldId::nombren), QStringLiteral("EVA"));
    }

    void deleteKeepsTheCursorInPlace() {
        DeclarationDataset& data = module_->hacienda();
        for (int code = 1; code <= 3; ++code) {
            addRecord(data, code);
        }
        // Rows count from 0, so this is the record with code 2.
        data.moveTo(1);
        data.deleteRecord();
        QCOMPARE(codes(data), (QList<double>{1, 3}));
        // codes() left the cursor at the end of its walk, so the position is set again before
        // deleting.
        data.last();
        data.deleteRecord();
        // With the last record gone, the cursor falls back to the one before it. Deleting that one
        // too leaves the dataset empty and at eof.
        QCOMPARE(data.number(FieldId::Codnin), 1.0);
        data.deleteRecord();
        QVERIFY(data.isEmpty());
        QVERIFY(data.eof());
    }

    void readsAcrossManyPages() {
        // More rows than the dataset keeps in memory at once, so pages are dropped and read again.
        DeclarationStore& store = module_->store();
        constexpr int kRows = 5000;
        {
            // The rows go straight to the store in one transaction, and the dataset, opened
            // earlier by init, learns of them only through refresh().
            StoreTransaction transaction(store);
            // Inserted from the highest code down, so the order of insertion is the reverse of the
            // order by code and the two cannot be confused.
            for (int i = kRows; i >= 1; --i) {
                DeclarationRecord record;
                record.setNumber(FieldId::Codnin, i);
                record.setNumber(FieldId::Mens, i / 100.0);
                store.insert(record);
            }
            transaction.commit();
        }
        DeclarationDataset& data = module_->hacienda();
        data.refresh();
        QCOMPARE(data.recordCount(), kRows);
        int expected = 0;
        for (data.first(); !data.eof(); data.next()) {
            ++expected;
            // Both sides divide the same integer by 100.0, so the doubles can be compared exactly,
            // provided the store keeps the value unchanged.
            if (data.number(FieldId::Codnin) != expected ||
                data.number(FieldId::Mens) != expected / 100.0) {
                QFAIL(qPrintable(QStringLiteral("row %1 read wrongly").arg(expected)));
            }
        }
        QCOMPARE(expected, kRows);
        // Goes back to the first row once the walk has reached the other end.
        QCOMPARE(data.recordAt(0).number(FieldId::Codnin), 1.0);
    }

    // Opening reads the first page at once and the rest of the order on the side; whatever the
    // size of the table, the rows are all there, in the default order, the first one current,
    // also when the side read fails after the first page.
    void openingGivesTheWholeOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("lastRowFirst");
        QTest::addColumn<bool>("sideReadFails");
        // Sizes at 64 and 256 and next to them, besides an empty table and a single row, so that a
        // row lost or repeated at one of these limits shows.
        for (int rows : {0, 1, 64, 65, 255, 256, 257, 700}) {
            QTest::addRow("%d rows", rows) << rows << false << false;
        }
        QTest::addRow("700 rows, last one asked first") << 700 << true << false;
        QTest::addRow("700 rows, side read fails") << 700 << false << true;
    }
    void openingGivesTheWholeOrder() {
        QFETCH(int, rows);
        QFETCH(bool, lastRowFirst);
        QFETCH(bool, sideReadFails);
        DeclarationStore& store = module_->store();
        {
            StoreTransaction transaction(store);
            // Inserted from the highest number down. With 700 rows, those numbered 7, 107 and so
            // on up to 607 get no code; 607 is the first of them to be added, so it heads the
            // order.
            for (int i = rows; i >= 1; --i) {
                DeclarationRecord record;
                if (i % 100 != 7) {  // a few without a code, which come first
                    record.setNumber(FieldId::Codnin, i);
                }
                record.setNumber(FieldId::Mens, i);
                // A single month amount equal to Mens makes the derived total equal to Mens too,
                // which the loop at the end relies on.
                record.setNumber(MonthAmountFields().front(), i);
                store.insert(record);
            }
            transaction.commit();
        }
        // The expected order and records come from the store directly, so the dataset is checked
        // against something it did not produce. fetch gives the records in the order of the ids
        // passed to it.
        const std::vector<std::int64_t> expected = store.loadOrder();
        QCOMPARE(int(expected.size()), rows);
        std::vector<DeclarationRecord> stored;
        store.fetch(expected, stored);

        // Makes only the point called order-rest-error fail, and only in the row that asks for it.
        // It has to be in place before open, which starts the side read.
        SetFaultHandler([sideReadFails](std::string_view point, std::int64_t) {
            return sideReadFails && point == "order-rest-error";
        });
        // The handler is shared by the whole program. The guard clears it also when a failed check
        // leaves the test early, or the following tests would run with it.
        const auto restore = qScopeGuard([] { SetFaultHandler({}); });
        DeclarationDataset data;
        data.open(store);
        // Asks for the farthest row before anything else has been read from the dataset, so the
        // answer cannot rest on an earlier call having completed the order.
        if (lastRowFirst) {
            QCOMPARE(data.recordAt(rows - 1).autoId, expected.back());
        }
        if (rows > 0) {
            QCOMPARE(data.current().autoId, expected.front());
        }
        QCOMPARE(data.recordCount(), rows);
        // Every row number from 0 to rows - 1, so recordIds gives the ids of the whole order in
        // one call. With no rows both lists are empty and still equal.
        std::vector<int> all(static_cast<std::size_t>(rows));
        std::iota(all.begin(), all.end(), 0);
        QVERIFY(data.recordIds(all) == expected);
        for (int row = 0; row < rows; ++row) {
            const DeclarationRecord& record = data.recordAt(row);
            if (record.autoId != expected[std::size_t(row)] ||
                record.number(FieldId::Mens) != stored[std::size_t(row)].number(FieldId::Mens) ||
                record.derived.total != record.number(FieldId::Mens)) {
                QFAIL(qPrintable(QStringLiteral("row %1 read wrongly").arg(row)));
            }
        }
        if (rows > 0) {
            data.last();
            QCOMPARE(data.recNo(), rows - 1);
        }
    }

    // The order is read on the store's own connection while it has a transaction open: a
    // reader of its own would not see the records written in it.
    void openingInsideATransactionSeesItsRecords() {
        DeclarationStore& store = module_->store();
        // Never committed: the records are rolled back when the test ends, after data, which is
        // declared later and so destroyed earlier.
        StoreTransaction transaction(store);
        for (int i = 1; i <= 300; ++i) {
            DeclarationRecord record;
            record.setNumber(FieldId::Codnin, i);
            store.insert(record);
        }
        DeclarationDataset data;
        data.open(store);
        QCOMPARE(data.recordCount(), 300);
        QCOMPARE(data.recordAt(299).number(FieldId::Codnin), 300.0);
    }

    // Writing, on this connection or another seat's, while the rest of the order is still to
    // be read on the side: the write goes through, and the dataset shows the table as it was
    // when it was opened until it is refreshed.
    void writingWhileTheOrderIsReadOnTheSide_data() {
        QTest::addColumn<bool>("otherSeat");
        QTest::newRow("this connection") << false;
        QTest::newRow("another seat") << true;
    }
    void writingWhileTheOrderIsReadOnTheSide() {
        QFETCH(bool, otherSeat);
        DeclarationStore& store = module_->store();
        {
            StoreTransaction transaction(store);
            for (int i = 1; i <= 700; ++i) {
                DeclarationRecord record;
                record.setNumber(FieldId::Codnin, i);
                store.insert(record);
            }
            transaction.commit();
        }
        // The order at the time of opening, kept to compare with what the dataset shows after the
        // write.
        const std::vector<std::int64_t> before = store.loadOrder();
        DeclarationDataset data;
        data.open(store);
        QCOMPARE(data.current().number(FieldId::Codnin), 1.0);

        std::unique_ptr<SqlDeclarationStore> other;
        // The assignment inside the expression keeps the second store alive in other until the
        // test ends; writer is only a reference to it or to the module's store.
        DeclarationStore& writer = otherSeat ? *(other = openStore(dir_->path())) : store;
        DeclarationRecord added;
        // The highest code goes to the end of the order, so after the refresh it is found at row
        // 700.
        added.setNumber(FieldId::Codnin, 701);
        writer.insert(added);

        QCOMPARE(data.recordCount(), 700);
        std::vector<int> all(700);
        std::iota(all.begin(), all.end(), 0);
        QVERIFY(data.recordIds(all) == before);
        // The store gives the new record at once, while the dataset was still showing 700: the
        // difference lies in the dataset and not in a write that failed.
        QCOMPARE(store.loadOrder().size(), std::size_t(701));
        data.refresh();
        QCOMPARE(data.recordCount(), 701);
        QCOMPARE(data.recordAt(700).number(FieldId::Codnin), 701.0);
    }

    // Ages count up to the day the dataset is told, also for the first page read on opening.
    void agesFollowTheDayToldAfterOpening() {
        DeclarationStore& store = module_->store();
        for (int i = 1; i <= 300; ++i) {
            DeclarationRecord record;
            record.setNumber(FieldId::Codnin, i);
            // Born on 1 June, the same day of the year as the days given below: the birthday
            // itself counts, so the age is 4 in 2024 and 5 in 2025.
            record.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2020, 6, 1)));
            store.insert(record);
        }
        DeclarationDataset data;
        data.open(store);
        // Told after open, so the ages of records already read have to follow the new day.
        data.setTodayProvider([] { return QDate(2024, 6, 1); });
        QCOMPARE(data.recordAt(0).derived.edad, 4);
        data.setTodayProvider([] { return QDate(2025, 6, 1); });
        QCOMPARE(data.recordAt(0).derived.edad, 5);
        // The last row was not asked for before; it must give the same age as the row read under
        // the earlier day.
        QCOMPARE(data.recordAt(299).derived.edad, 5);
    }

    // A walk over the whole table gives it in the dataset's order: records without a code
    // first (in the order they were added), then by code; every stored value as it was saved.
    void walkGivesTheWholeTableInTheDefaultOrder() {
        DeclarationStore& store = module_->store();
        // Without a code the field is not set at all, so it stays null; a 0 would be a code like
        // any other.
        const auto add = [&](std::optional<double> code, const QString& name) {
            DeclarationRecord record;
            if (code) {
                record.setNumber(FieldId::Codnin, *code);
            }
            record.setText(FieldId::nombren, name);
            record.setNumber(FieldId::Mens, 1234.56);
            record.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2022, 2, 28)));
            store.insert(record);
        };
        add(3, QStringLiteral("TRES"));
        add(std::nullopt, QStringLiteral("SIN CÓDIGO A"));
        add(1, QStringLiteral("ÚNO"));
        add(std::nullopt, QStringLiteral("SIN CÓDIGO B"));

        // The walk takes the day as an argument, as it has no provider to ask; the derived ages
        // count up to it.
        RecordWalk walk(store, QDate(2024, 6, 1));
        QCOMPARE(walk.size(), std::size_t(4));
        QStringList names;
        // next() returns null after the last record, which ends the loop.
        while (const DeclarationRecord* record = walk.next()) {
            names << record->text(FieldId::nombren);
            QCOMPARE(record->number(FieldId::Mens), 1234.56);
            QCOMPARE(record->dateValue(FieldId::fecnac).date(), QDate(2022, 2, 28));
            QCOMPARE(record->derived.edad, 2);
            QVERIFY(record->autoId != 0);
        }
        // Added as 3, none, 1, none: the two without a code come first, A before B, and then 1 and
        // 3.
        QCOMPARE(names, (QStringList{QStringLiteral("SIN CÓDIGO A"), QStringLiteral("SIN CÓDIGO B"),
                                     QStringLiteral("ÚNO"), QStringLiteral("TRES")}));
    }

    void refreshSeesAnotherProgramsChanges() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 5);
        auto other = openStore(dir_->path());
        DeclarationRecord record;
        record.setNumber(FieldId::Codnin, 1);
        // Written over another connection, so the module's dataset is not told and still shows one
        // record.
        other->insert(record);

        // Created after addRecord, so it counts only the signals of the refresh, which must give
        // exactly one reset.
        QSignalSpy reset(&module_->dshacienda(), &DataSource::rowsReset);
        module_->FlushAndRefresh();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(codes(data), (QList<double>{1, 5}));
    }

    void editOfARecordDeletedElsewhereKeepsTheEdit() {
        DeclarationDataset& data = module_->hacienda();
        addRecord(data, 7);
        data.edit();
        data.setText(FieldId::nombren, QStringLiteral("ROSA"));
        auto other = openStore(dir_->path());
        // Deletes the record while it is being edited here. The edit notices only at post, which
        // has no stored record left to update.
        other->removeAll();
        QVERIFY_THROWS_MESSAGE(data.post(), QStringLiteral("Otro puesto ha borrado este registro"));
        // The edit stays open with its text, so what the user typed is not lost with the deleted
        // record.
        QCOMPARE(data.state(), DatasetState::Edit);
        QCOMPARE(data.text(FieldId::nombren), QStringLiteral("ROSA"));
    }

    void badTextNamesTheFieldAsTheUserSeesIt() {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        // The message uses the field's caption, «Diciembre (importe)», and not its name Dic.
        QVERIFY_THROWS_MESSAGE(data.setText(FieldId::Dic, QStringLiteral("mucho")),
                               QStringLiteral("«mucho» no es un valor numérico válido para el "
                                              "campo «Diciembre (importe)»."));
        QVERIFY_THROWS_MESSAGE(data.setText(FieldId::fecnac, QStringLiteral("ayer")),
                               QStringLiteral("para el campo «Fecha de nacimiento»"));
        data.cancel();
    }

    // Whatever fills the edit buffer, posting a value the register cannot hold is refused
    // with the record and the field named, and the edit stays open.
    void postRefusesWhatTheRegisterCannotHold() {
        DeclarationDataset& data = module_->hacienda();
        data.append();
        data.setNumber(FieldId::Codnin, 9);
        // setNumber takes the value without complaint; the limits of the register are checked by
        // post.
        data.setNumber(FieldId::Mens, 1e17);
        QVERIFY_THROWS_MESSAGE(
            data.post(),
            QStringLiteral("El registro con código 9 no se puede guardar: "
                           "«1e+17» no vale como «Asistencia horario general (Mensualidad)»"));
        QCOMPARE(data.state(), DatasetState::Insert);
        // The record still being inserted is not counted, so 0 shows that nothing was stored.
        QCOMPARE(data.recordCount(), 0);
        data.cancel();
    }

    void transactionRollsBackUnlessCommitted() {
        DeclarationStore& store = module_->store();
        {
            // The block ends without a commit, so the destructor of the transaction undoes the
            // insert before the order is read.
            StoreTransaction transaction(store);
            DeclarationRecord record;
            record.setNumber(FieldId::Codnin, 1);
            store.insert(record);
        }
        QCOMPARE(store.loadOrder().size(), std::size_t(0));
    }

    void tableWithMissingFieldIsReported() {
        if (g_backend == Backend::Postgres) {
            QSKIP("solo SQLite: la base de PostgreSQL no es un fichero");
        }
        // A folder of its own, as init has already created a complete database in dir_ and holds
        // it open.
        QTemporaryDir other;
        {
            // The block destroys db and query before removeDatabase, which would otherwise find
            // the connection still in use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damaged"));
            db.setDatabaseName(other.filePath(SqlDeclarationStore::sqliteFileName()));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The table has the right name but a single column, so opening must look at its
            // columns and name one that is missing.
            QVERIFY(
                query.exec(QStringLiteral("CREATE TABLE aeat2018 (\"Codnin\" DOUBLE PRECISION)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
        QVERIFY_THROWS_MESSAGE(openModule(other.path()),
                               QStringLiteral("le falta el campo «Fecha»"));
    }

    void fileThatIsNotADatabaseIsReported() {
        if (g_backend == Backend::Postgres) {
            QSKIP("solo SQLite: la base de PostgreSQL no es un fichero");
        }
        QTemporaryDir other;
        QFile file(other.filePath(SqlDeclarationStore::sqliteFileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file would not do, because SQLite takes one as a new database; these bytes lack
        // the header that SQLite looks for.
        file.write(QByteArray(4096, 'x'));
        // Closing writes out what is buffered, so SQLite finds the whole content on disk.
        file.close();
        QVERIFY_THROWS_MESSAGE(openModule(other.path()), QStringLiteral("no es una base de datos"));
    }

private:
    // Declared before module_, so it is destroyed after it, in the same order as in cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<DataModule> module_;
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
