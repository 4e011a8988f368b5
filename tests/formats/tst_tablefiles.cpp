// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader on files written by other programs, every writer read back by our readers (and
// the dBase one by dbfread when it is installed), and the Spanish messages of bad files.

#include "core/error.h"
#include "formats/dbasefile.h"
#include "formats/isolatedreader.h"
#include "formats/paradoxfile.h"
#include "formats/tablefile.h"
#include "formats/textfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace tarsell;

namespace {

// TARSELL_TEST_DATA has to be a string literal given by the build, because it is joined to the
// next literal at compile time. dataFile("ninos.csv") gives
// <TARSELL_TEST_DATA>/tablefiles/ninos.csv.
QString dataFile(const QString& name) {
    return QStringLiteral(TARSELL_TEST_DATA "/tablefiles/") + name;
}

// One table read whole into memory. The same index serves names, columns and the cells of a row;
// readAll fills all three from one reader, which keeps them in step.
struct Table {
    QStringList names;
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;

    // Returns -1 for a name that is not there, after a warning that lists the names that are. The
    // match is exact, case included, and the first of two equal names wins.
    int column(const QString& name) const {
        const int index = static_cast<int>(names.indexOf(name));
        if (index < 0)
            qWarning() << "no column" << name << "in" << names;
        return index;
    }
    QVariant at(std::size_t row, const QString& name) const {
        const int c = column(name);
        return c < 0 || row >= rows.size() ? QVariant(QStringLiteral("<none>"))
                                           : rows[row][static_cast<std::size_t>(c)];
    }
};

// Reads the table the reader stands on, from its next row to the last. The try wraps the whole
// body, so an error from columns() or readRow() is printed before it goes on to the caller; QtTest
// by itself would not show the message of a TarsellError.
Table readAll(TableReader& reader) try {
    Table table;
    table.columns = reader.columns();
    for (const TableColumn& column : table.columns)
        table.names << column.name;
    // One row object is handed to every readRow call, and push_back stores a copy of it, so
    // filling it again does not touch the rows already kept.
    TableRow row;
    while (reader.readRow(row))
        table.rows.push_back(row);
    return table;
} catch (const TarsellError& error) {
    qWarning("%s", qPrintable(error.message()));
    throw;
}

// Opens, optionally selects a table, and reads it all. The reader lives only inside this call, so
// tests that need tables(), codePage() or version() open their own and call readAll on it.
Table readFile(const QString& format, const QString& path, const QString& table = {}) {
    try {
        const auto reader = OpenTableReader(format, path);
        // With no table name the reader stays on the table it opened with.
        if (!table.isEmpty())
            reader->selectTable(table);
        return readAll(*reader);
    } catch (const TarsellError& error) {
        qWarning("%s", qPrintable(error.message()));  // names the failure in the test's output
        throw;
    }
}

// Turns a thrown TarsellError into its message, so a test can compare the text. If nothing is
// thrown the result is "<no error>", which makes the comparison fail with a readable value.
// Exceptions of other types are not caught here.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TarsellError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// A file that cannot be opened gives "<missing>", which tells it apart from an empty one in a
// failed comparison.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file is closed when this returns, so the bytes can be read by the code under test. QVERIFY
// returns from this helper alone: a failed open is recorded, but the calling test carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A small table with every kind of value the writers take, accents and characters that need
// escaping or quoting.
std::vector<TableColumn> sampleColumns() {
    // The two number columns differ in their last value: with 0 the first Codnin is written as 1,
    // with 2 the first Mens, 1234.5, is written as 1.234,50. The order of the columns is the order
    // of the cells in sampleRows().
    return {{QStringLiteral("Codnin"), CellType::Number, 10, 0},
            {QStringLiteral("nombren"), CellType::Text, 25, 0},
            {QStringLiteral("Mens"), CellType::Number, 15, 2},
            {QStringLiteral("fecnac"), CellType::Date, 0, 0},
            {QStringLiteral("Pagado"), CellType::Boolean, 0, 0}};
}

// Across the rows each column except Codnin is empty once: the date in the second row, and the
// text, the amount and the Boolean in the third. 29 February 2024 checks a leap day. Several tests
// spell out these values as bytes, HTML or dbfread output, so a change here has to be made there
// too.
std::vector<TableRow> sampleRows() {
    return {{1.0, QStringLiteral(u"Lucía <\"O'Neil\"> & Cía"), 1234.5, QDate(2023, 3, 5), true},
            {2.0, QStringLiteral(u"Íker Núñez"), 0.25, QVariant(), false},
            {3.0, QVariant(), QVariant(), QDate(2024, 2, 29), QVariant()}};
}

// Writes the sample rows in any writable format. The title is optional; the text and HTML tests
// pass one and look for it in the output.
void writeSample(const QString& format, const QString& path, const QString& title = {}) {
    try {
        const auto writer = CreateTableWriter(format, path, sampleColumns(), title);
        for (const TableRow& row : sampleRows())
            writer->writeRow(row);
        // The file at the path is put in place by finish(); a writer destroyed before it leaves
        // the earlier file as it was, which unfinishedWriterKeepsEarlierFile checks.
        writer->finish();
    } catch (const TarsellError& error) {
        qWarning("%s", qPrintable(error.message()));
        throw;
    }
}

}  // namespace

class TestTableFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsListSaysWhatCanBeDone();

    void textReaderDetectsSeparatorAndEncoding_data();
    void textReaderDetectsSeparatorAndEncoding();
    void textReaderDetectsTheDecimalSeparator_data();
    void textReaderDetectsTheDecimalSeparator();
    void textReaderReadsTheSchoolFile();
    void textWriterWritesTabsCrLfWindows1252AndTitle();
    void textWriterRefusesCharactersWindows1252Lacks();

    void xmlReaderTakesElementsAndAttributes();
    void xmlReaderReadsExcel2003Spreadsheets();
    void xmlWriterReadsBack();

    void htmlWriterEscapes();
    void sqlScriptRunsInSqlite();
    void sqliteWriterReadsBack();

    void dbaseReaderReadsRealFiles();
    void dbaseReaderDecodesCodePages();
    void dbaseReaderReadsMemos();
    void dbaseWriterReadsBack();
    void dbaseWriterReadByDbfread();

    void paradoxReaderReadsEveryVersion_data();
    void paradoxReaderReadsEveryVersion();
    void paradoxReaderReadsEveryFieldType();
    void paradoxReaderDecodesCodePages();
    void paradoxWriterReadsBack();

    void accessReaderReadsTables();

    void badFilesGiveSpanishMessages_data();
    void badFilesGiveSpanishMessages();
    void unfinishedWriterKeepsEarlierFile_data();
    void unfinishedWriterKeepsEarlierFile();
    void writerThatCannotStartLeavesNothing_data();
    void writerThatCannotStartLeavesNothing();
};

// Pins which formats read and which write. Access is read only and must carry an explanation of
// why it cannot be written, while HTML and SQL are write only.
void TestTableFiles::formatsListSaysWhatCanBeDone() {
    const auto access = FindTableFormat(QStringLiteral("access"));
    QVERIFY(access && access->canRead && !access->canWrite);
    QVERIFY(!access->whyNotWritable.isEmpty());
    for (const char* key : {"paradox", "dbase", "xml", "texto", "sqlite"}) {
        const auto format = FindTableFormat(QString::fromLatin1(key));
        QVERIFY2(format && format->canRead && format->canWrite, key);
    }
    for (const char* key : {"html", "sql"}) {
        const auto format = FindTableFormat(QString::fromLatin1(key));
        QVERIFY2(format && !format->canRead && format->canWrite, key);
    }
    // With an empty key the format is found from the file name, and the case of the extension does
    // not matter: AEAT2018.DB is found as Paradox.
    QCOMPARE(FindTableFormat({}, QStringLiteral("AEAT2018.DB"))->key, QStringLiteral("paradox"));
    QCOMPARE(FindTableFormat({}, QStringLiteral("datos.dbf"))->key, QStringLiteral("dbase"));
}

void TestTableFiles::textReaderDetectsSeparatorAndEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("firstRow");
    const QStringList header{QStringLiteral("nombren"), QStringLiteral("Mens")};
    QTest::newRow("comma, UTF-8") << QByteArray("nombren,Mens\r\nJos\xC3\xA9,12.5\r\n") << header
                                  << QStringList{QStringLiteral(u"José"), QStringLiteral("12.5")};
    QTest::newRow("semicolon, Windows-1252")
        << QByteArray("nombren;Mens\r\nJos\xE9;\"1,5\"\r\n") << header
        << QStringList{QStringLiteral(u"José"), QStringLiteral("1,5")};
    QTest::newRow("tab, LF only") << QByteArray("nombren\tMens\nA, B;C\t3\n") << header
                                  << QStringList{QStringLiteral("A, B;C"), QStringLiteral("3")};
    QTest::newRow("title line above the header")
        << QByteArray("Modelo 233\r\nnombren\tMens\r\n\xD1o\xF1o\t1\r\n") << header
        << QStringList{QStringLiteral(u"Ñoño"), QStringLiteral("1")};
    QTest::newRow("euro sign in Windows-1252")
        << QByteArray("nombren;Mens\r\nA;\x80 5\r\n") << header
        << QStringList{QStringLiteral("A"), QStringLiteral(u"€ 5")};
    // Windows' "Unicode text" and Excel's "Unicode" CSV: UTF-16 with a byte order mark.
    const QString utf16 = QStringLiteral(u"nombren;Mens\r\nJosé €;1182,00\r\n");
    QByteArray little("\xFF\xFE");
    QByteArray big("\xFE\xFF");
    for (const QChar c : utf16) {
        little += char(c.unicode() & 0xff);
        little += char(c.unicode() >> 8);
        big += char(c.unicode() >> 8);
        big += char(c.unicode() & 0xff);
    }
    const QStringList utf16Row{QStringLiteral(u"José €"), QStringLiteral("1182,00")};
    QTest::newRow("UTF-16 little-endian with BOM") << little << header << utf16Row;
    QTest::newRow("UTF-16 big-endian with BOM") << big << header << utf16Row;
}

void TestTableFiles::textReaderDetectsSeparatorAndEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, header);
    QFETCH(QStringList, firstRow);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.txt"));
    writeBytes(path, bytes);

    const Table table = readFile(QStringLiteral("texto"), path);
    QCOMPARE(table.names, header);
    QCOMPARE(table.rows.size(), std::size_t(1));
    // Cells are compared as text, so the test does not depend on the type the reader puts in the
    // QVariant.
    QStringList cells;
    for (const QVariant& cell : table.rows.front())
        cells << cell.toString();
    QCOMPARE(cells, firstRow);
}

