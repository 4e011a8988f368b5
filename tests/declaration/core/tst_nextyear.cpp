// SPDX-License-Identifier: GPL-3.0-or-later
// Closing a fiscal year: who is carried over, the archive it leaves, and that a failure at any
// step leaves the register and the archive folder as they were. The register is SQLite or
// PostgreSQL; the archive is always a data folder of its own.

#include "core/faultpoint.h"
#include "declaration/core/nextyear.h"
#include "declaration/core/yeararchive.h"
#include "declaration/core/yearcheck.h"
#include "register/centredata.h"
#include "register/datamodule.h"
#include "register/recorddigest.h"
#include "register/sqlstore.h"
#include "register/storecopy.h"
#include "testserver.h"
#include "throwsmessage.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;
using namespace Qt::StringLiterals;

namespace {

// Checks the closing of a fiscal year against real stores inside a temporary application folder.
// The rows of initTestCase_data run the tests on both backends; init() opens the register in
// store_ and cleanup() takes it down again. A typical test seeds the register through recordOf,
// calls PrepareNextYear, then reads back both sides of the result: the live table, and the archive
// folder with its own database. Failures and the moves of a second seat are staged with a fault
// handler, which PrepareNextYear reaches at named points part way through its work.
enum class Backend { Sqlite, Postgres };
// Set by init() from the global data row, so that a test opening a second connection picks the
// backend store_ is on.
Backend g_backend = Backend::Sqlite;

struct Child {
    double code;
    int year;
    QString name;
    QDate born;  // null: no birth date
};

// Fills two groups of fields on purpose: names, tax number and birth date, which a carried-over
// record keeps, and the month flag and amounts from Ene1 to Subv, which it loses. The second group
// must hold real values here, or carriesOverAndArchives could not tell cleared from never set.
DeclarationRecord recordOf(const Child& child) {
    DeclarationRecord record;
    record.setNumber(FieldId::Codnin, child.code);
    record.setNumber(FieldId::Ano, child.year);
    record.setText(FieldId::nombren, child.name);
    record.setText(FieldId::nifn, u"12345678Z"_s);
    record.setText(FieldId::apell1m, u"GARCIA"_s);
    // A null date leaves fecnac unset, which is how a test asks for an undated child.
    if (child.born.isValid()) {
        record.setDate(FieldId::fecnac, DateValue::fromDate(child.born));
    }
    record.setText(FieldId::Ene1, u"S"_s);
    record.setNumber(FieldId::Ene, 250);
    record.setNumber(FieldId::Mens, 250);
    record.setNumber(FieldId::Insc, 90);
    record.setNumber(FieldId::Come, 60.5);
    record.setNumber(FieldId::Subv, 100);
    return record;
}

std::vector<DeclarationRecord> allRecords(DeclarationStore& store) {
    std::vector<DeclarationRecord> records;
    ForEachRecord(store, [&](const DeclarationRecord& record) { records.push_back(record); });
    return records;
}

// Reduces the table to one string, so a test can show with a single comparison that a refused or
// failed run left the records as they were.
QString digestOf(DeclarationStore& store) {
    RecordDigest digest;
    ForEachRecord(store, [&](const DeclarationRecord& record) { digest.add(record); });
    return digest.hex();
}

// WriteOnly truncates an earlier file. A failed QVERIFY returns from this helper alone: the test
// is marked as failed, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps an unreadable file from passing for an empty one. Two unreadable files would
// still compare equal, so check that the file exists before comparing two results of this
// function.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<sin fichero>");
}

// Hidden entries and folders count too, so a forgotten temporary file or working folder shows up.
// Sorting by name allows comparison with a literal list; a folder that does not exist gives an
// empty list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace

class TestNextYear : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Global data: a test function runs once per backend, and one with rows of its own runs them
    // all for each backend.
    void initTestCase_data() {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite") << Backend::Sqlite;
        QTest::newRow("postgresql") << Backend::Postgres;
    }
    void cleanupTestCase() { test::DropTestDatabase(); }

    void init() {
        QFETCH_GLOBAL(Backend, backend);
        g_backend = backend;
        // Stands for the application folder: it holds the models folder, the SQLite register under
        // "db", and the archives that PrepareNextYear creates.
        app_ = std::make_unique<QTemporaryDir>();
        QDir(app_->path()).mkpath(u"modelos"_s);
        // Without a PostgreSQL server the test is skipped, not failed, and store_ stays null.
        if (!test::ReadyBackend(backend == Backend::Postgres)) {
            QSKIP(test::kNoServerMessage);
        }
        if (backend == Backend::Postgres) {
            store_ = SqlDeclarationStore::openPostgres(test::TestDatabase());
        } else {
            store_ = SqlDeclarationStore::openSqlite(app_->filePath(u"db"_s));
        }
    }
    // The order matters. The handler goes first because it captures locals of the finished test by
    // reference; the store is closed before the folder that may hold its database file is deleted.
    void cleanup() {
        SetFaultHandler({});
        store_.reset();
        app_.reset();
    }

    // Who stays for 2027, at the edges of the rule, and the year check agreeing on each one.
    void fateFollowsTheYearCheck_data() {
        QTest::addColumn<QDate>("born");
        QTest::addColumn<int>("fate");
        // The fate travels as an int, so the column needs no meta type and QCOMPARE can print it.
        const auto row = [](const char* name, QDate born, NextYearFate fate) {
            QTest::newRow(name) << born << static_cast<int>(fate);
        };
        row("born in the new year's January", QDate(2027, 1, 15), NextYearFate::Stays);
        row("born on the last day of the year closed", QDate(2026, 12, 31), NextYearFate::Stays);
        row("turns three in March 2027", QDate(2024, 3, 10), NextYearFate::Stays);
        // This row and the one for 31 December 2023 fix the border. A child stays if the third
        // birthday falls in the new year or later: 2024 + 3 = 2027 stays, 2023 + 3 = 2026 leaves.
        row("turns three on 1 January 2027", QDate(2024, 1, 1), NextYearFate::Stays);
        row("born on 29 February 2024", QDate(2024, 2, 29), NextYearFate::Stays);
        row("turned three on 31 December 2026", QDate(2023, 12, 31), NextYearFate::Leaves);
        row("turned three in January 2026", QDate(2023, 1, 1), NextYearFate::Leaves);
        row("no birth date", QDate(), NextYearFate::Undated);
    }
    // The record already carries 2027 as its year, because the year check looks at a register of
    // that year. Both rules must give the same answer, or closing a year would carry over children
    // whom the check then reports.
    void fateFollowsTheYearCheck() {
        QFETCH(QDate, born);
        QFETCH(int, fate);
        const DeclarationRecord record = recordOf({1, 2027, u"ANA"_s, born});

        QCOMPARE(static_cast<int>(FateInYear(record, 2027)), fate);
        // An undated child has no age for the two rules to agree on, so only the fate is compared.
        if (born.isValid()) {
            YearCheck check(2027);
            check.add(record);
            const YearCheckResult result = check.finish();
            // Other problems the check may find in this sparse record do not matter here.
            const bool notUnderThree = std::any_of(
                result.problems.begin(), result.problems.end(),
                [](const YearProblem& p) { return p.kind == ProblemKind::NotUnderThree; });
            QCOMPARE(notUnderThree, fate == static_cast<int>(NextYearFate::Leaves));
        }
    }

    // The second row shows the optional sentences, which vanish when their counts are zero, and
    // the agreement in number: "1 alumno" but "3 registros".
    void questionGivesTheCounts_data() {
        QTest::addColumn<int>("undated");
        QTest::addColumn<int>("otherYears");
        QTest::addColumn<QString>("question");
        const QString counts =
            u"Se archivará el ejercicio 2026 (33 registros). Pasan al "
            u"ejercicio 2027 24 alumnos; se retiran 9."_s;
        const QString ask = u"\n\n¿Preparar el ejercicio 2027?"_s;
        QTest::newRow("one year") << 0 << 0 << counts + ask;
        QTest::newRow("undated and other years")
            << 1 << 3
            << counts +
                   u" Hay 1 alumno sin fecha de nacimiento válida, que pasan para que la revise. "
                   u"Los 3 registros de otros ejercicios se archivan también y se quedan como "
                   u"están."_s +
                   ask;
    }
    void questionGivesTheCounts() {
        QFETCH(int, undated);
        QFETCH(int, otherYears);
        QFETCH(QString, question);
        // The values are year, records, staying, leaving, undated and other years, in that order.
        // Staying and leaving add up to the records of the year: 24 + 9 = 33. The undated are part
        // of those staying.
        QCOMPARE(NextYearQuestion({2026, 33, 24, 9, undated, otherYears}), question);
    }

    void carriesOverAndArchives() {
        const QDate born2024(2024, 5, 1);
        // One child for each outcome: ANA stays, LUIS turned three in 2026 and leaves, EVA stays
        // as undated, and VIEJO belongs to 2025. VIEJO is old enough to leave, so his survival
        // shows that only records of the year closed are judged.
        for (const Child& child :
             {Child{1, 2026, u"ANA"_s, born2024}, Child{2, 2026, u"LUIS"_s, QDate(2023, 6, 1)},
              Child{3, 2026, u"EVA"_s, QDate()}, Child{4, 2025, u"VIEJO"_s, QDate(2021, 1, 1)}}) {
            store_->insert(recordOf(child));
        }
        // Taken before the closing, because the archive must match the table as it was and the
        // live table is about to change.
        const std::vector<DeclarationRecord> before = allRecords(*store_);
        const QString models = app_->filePath(u"modelos"_s);
        // Files are chosen by the year in their third field, not by name: "OTRO NOMBRE.CSV" holds
        // a 2026 line and is archived. TARSELL_2025.CSV holds another year, and notas.txt is no
        // presentation file although it contains "2026".
        writeFile(models + u"/TARSELL_2026.CSV"_s, "2;233;2026;1;A;\r\n");
        writeFile(models + u"/OTRO NOMBRE.CSV"_s, "2;233;2026;1;B;\r\n");
        writeFile(models + u"/TARSELL_2025.CSV"_s, "2;233;2025;1;C;\r\n");
        writeFile(models + u"/notas.txt"_s, "2026");

        CentreData centre;
        centre.name = u"ESCUELA INFANTIL EL TRÉBOL"_s;
        centre.taxId = u"B12345674"_s;
        centre.authorisationCode = u"28061234"_s;
        CentreStore(store_->database(), store_->location()).save(centre);

        // Three records of 2026, two staying, one leaving, one undated, one of another year. The
        // same figures must come back from PrepareNextYear, so that what the user was asked is
        // what was done.
        QCOMPARE(CountNextYear(*store_, 2026), (NextYearCount{2026, 3, 2, 1, 1, 1}));
        const NextYearResult result = PrepareNextYear(*store_, 2026, app_->path(), models);

        QCOMPARE(result.count, (NextYearCount{2026, 3, 2, 1, 1, 1}));
        QCOMPARE(result.archiveFolder, ArchiveFolder(app_->path(), 2026));
        const std::vector<DeclarationRecord> after = allRecords(*store_);
        QCOMPARE(after.size(), std::size_t(3));
        // With LUIS gone, positions 0, 1 and 2 are ANA, EVA and VIEJO.
        for (const DeclarationRecord& record : {after[0], after[1]}) {
            QCOMPARE(record.number(FieldId::Ano), 2027.0);
            QCOMPARE(record.text(FieldId::nifn), u"12345678Z"_s);
            QCOMPARE(record.text(FieldId::apell1m), u"GARCIA"_s);
            for (FieldId cleared : {FieldId::Ene1, FieldId::Ene, FieldId::Mens, FieldId::Insc,
                                    FieldId::Come, FieldId::Subv}) {
                // Cleared means null, not zero or an empty text.
                QVERIFY2(record.isNull(cleared), qPrintable(FieldName(cleared)));
            }
        }
        QCOMPARE(after[0].text(FieldId::nombren), u"ANA"_s);
        QCOMPARE(after[0].dateValue(FieldId::fecnac).date(), born2024);
        QCOMPARE(after[1].text(FieldId::nombren), u"EVA"_s);
        // EVA keeps code 3; the gap LUIS leaves at 2 is not closed up.
        QCOMPARE(after[1].number(FieldId::Codnin), 3.0);
        // Another year's record is left as it was.
        QCOMPARE(after[2].text(FieldId::nombren), u"VIEJO"_s);
        QCOMPARE(after[2].number(FieldId::Mens), 250.0);

        // The archive: the whole table as it was, marked, and that year's presentation files.
        const auto archived = SqlDeclarationStore::openSqlite(
            result.archiveFolder, SqlDeclarationStore::Access::ReadOnly);
        // Must come before the two lines below, which dereference the mark.
        QVERIFY(archived->archive());
        QCOMPARE(archived->archive()->year, 2026);
        // Four, not three: the mark counts the whole table, including the record of 2025.
        QCOMPARE(archived->archive()->records, qint64(4));
        // The certificates printed from it name the centre as it was.
        QCOMPARE(CentreStore(archived->database(), archived->location()).load(), centre);
        const std::vector<DeclarationRecord> kept = allRecords(*archived);
        QCOMPARE(kept.size(), before.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            DeclarationRecord original = before[i];
            DeclarationRecord copy = kept[i];
            // The store's own bookkeeping is levelled out on both sides, so only the declaration
            // data is compared.
            original.autoId = copy.autoId = 0;
            original.version = copy.version = 0;
            QVERIFY(original == copy);
        }
        // Also shows that no journal or temporary file of the copy stays behind.
        QCOMPARE(entries(result.archiveFolder),
                 (QStringList{u"OTRO NOMBRE.CSV"_s, u"TARSELL_2026.CSV"_s, u"tarsell.sqlite"_s}));
        QCOMPARE(readFile(result.archiveFolder + u"/TARSELL_2026.CSV"_s),
                 readFile(models + u"/TARSELL_2026.CSV"_s));
        // The year's folder stands alone: no working folder is left next to it.
        QCOMPARE(entries(ArchiveRoot(app_->path())), QStringList{u"2026"_s});
        const std::vector<ArchivedYear> listed = ListArchivedYears(app_->path());
        QCOMPARE(listed.size(), std::size_t(1));
        QCOMPARE(listed.front().year, 2026);
    }

    // The archive refuses every change, through the store and through its connection, and a
    // copy of its folder elsewhere is as read-only.
    void archiveRefusesChanges() {
        store_->insert(recordOf({1, 2026, u"ANA"_s, QDate(2025, 1, 1)}));
        const QString folder =
            PrepareNextYear(*store_, 2026, app_->path(), app_->filePath(u"modelos"_s))
                .archiveFolder;
        const QString copied = app_->filePath(u"copia"_s);
        QDir().mkpath(copied);
        // Only the database file is copied, so the mark that makes an archive read-only has to
        // travel inside it and cannot depend on the folder's name or place.
        QVERIFY(QFile::copy(folder + u"/tarsell.sqlite"_s, copied + u"/tarsell.sqlite"_s));

        for (const QString& where : {folder, copied}) {
            // Opened without asking for read-only access: the refusals below come from the archive
            // mark, not from the mode requested.
            const auto archived = SqlDeclarationStore::openSqlite(where);
            const QString refusal = u"es el archivo del ejercicio 2026: solo se puede consultar"_s;
            std::vector<DeclarationRecord> records = allRecords(*archived);
            QCOMPARE(records.size(), std::size_t(1));
            QVERIFY_THROWS_MESSAGE(archived->insert(recordOf({2, 2026, u"B"_s, QDate()})), refusal);
            QVERIFY_THROWS_MESSAGE(archived->update(records.front()), refusal);
            QVERIFY_THROWS_MESSAGE(archived->remove(records.front().autoId), refusal);
            QVERIFY_THROWS_MESSAGE(archived->removeAll(), refusal);
            QVERIFY_THROWS_MESSAGE(archived->beginLockedTransaction(), refusal);
            // An archive cannot itself be closed. The 2026 folder also exists already, so the
            // expected text makes sure that it is the mark that refuses.
            QVERIFY_THROWS_MESSAGE(
                PrepareNextYear(*archived, 2026, app_->path(), app_->filePath(u"modelos"_s)),
                refusal);
            // Plain SQL goes past the store's methods, so the connection itself must refuse it.
            QSqlQuery raw(archived->database());
            QVERIFY(!raw.exec(u"DELETE FROM aeat2018"_s));
            QCOMPARE(allRecords(*archived).size(), std::size_t(1));
        }
    }

    void existingArchiveIsNotOverwritten() {
        store_->insert(recordOf({1, 2026, u"ANA"_s, QDate(2025, 1, 1)}));
        const QString folder = ArchiveFolder(app_->path(), 2026);
        QDir().mkpath(folder);
        // The folder holds no database, only a user's file. Its existence alone must stop the
        // closing.
        writeFile(folder + u"/mio.txt"_s, "de la secretaria");
        const QString digest = digestOf(*store_);

        QVERIFY_THROWS_MESSAGE(
            PrepareNextYear(*store_, 2026, app_->path(), app_->filePath(u"modelos"_s)),
            u"Ya existe el archivo del ejercicio 2026 en "_s);

        QCOMPARE(digestOf(*store_), digest);
        QCOMPARE(entries(folder), QStringList{u"mio.txt"_s});
        QCOMPARE(readFile(folder + u"/mio.txt"_s), QByteArray("de la secretaria"));
    }

    // The points follow the order of the work. The last is the hardest to undo: the archive
    // already has its final place when the commit fails, and must be taken away again.
    void failureLeavesEverythingAsBefore_data() {
        QTest::addColumn<QString>("point");
        QTest::newRow("archive written, not marked") << u"nextyear-archive-error"_s;
        QTest::newRow("table changed, archive pending") << u"nextyear-changes-error"_s;
        QTest::newRow("archive in place, commit fails") << u"nextyear-commit-error"_s;
    }
    void failureLeavesEverythingAsBefore() {
        QFETCH(QString, point);
        for (int code = 1; code <= 40; ++code) {
            // Odd codes are born in 2025 and stay, even ones in 2022 and leave. That makes 20 of
            // the 40 staying, the count expected at the end.
            store_->insert(recordOf(
                {double(code), 2026, u"N%1"_s.arg(code), QDate(code % 2 ? 2025 : 2022, 3, 1)}));
        }
        writeFile(app_->filePath(u"modelos/TARSELL_2026.CSV"_s), "2;233;2026;1;\r\n");
        const QString digest = digestOf(*store_);
        // Returning true makes the step at that point fail. The name is converted with its length
        // because a string_view need not end in a null character.
        SetFaultHandler([&](std::string_view at, std::int64_t) {
            return QString::fromUtf8(at.data(), qsizetype(at.size())) == point;
        });

        QVERIFY_THROWS_MESSAGE(
            PrepareNextYear(*store_, 2026, app_->path(), app_->filePath(u"modelos"_s)),
            u"No se pudo"_s);

        // Removed before the second run, which would otherwise fail at the same point.
        SetFaultHandler({});
        QCOMPARE(digestOf(*store_), digest);
        QCOMPARE(entries(ArchiveRoot(app_->path())), QStringList());
        // And the next run does the whole work.
        QCOMPARE(PrepareNextYear(*store_, 2026, app_->path(), app_->filePath(u"modelos"_s))
                     .count.staying,
                 20);
    }

    // Another seat that read a record before the year was closed cannot write its old view
    // back: its save is refused as any save over another seat's change is.
    void otherSeatsStaleViewIsRefused() {
        store_->insert(recordOf({1, 2026, u"QUEDA"_s, QDate(2025, 1, 1)}));
        store_->insert(recordOf({2, 2026, u"SEVA"_s, QDate(2022, 1, 1)}));
        std::unique_ptr<SqlDeclarationStore> other =
            g_backend == Backend::Postgres
                ? SqlDeclarationStore::openPostgres(test::TestDatabase())
                : SqlDeclarationStore::openSqlite(app_->filePath(u"db"_s));
        // Read before the closing, so these copies carry the old state of both records.
        std::vector<DeclarationRecord> seen = allRecords(*other);

        PrepareNextYear(*store_, 2026, app_->path(), app_->filePath(u"modelos"_s));

        // Covers both ways a view goes stale: QUEDA was changed by the closing, SEVA was removed
        // by it.
        for (DeclarationRecord& record : seen) {
            record.setNumber(FieldId::Mens, 999);
            QVERIFY_THROWS_EXCEPTION(StaleRecordError, other->update(record));
        }
        const std::vector<DeclarationRecord> now = allRecords(*other);
        QCOMPARE(now.size(), std::size_t(1));
        // Still empty, as the closing left it: the 999 was not written.
        QVERIFY(now.front().isNull(FieldId::Mens));
    }

    // From the first read to the commit no other seat can change the table: a record added
    // meanwhile would be in neither the archive nor the count. The other seat waits (here a
    // tenth of a second, then gives up) and its grid follows the new year afterwards.
    void otherSeatsWaitAndThenFollow() {
        store_->insert(recordOf({1, 2026, u"QUEDA"_s, QDate(2025, 1, 1)}));
        store_->insert(recordOf({2, 2026, u"SEVA"_s, QDate(2022, 1, 1)}));
        // A whole DataModule rather than a bare store, since its dataset has to notice the new
        // year without being told.
        DataModule other(g_backend == Backend::Postgres
                             ? SqlDeclarationStore::openPostgres(test::TestDatabase())
                             : SqlDeclarationStore::openSqlite(app_->filePath(u"db"_s)));
        auto& otherStore = static_cast<SqlDeclarationStore&>(other.store());
        QSqlQuery impatient(otherStore.database());
        // The handler below runs inside PrepareNextYear, so the lock cannot be released while the
        // insert waits for it. The short limit applies to this connection only and ends the wait.
        QVERIFY(impatient.exec(g_backend == Backend::Postgres ? u"SET lock_timeout = '100ms'"_s
                                                              : u"PRAGMA busy_timeout = 100"_s));
        QCOMPARE(other.hacienda().recordCount(), 2);
        bool refused = false;
        // Used as a hook, not to cause a failure: it returns false throughout, and the insert's
        // error is caught inside so that it cannot escape into PrepareNextYear.
        SetFaultHandler([&](std::string_view at, std::int64_t) {
            if (at == "nextyear-archived") {
                try {
                    otherStore.insert(recordOf({3, 2026, u"TARDE"_s, QDate(2025, 1, 1)}));
                } catch (const TarsellError&) {
                    refused = true;
                }
            }
            return false;
        });

        PrepareNextYear(*store_, 2026, app_->path(), app_->filePath(u"modelos"_s));

        // Also proves that the point was reached; otherwise the test would pass without trying the
        // insert.
        QVERIFY(refused);
        // Nothing refreshes the other dataset here. The macro keeps events running for up to ten
        // seconds until the dataset shows QUEDA alone.
        QTRY_COMPARE_WITH_TIMEOUT(other.hacienda().recordCount(), 1, 10000);
        other.hacienda().first();
        QCOMPARE(other.hacienda().number(FieldId::Ano), 2027.0);
        // QUEDA and SEVA; the late record is not in the archive.
        QCOMPARE(ReadArchiveFolder(ArchiveFolder(app_->path(), 2026))->records, qint64(2));
    }

private:
    // Declared before store_, so that on destruction the store closes before its folder is
    // deleted.
    std::unique_ptr<QTemporaryDir> app_;
    std::unique_ptr<SqlDeclarationStore> store_;
};

QTEST_GUILESS_MAIN(TestNextYear)
#include "tst_nextyear.moc"
