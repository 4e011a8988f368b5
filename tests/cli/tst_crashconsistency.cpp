// SPDX-License-Identifier: GPL-3.0-or-later
// Crash consistency of tarsell-cli without timing: the fault-test build of the tool ends its
// process at a named point (as a kill there would), then the test looks at what is left: the
// database must be sound and hold all or none of the change, and no half file may remain.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "toolrun.h"

using namespace Qt::StringLiterals;

namespace {

// It differs from 0 and from the 1 of an ordinary failure, so a test can tell that the run really
// stopped at the fault point. Without that check, a run that never reached the point could pass
// for a survived crash.
constexpr int kFaultExitCode = 86;  // what the tool's fault points exit with

using Run = tarsell::test::ToolRun;

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file and
// an empty one look different in a failed comparison.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing file>");
}

// One data folder and the runs made on it. State passes from run to run only through the files
// there, as each run is a new process, and the folder is deleted with the object.
class Installation {
public:
    Installation() { QDir(dir_.path()).mkdir(u"modelos"_s); }

    QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    Run run(const QStringList& args, const QString& fault = {}) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no fault named the variable is not added, and the same build runs through to its
        // normal end.
        if (!fault.isEmpty()) {
            environment.insert(u"TARSELL_FAULT"_s, fault);
        }
        process.setProcessEnvironment(environment);
        return tarsell::test::RunTool(process, QStringLiteral(TARSELL_CLI_FAULTS),
                                      QStringList{u"--carpeta"_s, dir_.path()} + args);
    }

    // Every call rewrites the same entrada.csv from the start, so a second import brings only its
    // own rows and not those of the one before.
    Run import(const QByteArray& csv, const QString& fault = {}) const {
        const QString file = filePath(u"entrada.csv"_s);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(csv);
        }
        out.close();
        return run({u"importar"_s, file}, fault);
    }

    // The database as another program sees it: integrity and the records' codes.
    QString integrity() const { return value(u"PRAGMA integrity_check"_s).toString(); }
    // If the database cannot be opened or the query fails, value() returns an invalid QVariant,
    // which reads here as 0 and in integrity() as empty text. Neither equals what the tests
    // expect.
    int recordCount() const { return value(u"SELECT COUNT(*) FROM aeat2018"_s).toInt(); }

    QStringList modelFiles() const {
        // Hidden files count too, so a temporary file left under a dotted name would show up in
        // the list.
        return QDir(filePath(u"modelos"_s)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private:
    QVariant value(const QString& statement) const {
        QVariant result;
        {
            // The inner block makes the query and the connection object go away before
            // removeDatabase; Qt warns that the connection is still in use if either one is alive.
            // Removing it also frees the name "check" for the next call.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
            db.setDatabaseName(filePath(u"db/tarsell.sqlite"_s));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(statement) && query.next()) {
                    result = query.value(0);
                }
            }
        }
        QSqlDatabase::removeDatabase(u"check"_s);
        return result;
    }

    QTemporaryDir dir_;
};

// Codes run from first to first + count - 1: rows(100, 500) gives 100 to 599, which does not
// overlap the 1 to 5 of rows(1, 5). The first record of rows(1, 5) is "1,NOMBRE1,12.5".
QByteArray rows(int first, int count) {
    QByteArray csv = "Codnin,nombren,Mens\r\n";
    for (int code = first; code < first + count; ++code) {
        csv += QByteArray::number(code) + ",NOMBRE" + QByteArray::number(code) + ",12.5\r\n";
    }
    return csv;
}

}  // namespace