void TestTableFiles::textReaderDetectsTheDecimalSeparator_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decimal");  // empty: the file does not tell
    QTest::newRow("Spanish Excel") << QByteArray(
                                          "nombren;Mens;Ano\r\nA;1182,00;2024\r\n"
                                          "B;1.250,50;2024\r\n")
                                   << QStringLiteral(",");
    QTest::newRow("euros with comma")
        << QByteArray("nombren;Mens\r\nA;\"12,5 \xE2\x82\xAC\"\r\n") << QStringLiteral(",");
    QTest::newRow("points") << QByteArray("nombren,Mens\r\nA,1182.00\r\n") << QStringLiteral(".");
    QTest::newRow("both") << QByteArray("nombren;Mens\r\nA;1182.5\r\nB;12,5\r\n") << QString();
    QTest::newRow("whole numbers only")
        << QByteArray("nombren;Mens;Ano\r\nA;1182;2024\r\n") << QString();
    QTest::newRow("thousands alone tell nothing")
        << QByteArray("nombren;Mens\r\nA;1.182\r\n") << QString();
    QTest::newRow("dates and identifiers are no numbers")
        << QByteArray("fecnac;Nifm;Mens\r\n05/03/2021;12345678Z;3,5\r\n") << QStringLiteral(",");
}

void TestTableFiles::textReaderDetectsTheDecimalSeparator() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decimal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.csv"));
    writeBytes(path, bytes);
    const auto reader = OpenTableReader(QStringLiteral("texto"), path);
    const std::optional<QChar> detected = reader->detectedDecimalSeparator();
    QCOMPARE(detected ? QString(*detected) : QString(), decimal);
}

// Reads a CSV from the test data. An empty cell must come back as an invalid QVariant, not as an
// empty string, and a field name may begin with a digit, as 2apell does.
void TestTableFiles::textReaderReadsTheSchoolFile() {
    const Table table = readFile(QStringLiteral("texto"), dataFile(QStringLiteral("ninos.csv")));
    QCOMPARE(table.names.size(), 12);
    QCOMPARE(table.rows.size(), std::size_t(3));
    QCOMPARE(table.at(2, QStringLiteral("nombren")).toString(), QStringLiteral(u"Zoë"));
    QCOMPARE(table.at(2, QStringLiteral("2apell")), QVariant());
    QCOMPARE(table.at(1, QStringLiteral("nombrem")).toString(), QStringLiteral(u"María José"));
}

void TestTableFiles::textWriterWritesTabsCrLfWindows1252AndTitle() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.txt"));
    writeSample(QStringLiteral("texto"), path, QStringLiteral("Modelo 233"));

    // The literals are cut after some \x escapes because a hex escape takes every hex digit that
    // follows: "\xEDa" would be read as one number. Expected here are the title on its own line,
    // CRLF line ends, Spanish numbers, dates and Booleans, and nothing between the tabs for an
    // empty cell. The cell with quotation marks is enclosed in quotes and its own are doubled.
    QCOMPARE(bytesOf(path), QByteArray("Modelo 233\r\n"
                                       "Codnin\tnombren\tMens\tfecnac\tPagado\r\n"
                                       "1\t\"Luc\xED"
                                       "a <\"\"O'Neil\"\"> & C\xED"
                                       "a\"\t1.234,50\t05/03/2023\tVerdadero\r\n"
                                       "2\t\xCDker N\xFA\xF1"
                                       "ez\t0,25\t\tFalso\r\n"
                                       "3\t\t\t29/02/2024\t\r\n"));

    // Reading the file back must skip the title line and undo the doubled quotes.
    const Table table = readFile(QStringLiteral("texto"), path);
    QCOMPARE(table.names.first(), QStringLiteral("Codnin"));
    QCOMPARE(table.rows.size(), std::size_t(3));
    QCOMPARE(table.at(0, QStringLiteral("nombren")).toString(),
             QStringLiteral(u"Lucía <\"O'Neil\"> & Cía"));
}

void TestTableFiles::textWriterRefusesCharactersWindows1252Lacks() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.txt"));
    // Earlier content under the same name, which has to survive the failed export. The writer is
    // destroyed as the exception leaves the lambda, before the file is looked at again.
    writeBytes(path, "anterior");
    const QString message = errorOf([&] {
        const auto writer = CreateTableWriter(QStringLiteral("texto"), path, sampleColumns());
        writer->writeRow({1.0, QStringLiteral(u"Łukasz"), QVariant(), QVariant(), QVariant()});
        writer->finish();
    });
    QCOMPARE(message,
             QStringLiteral(u"Línea 2, columna «nombren»: el carácter «Ł» no se puede "
                            u"escribir en un fichero de texto de Windows (Windows-1252)."));
    QCOMPARE(bytesOf(path), QByteArray("anterior"));
}

// A record may be a RECORD or ROW element, in capitals or not, with its fields as child elements
// or as attributes.
void TestTableFiles::xmlReaderTakesElementsAndAttributes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.xml"));
    writeBytes(path,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<RECORDS>\n"
               "  <RECORD><Codnin>1</Codnin><nombren>Luc\xC3\xAD"
               "a</nombren></RECORD>\n"
               "  <ROW Codnin=\"2\" Mens=\"12.5\"/>\n"
               "  <record><nombren/><Codnin>3</Codnin></record>\n"
               "</RECORDS>\n");
    const Table table = readFile(QStringLiteral("xml"), path);
    // The columns are the union of the fields of all records, in the order they are first met:
    // Codnin and nombren from the first record, Mens from the second. The third record has nombren
    // before Codnin, which changes nothing.
    QCOMPARE(table.names, (QStringList{"Codnin", "nombren", "Mens"}));
    QCOMPARE(table.rows.size(), std::size_t(3));
    QCOMPARE(table.at(0, QStringLiteral("nombren")).toString(), QStringLiteral(u"Lucía"));
    QCOMPARE(table.at(1, QStringLiteral("Mens")).toString(), QStringLiteral("12.5"));
    // The second record has no nombren, so its cell is empty; the row still has a cell for each
    // column.
    QCOMPARE(table.at(1, QStringLiteral("nombren")), QVariant());
    QCOMPARE(table.at(2, QStringLiteral("Codnin")).toString(), QStringLiteral("3"));
}

