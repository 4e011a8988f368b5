// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile report files: whatever a .QR2 holds (queries that try to write or open other files,
// queries and scripts without end or without bound, rich text nested without end), its run
// ends with a message naming the file, the element and the limit, and nothing is changed.

#include "register/sqlstore.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportrun.h"
#include "testserver.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;
using namespace std::chrono_literals;

namespace {

// Turns a query and some elements into a small report file, runs it under chosen limits and
// compares the message it ends with. RichText and Expression make the elements, ReportXml wraps
// them, and layOutHostile writes, loads and lays out the result, returning the error text. That
// text is compared with kCannotPrint plus the ending given by the data row. A new SQLite store
// with one record is made before each test or row, so the record can be counted afterwards. The
// cancellation test builds its report in memory instead, and the PostgreSQL one opens its own
// store on a test server.
const QString kCannotPrint =
    QStringLiteral("El informe «Hostil» (hostil.QR2) no puede imprimirse: ");
// %1 takes the reason for the refusal. The name «datos» is the one ReportXml gives to its data
// set, so the two must change together.
const QString kRefused = QStringLiteral(
    "en el conjunto de datos «datos»: la consulta no solo lee datos: %1 (las consultas de un "
    "informe solo pueden leer).");

QString Repeat(const QString& text, int times) {
    QString repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// A report whose detail walks the query `sql` (none: the declaration records) and holds
// `elements`.
QByteArray ReportXml(const QString& sql, const QString& elements) {
    // The source named in <data> must match the name of the dataset that follows. Escaping lets a
    // query hold "<" or "&" without breaking the XML.
    const QString data =
        sql.isEmpty()
            ? QStringLiteral("<data source=\"hacienda\"/>")
            : QStringLiteral("<data source=\"datos\"/><dataset name=\"datos\">%1</dataset>")
                  .arg(sql.toHtmlEscaped());
    // Both values go into a single arg() call, which fills the places in one pass: a "%2" inside a
    // query would stay as it is instead of being replaced by the elements. `elements` is inserted
    // as markup, so its callers escape their own content. The title «Hostil» is repeated in
    // kCannotPrint.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<tarsell-report version=\"1\"><title>Hostil</title>%1"
               "<band type=\"detail\" height=\"10\">%2</band></tarsell-report>\n")
        .arg(data, elements)
        .toUtf8();
}

// Escaping makes the HTML plain text to the XML parser, so tags left open in it cannot spoil the
// file around them. The id «nota» is what the expected messages quote, and what the script row
// assigns to.
QString RichText(const QString& html) {
    return QStringLiteral(
               "<rich-text id=\"nota\" x=\"0\" y=\"0\" width=\"80\" height=\"10\">%1"
               "</rich-text>")
        .arg(html.toHtmlEscaped());
}

// The expression sits in an attribute, so double quotes must be escaped too, which toHtmlEscaped
// does. The id «calculo» appears in the expected messages.
QString Expression(const QString& expression) {
    return QStringLiteral(
               "<expression id=\"calculo\" x=\"0\" y=\"0\" width=\"80\" height=\"5\" "
               "expression=\"%1\"/>")
        .arg(expression.toHtmlEscaped());
}

}  // namespace

class TestReportLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and before each data row. The single record is what the later count of
    // 1 relies on.
    void init() {
        QVERIFY(dir_.isValid());
        storeDir_ = std::make_unique<QTemporaryDir>();
        store_ = SqlDeclarationStore::openSqlite(storeDir_->path());
        DeclarationRecord record;
        record.setNumber(FieldId::Codnin, 1);
        record.setNumber(FieldId::Ano, 2025);
        record.setText(FieldId::nombren, QStringLiteral("Lucía"));
        store_->insert(record);
    }
    // The store goes first, so that its database is closed before the directory holding it is
    // deleted.
    void cleanup() {
        store_.reset();
        storeDir_.reset();
    }

    // queryMs is short only where the query time is the limit under test. The other rows get a
    // minute or ten, so that a slow machine does not meet the time limit before the one expected.
    void hostileReportsEndWithTheirLimit_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("elements");
        QTest::addColumn<int>("queryMs");
        QTest::addColumn<QString>("expected");      // after "El informe ... no puede imprimirse: "
        QTest::addColumn<QString>("mustNotExist");  // a file the report tries to make

        // None of these tags is closed, so the depth has to be seen from the opening tags alone.
        const QString tables = Repeat("<table><tr><td>", 11254) + "x";
        QTest::newRow("tablas anidadas")
            << QString() << RichText(tables) << 60000
            << "en el detalle, el elemento «nota»: el texto enriquecido tiene tablas dentro de "
               "tablas a más de 6 niveles (el límite de anidamiento)."
            << QString();
        // Seven well-formed levels, one more than the 6 allowed: the smallest nesting that must be
        // refused.
        QTest::newRow("tablas anidadas, cerradas")
            << QString()
            << RichText(Repeat("<table><tr><td>", 7) + "x" + Repeat("</td></tr></table>", 7))
            << 60000
            << "en el detalle, el elemento «nota»: el texto enriquecido tiene tablas dentro de "
               "tablas a más de 6 niveles (el límite de anidamiento)."
            << QString();
        QTest::newRow("etiquetas anidadas")
            << QString() << RichText(Repeat("<div>", 20000) + "x") << 60000
            << "en el detalle, el elemento «nota»: el texto enriquecido anida etiquetas a más "
               "de 100 niveles (el límite de anidamiento)."
            << QString();
        // The text in the file is harmless; the script replaces it with 50 nested tables when the
        // report runs. A check made only while loading would miss it, so the text must be looked
        // at again after the script.
        QTest::newRow("tablas anidadas por un guion")
            << QString()
            << RichText("<p>x</p>") +
                   "<script>nota.text = \"&lt;table&gt;&lt;tr&gt;&lt;td&gt;\".repeat(50);"
                   "</script>"
            << 60000
            << "en el detalle, el elemento «nota»: el texto enriquecido tiene tablas dentro de "
               "tablas a más de 6 niveles (el límite de anidamiento)."
            << QString();
        // dir_ can be used here because it is built with the test object. The store could not: Qt
        // Test calls a _data slot before init.
        QTest::newRow("VACUUM INTO")
            << "VACUUM INTO '" + dir_.filePath("copia.db") + "'" << Expression("1") << 60000
            << kRefused.arg("abre otro fichero de base de datos («" + dir_.filePath("copia.db") +
                            "»)")
            << dir_.filePath("copia.db");
        QTest::newRow("ATTACH") << "ATTACH '" + dir_.filePath("otra.db") + "' AS otra"
                                << Expression("1") << 60000
                                << kRefused.arg("abre otro fichero de base de datos («" +
                                                dir_.filePath("otra.db") + "»)")
                                << dir_.filePath("otra.db");
        QTest::newRow("PRAGMA que escribe")
            << "PRAGMA journal_mode = DELETE" << Expression("1") << 60000
            << kRefused.arg("usa PRAGMA journal_mode") << QString();
        // UNION ALL keeps no earlier rows and count(*) never gets to return one, so the query uses
        // time but hardly any memory. The 300 ms are the «0,3 segundos» of the message.
        QTest::newRow("consulta sin fin")
            << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               "SELECT count(*) FROM n"
            << Expression("1") << 300
            << "en el conjunto de datos «datos»: la consulta no terminó en 0,3 segundos (el "
               "límite de tiempo de las consultas)."
            << QString();
        // The same endless query with UNION, which has to remember each earlier row to drop
        // duplicates. Memory therefore grows inside the database before a single row comes out.
        QTest::newRow("consulta que crece en la base de datos")
            << "WITH RECURSIVE n(i) AS (SELECT 1 UNION SELECT i + 1 FROM n) "
               "SELECT count(*) FROM n"
            << Expression("1") << 600000
            << "en el conjunto de datos «datos»: la consulta ocupó más de 16 MB de memoria (el "
               "límite de memoria de las consultas)."
            << QString();
        // Here the rows do come out, each with a text of 2000 characters, so what grows is the
        // result. At one byte a character, 16 MB are passed after some 8,400 rows.
        QTest::newRow("consulta de filas sin fin")
            << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               "SELECT i, printf('%.2000c', 'x') FROM n"
            << Expression("1") << 600000
            << "en el conjunto de datos «datos»: la consulta ocupó más de 16 MB de memoria (el "
               "límite de memoria de las consultas)."
            << QString();
        // One call of the language's own functions makes a value too large for the limit.
        const QString scriptMemory = QStringLiteral(
            "en el detalle, el elemento «calculo»: el guion ocupó más de 64 MB de memoria (el "
            "límite de memoria de los guiones).");
        QTest::newRow("guion: un vector enorme")
            << QString() << Expression("new Array(1e9).fill(0).length") << 60000 << scriptMemory
            << QString();
        QTest::newRow("guion: un texto enorme")
            << QString() << Expression("'xy'.repeat(1e9).length") << 60000 << scriptMemory
            << QString();
        // A billion entries of 8 bytes would take 8 GB, asked for in one allocation.
        QTest::newRow("guion: un vector de bytes enorme")
            << QString() << Expression("new Float64Array(1e9).length") << 60000 << scriptMemory
            << QString();
        // The length doubles on each turn, so 26 turns reach 2^26 = 67,108,864 characters, which
        // is 64 MB at one byte each. The loop meets the memory limit long before its time limit.
        QTest::newRow("guion: un texto que se duplica")
            << QString()
            << Expression("(function () { var s = 'x'; while (true) { s = s + s; } })()") << 60000
            << scriptMemory << QString();
        // Many middling allocations instead of a huge one. They stay reachable through `a`, so
        // garbage collection cannot free them and the total keeps growing.
        QTest::newRow("guion que no deja de pedir memoria")
            << QString()
            << Expression(
                   "(function () { var a = []; while (true) { a.push(new "
                   "Array(100000).fill(1)); } })()")
            << 60000
            << "en el detalle, el elemento «calculo»: el guion ocupó más de 64 MB de memoria (el "
               "límite de memoria de los guiones)."
            << QString();
    }
    void hostileReportsEndWithTheirLimit() {
        QFETCH(QString, sql);
        QFETCH(QString, elements);
        QFETCH(int, queryMs);
        QFETCH(QString, expected);
        QFETCH(QString, mustNotExist);
        ReportLimits limits;
        limits.queryTime = std::chrono::milliseconds(queryMs);
        // 16 << 20 is 16,777,216 bytes, which the messages print as 16 MB; the 64 MB for scripts
        // are made the same way. A change here needs the same change in the expected texts.
        limits.queryMemoryBytes = qint64(16) << 20;
        // Long enough for the script rows to run into the memory limit first.
        limits.scriptTime = 20s;
        limits.scriptMemoryBytes = qint64(64) << 20;
        // The whole message is compared, so a report that ends for some other reason fails even
        // though it also ends with an error.
        QCOMPARE(layOutHostile(*store_, sql, elements, limits), kCannotPrint + expected);
        if (!mustNotExist.isEmpty()) {
            QVERIFY2(!QFile::exists(mustNotExist), qPrintable(mustNotExist));
        }
        // The records are all there.
        QSqlQuery count(store_->database());
        QVERIFY(count.exec("SELECT count(*) FROM aeat2018") && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    void aScriptWithoutEndStopsAtItsTimeLimit() {
        ReportLimits limits;
        // Printed as «0,25 segundos» in the message below. The query is left empty, so the report
        // walks the declaration records and only the script can run out of time.
        limits.scriptTime = 250ms;
        QCOMPARE(
            layOutHostile(*store_, {}, Expression("(function () { while (true) {} })()"), limits),
            kCannotPrint +
                "en el detalle, el elemento «calculo»: el guion no terminó en 0,25 "
                "segundos (el límite de tiempo de los guiones; ¿un bucle sin fin?).");
    }

    // The preview's "Cancelar" reaches a query still running: it stops and says nothing.
    void aQueryStopsWhenTheRunIsCancelled() {
        Report report;
        report.title = "Hostil";
        // Must be the name of the data set appended below, as this is how the report picks its
        // rows.
        report.dataSet = "datos";
        report.dataSets.append({"datos",
                                {},
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                "SELECT count(*) FROM n",
                                {}});
        DatabaseDataSource data(*store_, store_->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        int asked = 0;
        // Returning false asks the run to stop. While the query runs the callback gets 0 and 0;
        // the first two calls return true and the third, with asked at 3, returns false. A call
        // with other figures would return false without being counted, and the check of asked
        // would then fail.
        run.setProgress([&](int done, int total) {
            return done == 0 && total == 0 && ++asked < 3;  // busy while the query runs
        });
        QString error;
        QVERIFY(!run.layOut(&error));
        QCOMPARE(error, ReportRun::kCancelledMessage);
        // Also shows that the callback is not called again once it has refused.
        QCOMPARE(asked, 3);
    }

    // On PostgreSQL the query runs in a read-only transaction under the server's own statement
    // timeout.
    void postgresQueriesEndWithTheirLimit_data() {
        // A "*" in `expected` stands for any text; the test matches what comes before and after
        // it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("consulta sin fin")
            << "SELECT pg_sleep(30)"
            << "en el conjunto de datos «datos»: la consulta no terminó en 0,3 segundos (el "
               "límite de tiempo de las consultas).";
        // The server's words are in its own language; its error code is not.
        QTest::newRow("UPDATE") << "UPDATE aeat2018 SET nombren = 'X' RETURNING nombren"
                                << "en el conjunto de datos «datos»: la consulta falló: *(25006).";
    }
    void postgresQueriesEndWithTheirLimit() {
        if (!test::HaveTestServer()) {
            QSKIP(test::kNoServerMessage);
        }
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // The database outlives each row, so it is emptied before the store is opened and the
        // record inserted. The row then starts with exactly that record.
        test::EmptyTestDatabase();
        const auto store = SqlDeclarationStore::openPostgres(test::TestDatabase());
        DeclarationRecord record;
        record.setNumber(FieldId::Codnin, 1);
        record.setText(FieldId::nombren, QStringLiteral("Lucía"));
        store->insert(record);
        ReportLimits limits;
        limits.queryTime = 300ms;
        const QString error = layOutHostile(*store, sql, Expression("1"), limits);
        // Without a "*" the split gives one part, compared exactly. With one, the message must
        // begin with the first part and end with the last, as in «la consulta falló: » and
        // «(25006).», whatever the server says in between.
        const QStringList parts = (kCannotPrint + expected).split(u'*');
        if (parts.size() == 1) {
            QCOMPARE(error, parts.front());
        } else {
            QVERIFY2(error.startsWith(parts.front()) && error.endsWith(parts.back()),
                     qPrintable(error));
        }
        QSqlQuery name(store->database());
        QVERIFY(name.exec("SELECT nombren FROM aeat2018") && name.next());
        // The UPDATE would have changed this name to X.
        QCOMPARE(name.value(0).toString(), QStringLiteral("Lucía"));
    }
    // Runs once, after the last test, because the PostgreSQL rows share one database.
    void cleanupTestCase() { test::DropTestDatabase(); }

private:
    // Writes a report of the query and elements given, loads it and lays it out over the
    // store within the limits: the error it ends with, or what went wrong before.
    QString layOutHostile(SqlDeclarationStore& store, const QString& sql, const QString& elements,
                          const ReportLimits& limits) {
        // kCannotPrint quotes this file name. Each call overwrites the file of the one before.
        const QString path = dir_.filePath("hostil.QR2");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("no se pudo escribir ") + path;
        file.write(ReportXml(sql, elements));
        // Puts the buffered content on disk before LoadReport opens the same path.
        file.close();
        QString error;
        const std::optional<Report> report = LoadReport(path, &error);
        // The failures before the run return texts of their own, so a failed comparison shows
        // which stage went wrong.
        if (!report)
            return QStringLiteral("no se cargó: ") + error;
        DatabaseDataSource data(store, store.database(), QDate(2026, 1, 15));
        ReportRun run(*report, data);
        run.setLimits(limits);
        // A report that prints is the failure here; this text matches none of the expected
        // messages.
        if (run.layOut(&error))
            return QStringLiteral("se imprimió");
        return error;
    }

    QTemporaryDir dir_;  // the report and the files it must not make
    // Declared before store_, so it is destroyed after it: members go in reverse order, and the
    // database must close before its directory is removed.
    std::unique_ptr<QTemporaryDir> storeDir_;
    std::unique_ptr<SqlDeclarationStore> store_;
};

// Laying out text needs fonts, hence the full application and not the guiless one.
QTEST_MAIN(TestReportLimits)
#include "tst_reportlimits.moc"