class TestCrashConsistency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importKilledHoldsNoneOfIt_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("after the first row") << u"import-after-rows:1"_s;
        // The import has 500 rows, so a stop after row 300 falls in the middle, with many rows
        // already handled and many still to come.
        QTest::newRow("after 300 rows") << u"import-after-rows:300"_s;
        QTest::newRow("before the commit") << u"import-before-commit"_s;
    }
    void importKilledHoldsNoneOfIt() {
        QFETCH(QString, fault);
        Installation app;
        QCOMPARE(app.import(rows(1, 5)).exitCode, 0);

        const Run killed = app.import(rows(100, 500), fault);

        QCOMPARE(killed.exitCode, kFaultExitCode);
        QCOMPARE(killed.out, QByteArray());
        QCOMPARE(app.integrity(), u"ok"_s);
        // Five is the count from the first import. A count between 5 and 505 would mean that part
        // of the killed import had been kept.
        QCOMPARE(app.recordCount(), 5);
        // The next run finds the database as it was and takes the whole import.
        QCOMPARE(app.import(rows(100, 500)).exitCode, 0);
        QCOMPARE(app.recordCount(), 505);
    }

    void presentationFileKilledBeforeRenameLeavesNoHalfFile() {
        Installation app;
        QCOMPARE(app.import(rows(1, 3)).exitCode, 0);
        const QStringList generate = {u"modelo233"_s, u"--ejercicio"_s, u"2024"_s};
        QCOMPARE(app.run(generate).exitCode, 0);
        const QString path = app.filePath(u"modelos/TARSELL_2024.CSV"_s);
        const QByteArray earlier = readBytes(path);
        // Two more records make the next presentation file differ from the earlier one. Without
        // them, a replaced file could have the same bytes and the comparison below would prove
        // nothing.
        QCOMPARE(app.import(rows(10, 2)).exitCode, 0);

        const Run killed = app.run(generate, u"presentation-before-rename"_s);

        QCOMPARE(killed.exitCode, kFaultExitCode);
        QCOMPARE(killed.out, QByteArray());
        QCOMPARE(readBytes(path), earlier);  // the old file, whole
        QCOMPARE(app.integrity(), u"ok"_s);

        const Run next = app.run(generate);
        QCOMPARE(next.exitCode, 0);
        // The file has one line for each record: 3 from the first import and 2 from the second.
        QCOMPARE(readBytes(path).count("\r\n"), 5);
        // The list is taken after the repeated run, so it also shows that nothing from the killed
        // run is still lying beside the finished file.
        QCOMPARE(app.modelFiles(), QStringList{u"TARSELL_2024.CSV"_s});
    }

    // A run of nuevo-ejercicio killed while its archive is still pending, or once the archive
    // is in place but before the table's commit: the table is as it was, no half archive is
    // visible, and the next run finishes the work (taking the archive in place as its own).
    void nextYearKilledLeavesNoHalfArchive_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("archived");
        QTest::newRow("archive pending") << u"nextyear-archived"_s << false;
        QTest::newRow("before the commit") << u"nextyear-before-commit"_s << true;
        QTest::newRow("reading the archive back") << u"walk-row:3"_s << false;
    }
    void nextYearKilledLeavesNoHalfArchive() {
        QFETCH(QString, fault);
        QFETCH(bool, archived);
        Installation app;
        QByteArray csv = "Codnin,Ano,fecnac\r\n";
        for (int code = 1; code <= 6; ++code) {
            csv += QByteArray::number(code) +
                   (code % 2 ? ",2026,01/02/2025\r\n" : ",2026,01/02/2021\r\n");
        }
        QCOMPARE(app.import(csv).exitCode, 0);
        const QStringList order{u"nuevo-ejercicio"_s, u"--desde"_s, u"2026"_s};

        const Run killed = app.run(order, fault);

        QCOMPARE(killed.exitCode, kFaultExitCode);
        QCOMPARE(app.integrity(), u"ok"_s);
        QCOMPARE(app.recordCount(), 6);
        const QDir archive(app.filePath(u"archivo"_s));
        QCOMPARE(archive.exists(u"2026"_s), archived);
        const Run again = app.run(order);
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.endsWith("Pasan al ejercicio 2027 3 alumnos; se retiran 3.\n"),
                 again.out.constData());
        QCOMPARE(app.recordCount(), 3);
        QCOMPARE(archive.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"2026"_s});
    }

    void failedSyncIsNotReportedAsGenerated() {
        Installation app;
        QCOMPARE(app.import(rows(1, 3)).exitCode, 0);

        const Run run =
            app.run({u"modelo233"_s, u"--ejercicio"_s, u"2024"_s}, u"presentation-sync-error"_s);

        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tarsell-cli: Error de entrada y salida 5 al escribir el fichero %1.\n"_s.arg(
                     QDir::toNativeSeparators(app.filePath(u"modelos/TARSELL_2024.CSV"_s))));
        QCOMPARE(app.modelFiles(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crashconsistency.moc"