// A workbook gives one table per sheet. The first readAll takes the sheet the reader opens on, and
// the second one follows an explicit selectTable.
void TestTableFiles::xmlReaderReadsExcel2003Spreadsheets() {
    const auto reader =
        OpenTableReader(QStringLiteral("xml"), dataFile(QStringLiteral("excel2003.xml")));
    QCOMPARE(reader->tables().size(), 2);
    Table first = readAll(*reader);
    QVERIFY(!first.names.isEmpty());
    QVERIFY(!first.rows.empty());
    // The reader is at the end of the first sheet here; selecting another table has to start it
    // afresh, with new columns and rows.
    reader->selectTable(reader->tables().at(1));
    const Table second = readAll(*reader);
    QVERIFY(!second.rows.empty());

    const Table latin1 =
        readFile(QStringLiteral("xml"), dataFile(QStringLiteral("excel2003.iso8859-1.xml")));
    // The word may have ended up in the header or in a cell, so both are searched. It appears only
    // if the file's accented letters were decoded with the right encoding.
    bool foundVoila = false;
    for (const QString& name : latin1.names)
        foundVoila = foundVoila || name.contains(QStringLiteral(u"Voilà"));
    for (const TableRow& row : latin1.rows)
        for (const QVariant& cell : row)
            foundVoila = foundVoila || cell.toString().contains(QStringLiteral(u"Voilà"));
    QVERIFY(foundVoila);
}

void TestTableFiles::xmlWriterReadsBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.xml"));
    std::vector<TableColumn> columns = sampleColumns();
    // An XML element name cannot begin with a digit, so 1apell cannot be written as a tag just as
    // it stands. The reader must still give back the original name.
    columns.push_back({QStringLiteral("1apell"), CellType::Text, 25, 0});
    {
        const auto writer = CreateTableWriter(QStringLiteral("xml"), path, columns);
        TableRow row = sampleRows().front();
        row.push_back(QStringLiteral(u"Pérez"));
        writer->writeRow(row);
        writer->finish();
    }
    QVERIFY(bytesOf(path).contains("<RECORDS>"));
    const Table table = readFile(QStringLiteral("xml"), path);
    QCOMPARE(table.names, (QStringList{"Codnin", "nombren", "Mens", "fecnac", "Pagado", "1apell"}));
    QCOMPARE(table.at(0, QStringLiteral("nombren")).toString(),
             QStringLiteral(u"Lucía <\"O'Neil\"> & Cía"));
    // XML values come back as text in Spanish form: the number 1234.5 is read as "1.234,50", not
    // as a double.
    QCOMPARE(table.at(0, QStringLiteral("Mens")).toString(), QStringLiteral("1.234,50"));
    QCOMPARE(table.at(0, QStringLiteral("1apell")).toString(), QStringLiteral(u"Pérez"));
}

// The title and the cells are both escaped: & < > and the double quote become entities, while the
// apostrophe in O'Neil stays as it is. Number cells carry the class n.
void TestTableFiles::htmlWriterEscapes() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.html"));
    writeSample(QStringLiteral("html"), path, QStringLiteral("Niños & niñas"));
    const QString html = QString::fromUtf8(bytesOf(path));
    QVERIFY(html.contains(QStringLiteral(u"<h1>Niños &amp; niñas</h1>")));
    QVERIFY(html.contains(QStringLiteral("<th>Codnin</th><th>nombren</th>")));
    QVERIFY(html.contains(QStringLiteral(u"<td>Lucía &lt;&quot;O'Neil&quot;&gt; &amp; Cía</td>")));
    QVERIFY(html.contains(QStringLiteral("<td class=\"n\">1.234,50</td>")));
    QCOMPARE(html.count(QStringLiteral("<table>")), 1);
    // One header row and three data rows make four.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
}

// The script is run by SQLite itself: quoting that were wrong would fail or change values.
void TestTableFiles::sqlScriptRunsInSqlite() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ninos.sql"));
    writeSample(QStringLiteral("sql"), path);
    const QString script = QString::fromUtf8(bytesOf(path));
    // The table takes its name from the file: ninos.sql creates "ninos".
    QVERIFY(script.startsWith(QStringLiteral("CREATE TABLE \"ninos\" (")));
    // Inside an SQL string the apostrophe is doubled, while the double quotes stay single.
    QVERIFY(script.contains(QStringLiteral(u"'Lucía <\"O''Neil\"> & Cía'")));

    {
        // The database and the query live in this inner block, so both are gone before
        // removeDatabase is called. Qt warns about a connection still in use when it is removed
        // with objects alive.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("script"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The SQLite driver runs one statement per exec, so the script is cut at each semicolon
        // that ends a line. This holds as long as no sample text contains a semicolon followed by
        // a line break; such a value would be cut in two.
        for (const QString& statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            // What follows the last statement may be only white space, which is not a statement to
            // run.
            if (!statement.trimmed().isEmpty())
                QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        QVERIFY(query.exec(QStringLiteral(
            "SELECT Codnin, nombren, Mens, fecnac, Pagado FROM ninos ORDER BY Codnin")));
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toString(), QStringLiteral(u"Lucía <\"O'Neil\"> & Cía"));
        QCOMPARE(query.value(2).toDouble(), 1234.5);
        // SQLite has no date type, so the script stores dates as ISO text and Booleans as 0 or 1.
        QCOMPARE(query.value(3).toString(), QStringLiteral("2023-03-05"));
        QCOMPARE(query.value(4).toInt(), 1);
        QVERIFY(query.next());
        // The empty date of the second row must be a real NULL, not an empty string.
        QVERIFY(query.value(3).isNull());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("script"));
}

void TestTableFiles::sqliteWriterReadsBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ninos.sqlite"));
    writeSample(QStringLiteral("sqlite"), path);
    // Hidden files are listed too, so a temporary or journal file left beside the result would
    // fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ninos.sqlite"});

    const auto reader = OpenTableReader(QStringLiteral("sqlite"), path);
    // As with the SQL script, the table is named after the file without its extension.
    QCOMPARE(reader->tables(), QStringList{"ninos"});
    const Table table = readAll(*reader);
    QCOMPARE(table.rows.size(), std::size_t(3));
    const std::vector<TableRow> expected = sampleRows();
    // The row count was compared just above, and a failed QCOMPARE leaves the test, so the index
    // into table.rows stays in range. Empty cells are compared too, and must come back as an
    // invalid QVariant.
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            QCOMPARE(table.rows[r][c], expected[r][c]);
    }
}

// Files made by other programs, checked by record counts, column names and a few known values.
void TestTableFiles::dbaseReaderReadsRealFiles() {
    const Table people = readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("people.dbf")));
    QCOMPARE(people.names, (QStringList{"NAME", "BIRTHDATE"}));
    QCOMPARE(people.rows.size(), std::size_t(2));  // the deleted record is not read
    QCOMPARE(people.at(0, QStringLiteral("NAME")).toString(), QStringLiteral("Alice"));
    QCOMPARE(people.at(0, QStringLiteral("BIRTHDATE")), QVariant(QDate(1987, 3, 1)));

    const Table survey =
        readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("dbase_03.dbf")));
    QCOMPARE(survey.names.size(), 31);
    QCOMPARE(survey.rows.size(), std::size_t(12));

    const Table currency =
        readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("foxpro_currency_01.dbf")));
    QCOMPARE(currency.rows.size(), std::size_t(3));
    QCOMPARE(currency.names, (QStringList{"currencyp", "currencyn"}));
    // The second column holds the same amount with a minus sign, which checks that currency is
    // read as signed.
    QCOMPARE(currency.rows[0][0].toDouble(), 20.0);
    QCOMPARE(currency.rows[0][1].toDouble(), -20.0);

    const Table products =
        readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("dbase_31.dbf")));
    QCOMPARE(products.rows.size(), std::size_t(77));
    // _NullFlags is a system column that Visual FoxPro adds to record which fields are null. It is
    // not data, so it must not be listed.
    QVERIFY(!products.names.contains(QStringLiteral("_NullFlags")));
    QCOMPARE(products.at(0, QStringLiteral("PRODUCTID")).toDouble(), 1.0);
}

void TestTableFiles::dbaseReaderDecodesCodePages() {
    const auto russian =
        OpenTableReader(QStringLiteral("dbase"), dataFile(QStringLiteral("cp1251.dbf")));
    QCOMPARE(static_cast<IsolatedTableReader&>(*russian).codePage(), 1251);
    const Table table = readAll(*russian);
    QCOMPARE(table.rows.size(), std::size_t(4));
    bool cyrillic = false;
    for (const QChar c : table.at(0, QStringLiteral("NAME")).toString())
        cyrillic = cyrillic || (c.unicode() >= 0x410 && c.unicode() <= 0x44F);
    QVERIFY(cyrillic);

    // No language driver: DOS 850, in which 0x8A is "è".
    const Table pastry =
        readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("dbase_83.dbf")));
    bool creme = false;
    for (const TableRow& row : pastry.rows)
        for (const QVariant& cell : row)
            creme = creme || cell.toString().contains(QStringLiteral(u"Crème"));
    QVERIFY(creme);
}

// Memo text is kept in a file beside the table, and three tables with memos are read here. The
// record itself holds only a reference to the text.
void TestTableFiles::dbaseReaderReadsMemos() {
    const Table pastry =
        readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("dbase_83.dbf")));
    QCOMPARE(pastry.rows.size(), std::size_t(67));
    // column() gives -1 for a missing name, so it is checked before the cast to an unsigned index.
    const int memo = pastry.column(QStringLiteral("DESC"));
    QVERIFY(memo >= 0);
    // More than 20 characters cannot be the block number, which takes ten digits in a dBase
    // record; the text itself must have been fetched.
    QVERIFY(pastry.rows[0][static_cast<std::size_t>(memo)].toString().size() > 20);

    const Table fox = readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("memotest.dbf")));
    QCOMPARE(fox.rows.size(), std::size_t(2));
    QVERIFY(!fox.at(0, QStringLiteral("MEMO")).toString().isEmpty());

    const Table four = readFile(QStringLiteral("dbase"), dataFile(QStringLiteral("dbase_8b.dbf")));
    QCOMPARE(four.rows.size(), std::size_t(10));
    QVERIFY(!four.at(0, QStringLiteral("MEMO")).toString().isEmpty());
}

void TestTableFiles::dbaseWriterReadsBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ninos.dbf"));
    writeSample(QStringLiteral("dbase"), path);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ninos.dbf"});
    const auto reader = OpenTableReader(QStringLiteral("dbase"), path);
    QCOMPARE(static_cast<IsolatedTableReader&>(*reader).codePage(), 1252);
    const Table table = readAll(*reader);
    QCOMPARE(table.names, (QStringList{"Codnin", "nombren", "Mens", "fecnac", "Pagado"}));
    const std::vector<TableRow> expected = sampleRows();
    QCOMPARE(table.rows.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            QCOMPARE(table.rows[r][c], expected[r][c]);
    }
}

// Uses a reader written by others, since a mistake shared by our own writer and reader would go
// unseen in dbaseWriterReadsBack.
void TestTableFiles::dbaseWriterReadByDbfread() {
    // Debian's python3-dbfread goes with the system's Python, which a user's PATH may hide.
    QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // Falls back to whichever python3 is on the PATH when /usr/bin has none.
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The empty check comes first, so nothing is run without an interpreter. execute() returns a
    // negative number if the process cannot start or crashes and Python's own exit code otherwise,
    // so each failure to import dbfread skips the test.
    if (python.isEmpty() ||
        QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import dbfread")}) != 0)
        QSKIP("python3-dbfread no está instalado");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ninos.dbf"));
    writeSample(QStringLiteral("dbase"), path);
    QProcess process;
    // With -c, the first argument after the program text becomes sys.argv[1], so the path needs no
    // quoting inside the script.
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import sys, dbfread\n"
                                          "for r in dbfread.DBF(sys.argv[1]):\n"
                                          "    print('|'.join(str(v) for v in r.values()))\n"),
                           path});
    // False if Python did not start or is still running after 60 seconds, so a hung process cannot
    // block the test run.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // dbfread gives None for the empty date, number and Boolean, but an empty string for the empty
    // text, hence the two bars together in the last line.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
             QStringLiteral(u"1|Lucía <\"O'Neil\"> & Cía|1234.5|2023-03-05|True\n"
                            u"2|Íker Núñez|0.25|None|False\n"
                            u"3||None|2024-02-29|None\n"));
}

// The version is expected as ten times its number, so 3.5 is 35. The encrypted table goes through
// the same steps as the others, with no password passed to the reader.
void TestTableFiles::paradoxReaderReadsEveryVersion_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("records");
    QTest::newRow("3.0") << QStringLiteral("STATES.DB") << 30 << 53;
    QTest::newRow("3.5") << QStringLiteral("date35.db") << 35 << 3;
    QTest::newRow("4.x") << QStringLiteral("AREACODE.DB") << 40 << 135;
    QTest::newRow("5.x") << QStringLiteral("logical.db") << 50 << 4;
    QTest::newRow("7.x") << QStringLiteral("CUSTOMER.DB") << 70 << 20;
    QTest::newRow("encrypted") << QStringLiteral("encrypted.db") << 50 << 4;
}

void TestTableFiles::paradoxReaderReadsEveryVersion() {
    QFETCH(QString, file);
    QFETCH(int, version);
    QFETCH(int, records);
    const auto reader = OpenTableReader(QStringLiteral("paradox"), dataFile(file));
    QCOMPARE(static_cast<IsolatedTableReader&>(*reader).version(), version);
    const Table table = readAll(*reader);
    QCOMPARE(table.rows.size(), std::size_t(records));
}

// One small table for each kind of field, checked for the type given to the column or for known
// values, and for empty values where the table has them.
void TestTableFiles::paradoxReaderReadsEveryFieldType() {
    const Table dates = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("date35.db")));
    QCOMPARE(dates.rows[0][0], QVariant(QDate(2018, 1, 1)));
    QCOMPARE(dates.rows[1][0], QVariant(QDate(2018, 2, 1)));

    const Table logical =
        readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("logical.db")));
    QCOMPARE(logical.columns[0].type, CellType::Boolean);
    QCOMPARE(logical.rows[0][0], QVariant(true));
    QCOMPARE(logical.rows[1][0], QVariant(false));

    const Table times = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("time.db")));
    QCOMPARE(times.rows[0][0], QVariant(QTime(1, 0, 1)));
    // An empty time must be an invalid QVariant. Midnight would be wrong, because it is a time
    // like any other.
    QCOMPARE(times.rows[1][0], QVariant());

    const Table stamps =
        readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("timestamp.db")));
    QCOMPARE(stamps.rows[0][0], QVariant());
    QCOMPARE(stamps.rows[1][0], QVariant(QDateTime(QDate(2020, 2, 1), QTime(1, 0, 1))));

    const Table longs = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("long.db")));
    QCOMPARE(longs.columns[1].type, CellType::Number);
    QCOMPARE(longs.rows.size(), std::size_t(3));

    const Table bcd = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("bcd.db")));
    QCOMPARE(bcd.columns.size(), std::size_t(3));
    QCOMPARE(bcd.columns[0].type, CellType::Number);
    QCOMPARE(bcd.rows.size(), std::size_t(3));

    const Table decimal =
        readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("DECIMAL.DB")));
    QCOMPARE(decimal.rows.size(), std::size_t(9));
    // The amount is looked for in every row, as only its presence matters: it shows that the sign
    // of a decimal is kept.
    bool negative = false;
    for (const TableRow& row : decimal.rows)
        negative = negative || row[0].toDouble() == -200.0;
    QVERIFY(negative);

    // Memos: one in the .MB, one short enough to stay inside the record.
    const Table memo = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("memo.db")));
    QCOMPARE(memo.rows.size(), std::size_t(2));
    // The lengths are sorted before the comparison, so the test does not rely on which record has
    // the short memo. The one of 12 characters lies in the record, the one of 555 in the .MB.
    QList<qsizetype> sizes;
    for (const TableRow& row : memo.rows)
        sizes << row[1].toString().size();
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<qsizetype>{12, 555}));
    const Table fmemo = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("fmemo.db")));
    QVERIFY(!fmemo.rows[0][1].toString().isEmpty());
    const Table customers =
        readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("CUSTOMER.DB")));
    QCOMPARE(customers.columns[0].type, CellType::Number);  // autoincrement
    QCOMPARE(customers.rows[0][0].toDouble(), 1.0);

    // Bytes have no text: the column is there, the value empty.
    const Table bytes = readFile(QStringLiteral("paradox"), dataFile(QStringLiteral("bytes.db")));
    QCOMPARE(bytes.rows.size(), std::size_t(1));
}

void TestTableFiles::paradoxReaderDecodesCodePages() {
    const auto chinese =
        OpenTableReader(QStringLiteral("paradox"), dataFile(QStringLiteral("GENERAL.DB")));
    QCOMPARE(static_cast<IsolatedTableReader&>(*chinese).codePage(), 936);
    QCOMPARE(readAll(*chinese).rows.size(), std::size_t(3));

    // A French table in DOS 437; its memo file is missing, which only memo values notice.
    const auto french =
        OpenTableReader(QStringLiteral("paradox"), dataFile(QStringLiteral("MEMBRE.DB")));
    QCOMPARE(static_cast<IsolatedTableReader&>(*french).codePage(), 437);
    QStringList names;
    for (const TableColumn& column : french->columns())
        names << column.name;
    QCOMPARE(names.size(), 92);
    QVERIFY2(names.contains(QStringLiteral(u"Marié")), qPrintable(names.join(u',')));
    QVERIFY2(names.contains(QStringLiteral(u"N° Licence")), qPrintable(names.join(u',')));
    TableRow row;
    const QString message = errorOf([&] {
        while (french->readRow(row)) {
        }
    });
    QVERIFY2(message.startsWith(QStringLiteral(u"MEMBRE.DB: Registro 1, columna «")),
             qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral(u"el texto de la nota está en el fichero MEMBRE.MB, "
                                             u"que no está junto a la tabla.")),
             qPrintable(message));
}

void TestTableFiles::paradoxWriterReadsBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ninos.db"));
    std::vector<TableColumn> columns = sampleColumns();
    columns.push_back({QStringLiteral("Hora"), CellType::Time, 0, 0});
    columns.push_back({QStringLiteral("Momento"), CellType::DateTime, 0, 0});
    std::vector<TableRow> rows = sampleRows();
    rows[0].push_back(QTime(8, 30, 15));
    rows[0].push_back(QDateTime(QDate(2024, 9, 2), QTime(9, 0)));
    rows[1].push_back(QVariant());
    rows[1].push_back(QVariant());
    rows[2].push_back(QTime(0, 0, 1));
    rows[2].push_back(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    {
        const auto writer = CreateTableWriter(QStringLiteral("paradox"), path, columns);
        for (const TableRow& row : rows)
            writer->writeRow(row);
        writer->finish();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ninos.db"});
    const auto reader = OpenTableReader(QStringLiteral("paradox"), path);
    QCOMPARE(static_cast<IsolatedTableReader&>(*reader).codePage(), 1252);
    const Table table = readAll(*reader);
    QCOMPARE(table.names,
             (QStringList{"Codnin", "nombren", "Mens", "fecnac", "Pagado", "Hora", "Momento"}));
    QCOMPARE(table.rows.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            QCOMPARE(table.rows[r][c], rows[r][c]);
    }
}

// The same two tables are expected from a 1997 file and a 2010 one, so both pass through the same
// checks.
void TestTableFiles::accessReaderReadsTables() {
    for (const char* file : {"testV1997.mdb", "testV2010.accdb"}) {
        const auto reader =
            OpenTableReader(QStringLiteral("access"), dataFile(QString::fromLatin1(file)));
        QVERIFY2(reader->tables().contains(QStringLiteral("Table1")), file);
        reader->selectTable(QStringLiteral("Table1"));
        const Table table = readAll(*reader);
        QCOMPARE(table.rows.size(), std::size_t(2));
        QCOMPARE(table.columns.size(), std::size_t(9));
        int numbers = 0;
        for (const TableColumn& column : table.columns)
            numbers += column.type == CellType::Number ? 1 : 0;
        // The other four of the nine columns must have a type that is not Number.
        QCOMPARE(numbers, 5);
        // The same reader goes on to another table after reading one to its end; Table2 checks a
        // wide table of 89 columns.
        reader->selectTable(QStringLiteral("Table2"));
        QCOMPARE(readAll(*reader).columns.size(), std::size_t(89));
    }
    // Checks that Japanese text is decoded. Every table in the file is searched, so the test does
    // not need to know where the text is stored.
    const auto unicode = OpenTableReader(QStringLiteral("access"),
                                         dataFile(QStringLiteral("testUnicodeCompV2003.mdb")));
    bool found = false;
    for (const QString& name : unicode->tables()) {
        unicode->selectTable(name);
        // Looping directly over the member rows keeps the temporary Table alive until the loop
        // ends. If rows came from a function called on the temporary, its lifetime would not be
        // extended that way before C++23.
        for (const TableRow& row : readAll(*unicode).rows)
            for (const QVariant& cell : row)
                found = found || cell.toString().contains(QStringLiteral(u"漢字仮名交じり文"));
    }
    QVERIFY(found);
}

void TestTableFiles::badFilesGiveSpanishMessages_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");  // from the test data, or written from `bytes`
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray text("Esto no es una tabla, solo texto.\n");
    QTest::newRow("text as Paradox")
        << "paradox"
        << "falso.db" << text << QStringLiteral("falso.db: no es una tabla de Paradox.");
    QTest::newRow("text as dBase")
        << "dbase"
        << "falso.dbf" << text << QStringLiteral("falso.dbf: no es una tabla dBase válida.");
    QTest::newRow("text as Access")
        << "access"
        << "falso.mdb" << text << QStringLiteral("falso.mdb: no es una base de datos de Access.");
    QTest::newRow("text as SQLite")
        << "sqlite"
        << "falso.sqlite" << text
        << QStringLiteral("falso.sqlite: no es una base de datos SQLite.");
    QTest::newRow("text as XML")
        << "xml"
        << "falso.xml" << text
        << QStringLiteral("falso.xml: el XML está mal formado en la línea 1, columna 1.");
    QTest::newRow("XML without records")
        << "xml"
        << "otro.xml" << QByteArray("<lista><cosa/></lista>")
        << QStringLiteral(
               "otro.xml: no es un fichero XML de registros: no tiene elementos RECORD ni ROW.");
    QTest::newRow("XML cut short")
        << "xml"
        << "corto.xml" << QByteArray("<RECORDS><RECORD><a>1</a>")
        << QStringLiteral("corto.xml: el XML está mal formado en la línea 1, columna 25.");
    QTest::newRow("empty text") << "texto"
                                << "vacio.txt" << QByteArray()
                                << QStringLiteral(
                                       u"vacio.txt: El fichero está vacío: falta la línea "
                                       u"de cabecera con los nombres de los campos.");
    QTest::newRow("text row with a cell too many")
        << "texto"
        << "filas.csv" << QByteArray("a,b\r\n1,2\r\n1,2,3\r\n")
        << QStringLiteral(u"filas.csv: Línea 3: tiene 3 columnas y la cabecera 2.");
    QTest::newRow("text neither UTF-8 nor Windows-1252")
        << "texto"
        << "binario.csv" << QByteArray("a;b\r\n1;2\r\nx\x81y;3\r\n")
        << QStringLiteral(
               u"binario.csv: Línea 3: el texto no es UTF-8 ni Windows-1252 válido (byte 0x81)");
    QTest::newRow("dBase date that is no date")
        << "dbase"
        << "invalid_value.dbf" << QByteArray()
        << QStringLiteral(
               u"invalid_value.dbf: Registro 1, columna «BIRTHDATE»: «NotAYear» no es un valor "
               u"válido.");
    QTest::newRow("dBase memo file missing")
        << "dbase"
        << "dbase_83_missing_memo.dbf" << QByteArray()
        << QStringLiteral(
               u"dbase_83_missing_memo.dbf: falta el fichero de notas (.dbt o .fpt) que "
               u"acompaña a la tabla.");
}

void TestTableFiles::badFilesGiveSpanishMessages() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dataFile(file);
    // A file of that name in the test data is used first; otherwise the row's bytes are written
    // under that name. A new row with made-up bytes therefore needs a name the test data does not
    // have, or its bytes would be ignored.
    if (!QFile::exists(path)) {
        path = dir.filePath(file);
        writeBytes(path, bytes);
    }
    QCOMPARE(errorOf([&] { readFile(format, path); }), message);
}

// Lists the seven formats that formatsListSaysWhatCanBeDone requires to be writable. A new writer
// has to be added here by hand to be covered. The name uses the first extension registered for the
// format.
void TestTableFiles::unfinishedWriterKeepsEarlierFile_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    for (const char* format : {"texto", "xml", "html", "sql", "sqlite", "dbase", "paradox"}) {
        QTest::newRow(format)
            << QString::fromLatin1(format)
            << QStringLiteral("anterior.") +
                   FindTableFormat(QString::fromLatin1(format))->extensions.first();
    }
}

void TestTableFiles::unfinishedWriterKeepsEarlierFile() {
    QFETCH(QString, format);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeBytes(path, "contenido anterior");
    {
        // The old file exists before the writer is created and a row is written, so neither step
        // may empty or replace it. The block ends the writer's life before the checks.
        const auto writer = CreateTableWriter(format, path, sampleColumns());
        writer->writeRow(sampleRows().front());
        // Destroyed without finish(), as when an export fails half way.
    }
    QCOMPARE(bytesOf(path), QByteArray("contenido anterior"));
    // Only the old file may remain, so the destructor must also clear away whatever the writer had
    // begun beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestTableFiles::writerThatCannotStartLeavesNothing_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<std::vector<TableColumn>>("columns");
    // Columns the table cannot be made with, refused once the writer has begun its file.
    std::vector<TableColumn> twice(2);
    // The two names differ only in case, and SQLite treats them as the same column.
    twice[0].name = QStringLiteral("Nombre");
    twice[1].name = QStringLiteral("nombre");
    // 300 columns of 254 bytes make a record of 76,200 bytes, while the 16-bit record length in a
    // dBase header stops at 65,535.
    std::vector<TableColumn> tooWide(300);
    for (std::size_t i = 0; i < tooWide.size(); ++i) {
        tooWide[i].name = QStringLiteral("c%1").arg(i);
        tooWide[i].width = 254;
    }
    QTest::newRow("sqlite: repeated name") << QStringLiteral("sqlite") << twice;
    QTest::newRow("dbase: record too long") << QStringLiteral("dbase") << tooWide;
}

// Like unfinishedWriterKeepsEarlierFile, but with no earlier file and a failure caused by the
// columns themselves, with no row written.
void TestTableFiles::writerThatCannotStartLeavesNothing() {
    QFETCH(QString, format);
    QFETCH(std::vector<TableColumn>, columns);
    QTemporaryDir dir;
    const QString path =
        dir.filePath(QStringLiteral("nuevo.") + FindTableFormat(format)->extensions.first());
    // The call covers both creating and finishing the writer, so the test does not depend on which
    // of them throws.
    const QString error = errorOf([&] { CreateTableWriter(format, path, columns)->finish(); });
    QVERIFY2(error.contains(QStringLiteral("nuevo.")), qPrintable(error));
    // The directory must be empty again, hidden files included: neither the target nor a half-made
    // temporary file may stay.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTableFiles)
#include "tst_tablefiles.moc"
