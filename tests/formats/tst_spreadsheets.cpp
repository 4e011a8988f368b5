// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "formats/tablefile.h"
#include "formats/ziparchive.h"
#include "processlocale.h"
#include "spreadsheetfixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Exercises the table readers and writers end to end: real workbooks and small generated ones go
// through OpenTableReader, sample rows go through CreateTableWriter, and what comes back is
// compared with values kept here. ReadTable is the usual path in, draining one sheet of a file
// into a Table that outlives its reader. ErrorOf is the path for failures, turning a thrown
// TarsellError into its message so the wording can be checked. Generated files live in a
// QTemporaryDir made by the test itself, so tests share no state. Two tests hand the written
// workbook to a Python library as an independent judge and skip when it is not installed.
const QString kData = QStringLiteral(TARSELL_TEST_DATA "/sheets/");
// An absolute path, so PATH plays no part. PythonHas looks for this very file, and the tests that
// need Python skip where it is absent.
const QString kPython = QStringLiteral("/usr/bin/python3");

// A copy of what one sheet gave. rows and rowNumbers run in parallel: rowNumbers[i] is the place
// in the sheet of rows[i].
struct Table {
    QStringList sheets;
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    // Counted from 1 as in the sheet, names row and skipped rows included, so the first child of
    // the school file has 3 here and not 0.
    QList<int> rowNumbers;
};

// `headerRow` < 0 lets the reader find the column names' row.
Table ReadTable(const QString& format, const QString& path, const QString& sheet = {},
                int headerRow = -1) {
    // The order of the calls below matters: selecting a sheet forgets a chosen names row, so the
    // sheet comes first, then the row, then the columns and at last the data.
    const auto reader = OpenTableReader(format, path);
    Table table;
    table.sheets = reader->tables();
    if (!sheet.isEmpty())
        reader->selectTable(sheet);
    // Zero has to pass this test, because it is a real choice meaning that the sheet has no names
    // row. A negative value leaves the search to the reader.
    if (headerRow >= 0)
        reader->chooseHeaderRow(headerRow);
    // Asked for after both choices, since the sheet and the names row decide what the columns are
    // called.
    table.columns = reader->columns();
    TableRow row;
    while (reader->readRow(row)) {
        // push_back copies the row, so the one TableRow can be filled again by the next readRow
        // without touching those already stored.
        table.rows.push_back(row);
        // Asked for right after readRow, while the reader still stands on the row just stored.
        table.rowNumbers.append(reader->rowNumber());
    }
    return table;
}

QStringList Names(const std::vector<TableColumn>& columns) {
    QStringList names;
    for (const TableColumn& column : columns)
        names.append(column.name);
    return names;
}

// The error a call throws, or an empty text when it throws none.
template <typename Call>
QString ErrorOf(Call call) {
    // Only TarsellError is caught; another kind of exception goes on to Qt Test. A call that
    // succeeds gives an empty text, which holds none of the phrases the tests look for, so an
    // error that fails to appear is noticed.
    try {
        call();
    } catch (const TarsellError& error) {
        return error.message();
    }
    return {};
}

// Values of every kind a writer takes, with the edge cases of each.
std::vector<TableColumn> SampleColumns() {
    // The six columns stand in the same order as the six values of each row in SampleRows; a
    // column added here needs a value in every row there.
    return {{QStringLiteral("Nombre"), CellType::Text, 40, 0},
            {QStringLiteral("Importe"), CellType::Number, 10, 2},
            {QStringLiteral("Fecha de nacimiento"), CellType::Date, 0, 0},
            {QStringLiteral("Hora"), CellType::Time, 0, 0},
            {QStringLiteral("Alta"), CellType::DateTime, 0, 0},
            {QStringLiteral("Código"), CellType::Number, 0, 0}};
}

std::vector<TableRow> SampleRows() {
    // Null and 0.0 both appear, so that an empty cell cannot pass for a zero. 1 March 1900 is the
    // first day after the 29 February 1900 that Excel's calendar wrongly counts, where an error of
    // one day would show. The Python tests expect these rows by position, so a change here has to
    // be carried into their texts.
    return {
        {QStringLiteral("Lucía Pérez"), 1350.75, QDate(2023, 3, 5), QTime(8, 30, 15),
         QDateTime(QDate(2024, 9, 2), QTime(9, 0, 0)), 1.0},
        {QStringLiteral("Íker «Núñez» & <Roca> € 漢字 ☺"), -0.5, QDate(1900, 3, 1),
         QTime(23, 59, 59), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), 2.0},
        {QStringLiteral("  dos espacios  y\ttab"), QVariant(), QVariant(), QVariant(), QVariant(),
         3.0},
        {QVariant(), 0.0, QDate(2099, 12, 31), QTime(0, 0, 1), QVariant(), 123456789.0},
    };
}

// The script goes in with -c, so the arguments reach it as sys.argv[1] onwards. Callers take an
// empty error text as the sign that the script ran well.
QString Python(const QString& script, const QStringList& arguments, QString* error = nullptr) {
    QProcess process;
    process.start(kPython, QStringList{QStringLiteral("-c"), script} + arguments);
    // Waits up to two minutes, gathering the output meanwhile without an event loop, so both
    // channels can be read in one go afterwards.
    process.waitForFinished(120000);
    // QProcess keeps the two channels apart by default, so a warning cannot push the lines of the
    // dump out of the places where the tests look for them.
    if (error != nullptr)
        *error = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Tries the import in a separate interpreter: a missing module raises ImportError there, which
// ends Python with a nonzero exit code.
bool PythonHas(const QString& module) {
    if (!QFile::exists(kPython))
        return false;
    QProcess process;
    process.start(kPython, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    process.waitForFinished(30000);
    // The exit code means something only after a normal exit, so a crashed interpreter is ruled
    // out first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test: it
// runs before its namesake and fills a table, and the test body then runs once for each row of it.
// The class has no fields, so nothing passes from one test to the next.
class TestSpreadsheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsSchoolFile_data();
    void readsSchoolFile();
    void headerRowCanBeChosen_data();
    void headerRowCanBeChosen();
    void readsDates_data();
    void readsDates();
    void readsIsoDates();
    void readsRealWorkbooks_data();
    void readsRealWorkbooks();
    void readsTypesAndSpecialCharacters();
    void readsRepeatedOdsRowsAndCells();
    void readsSparseRowsWithoutReferences();
    void rejectsBadFiles_data();
    void rejectsBadFiles();
    void rejectsBadCells_data();
    void rejectsBadCells();
    void rejectsUnknownSheet();
    void writtenFileReadsBack_data();
    void writtenFileReadsBack();
    void abandonedWriterLeavesEarlierFile_data();
    void abandonedWriterLeavesEarlierFile();
    void xlsxReadByOpenpyxl_data();
    void xlsxReadByOpenpyxl();
    void xlsxFailureIsSaidInSpanish();
    void xlsReadByXlrd();
    void xlsKeepsManyLongTexts();
    void xlsStartsNewSheetPastRowLimit();
};

void TestSpreadsheets::readsSchoolFile_data() {
    // QFETCH looks a column up by this name and checks its type, so both must match the variable
    // in the test body.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx de openpyxl") << "xlsx"
                                      << "ninos-openpyxl.xlsx";
    QTest::newRow("xls de LibreOffice") << "xls"
                                        << "ninos-libreoffice.xls";
    QTest::newRow("ods de LibreOffice") << "ods"
                                        << "ninos-libreoffice.ods";
}

// The title line above the field names is skipped, the names and types come from the sheet,
// and empty cells stay empty.
void TestSpreadsheets::readsSchoolFile() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    // No sheet is named, so the reader stays on the one it starts with, here Niños, the first.
    // kData ends in a slash, which is why the file name is simply appended.
    const Table table = ReadTable(format, kData + file);
    QCOMPARE(table.sheets, (QStringList{QStringLiteral("Niños"), QStringLiteral("Vacía")}));
    QCOMPARE(Names(table.columns),
             QStringLiteral("Codnin,Ano,nombren,1apell,2apell,fecnac,Nifm,nombrem,Ene,Ene1,Mens,"
                            "Insc")
                 .split(u','));
    // One type for each name above, in the same order. Neighbours can differ: Ene at index 8 is a
    // number and Ene1 at index 9 is text.
    const QList<CellType> types{CellType::Number, CellType::Number, CellType::Text,
                                CellType::Text,   CellType::Text,   CellType::Date,
                                CellType::Text,   CellType::Text,   CellType::Number,
                                CellType::Text,   CellType::Number, CellType::Number};
    for (qsizetype i = 0; i < types.size(); ++i)
        QCOMPARE(table.columns[size_t(i)].type, types[i]);
    // Row 1 is the title and row 2 holds the names, so data begins at 3.
    QCOMPARE(table.rowNumbers, (QList<int>{3, 4, 5}));
    // Whole numbers are expected as doubles, 1.0 and 2024.0, and the birth date as a QDate without
    // a time.
    const TableRow first{1.0,
                         2024.0,
                         QStringLiteral("Lucía"),
                         QStringLiteral("Pérez"),
                         QStringLiteral("Gil"),
                         QDate(2023, 3, 5),
                         QStringLiteral("12345678Z"),
                         QStringLiteral("Ana"),
                         150.5,
                         QStringLiteral("S"),
                         1200.0,
                         100.0};
    QCOMPARE(table.rows.at(0), first);
    QCOMPARE(table.rows.at(1).at(7), QVariant(QStringLiteral("María José")));
    QCOMPARE(table.rows.at(1).at(10), QVariant(1350.75));
    const TableRow& last = table.rows.at(2);
    QCOMPARE(last.at(2), QVariant(QStringLiteral("Zoë")));
    QCOMPARE(last.at(5), QVariant(QDate(2024, 2, 29)));
    // Indexes of the cells left blank for the last child: 2apell, Nifm, Ene, Mens and Insc. They
    // must come as invalid QVariants, not as 0 or an empty text, and the index is printed when one
    // does not.
    for (const int empty : {4, 6, 8, 10, 11})
        QVERIFY2(!last.at(size_t(empty)).isValid(), qPrintable(QString::number(empty)));

    // A sheet without cells is no error: it gives no columns and no rows.
    const Table empty = ReadTable(format, kData + file, QStringLiteral("Vacía"));
    QVERIFY(empty.columns.empty());
    QVERIFY(empty.rows.empty());
}

void TestSpreadsheets::headerRowCanBeChosen_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "xlsx"
                          << "ninos-openpyxl.xlsx";
    QTest::newRow("xls") << "xls"
                         << "ninos-libreoffice.xls";
    QTest::newRow("ods") << "ods"
                         << "ninos-libreoffice.ods";
}

// The school file: a title in row 1, the names in row 2, three children in rows 3 to 5.
void TestSpreadsheets::headerRowCanBeChosen() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    const QString path = kData + file;
    const QString sheet = QStringLiteral("Niños");

    // The row the reader would find itself.
    const Table second = ReadTable(format, path, sheet, 2);
    // Choosing row 2 by hand must give the same names as the reader's own search.
    QCOMPARE(Names(second.columns), Names(ReadTable(format, path).columns));
    QCOMPARE(second.rowNumbers, (QList<int>{3, 4, 5}));
    QCOMPARE(second.columns.at(5).type, CellType::Date);

    // No names row: every row is data, under the columns' letters, the title included.
    const Table none = ReadTable(format, path, sheet, 0);
    // With 0 the title and the names row turn into data, so rows.at(1) is sheet row 2, the names,
    // and rows.at(2) is the first child.
    QCOMPARE(none.rowNumbers, (QList<int>{1, 2, 3, 4, 5}));
    // Twelve columns, so the letters run from A to L.
    QCOMPARE(none.columns.size(), std::size_t(12));
    QCOMPARE(none.columns.front().name, QStringLiteral("Columna A"));
    QCOMPARE(none.columns.back().name, QStringLiteral("Columna L"));
    // Each cell keeps its own kind: the same column holds the text Codnin in one row and the
    // number 1.0 in the next.
    QCOMPARE(none.rows.at(1).at(0), QVariant(QStringLiteral("Codnin")));
    QCOMPARE(none.rows.at(2).at(0), QVariant(1.0));

    // A data row taken as the names: its values name the columns, the rows above are skipped.
    const Table third = ReadTable(format, path, sheet, 3);
    // A number used as a name is written without decimals: the cells 1.0 and 2024.0 become 1 and
    // 2024.
    QCOMPARE(Names(third.columns).mid(0, 3),
             (QStringList{QStringLiteral("1"), QStringLiteral("2024"), QStringLiteral("Lucía")}));
    QCOMPARE(third.rowNumbers, (QList<int>{4, 5}));

    // The reader names the chosen row in its messages; a new sheet forgets the choice.
    const auto reader = OpenTableReader(format, path);
    // Here the row is chosen before the sheet, the reverse of ReadTable. selectTable drops the 3,
    // and the reader's own search then finds the names in row 2.
    reader->chooseHeaderRow(3);
    QCOMPARE(reader->headerRowNumber(), 3);
    reader->selectTable(sheet);
    QCOMPARE(reader->headerRowNumber(), 2);
    QCOMPARE(reader->columns().front().name, QStringLiteral("Codnin"));
}

void TestSpreadsheets::readsDates_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    // A QVariant, because the expected value is a QDateTime for the xlsx files and a QTime for the
    // xls ones.
    QTest::addColumn<QVariant>("duration");
    // Day 1 of the 1900 system is 1 January 1900, so ten days, 15 hours, 10 minutes and 10 seconds
    // fall on 10 January at 15:10:10.
    const QVariant tenDays = QDateTime(QDate(1900, 1, 10), QTime(15, 10, 10));
    QTest::newRow("xlsx 1900") << "xlsx"
                               << "date.xlsx" << tenDays;
    QTest::newRow("xlsx 1904") << "xlsx"
                               << "date_1904.xlsx" << tenDays;
    // freexl gives a time format's value as a time of day, without the days.
    QTest::newRow("xls 1900") << "xls"
                              << "date.xls" << QVariant(QTime(15, 10, 10));
    QTest::newRow("xls 1904") << "xls"
                              << "date_1904.xls" << QVariant(QTime(15, 10, 10));
}

// The sheet has no names row, so its first row names the columns: the date shows there as
// the user sees it. A duration of ten days and a bit (an elapsed-time format, counted alike
// in both date systems) is a date-time of January 1900.
void TestSpreadsheets::readsDates() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QVariant, duration);
    const Table table = ReadTable(format, kData + file);
    // The first row went into the names, so the rows below start at the sheet's second: 2 January
    // and 16 follow 01/01/2021 and 15.
    QCOMPARE(Names(table.columns),
             (QStringList{QStringLiteral("01/01/2021"), QStringLiteral("15")}));
    QCOMPARE(table.rows.size(), size_t(2));
    // This day has the serial 44198 in the 1900 system and 42736 in the 1904 one. Taking one for
    // the other would move the date by 1462 days, so the files of both systems must agree here.
    QCOMPARE(table.rows.at(0).at(0), QVariant(QDate(2021, 1, 2)));
    QCOMPARE(table.rows.at(0).at(1), QVariant(16.0));
    QCOMPARE(table.rows.at(1).at(0), duration);
}

// An xlsx cell may hold a date as ISO 8601 text instead of a serial number; such a cell must still
// arrive as a date, and show in the names as dd/mm/yyyy.
void TestSpreadsheets::readsIsoDates() {
    const Table table = ReadTable(QStringLiteral("xlsx"), kData + "date_iso.xlsx");
    QCOMPARE(table.columns.at(0).name, QStringLiteral("01/01/2021"));
    QCOMPARE(table.rows.at(0).at(0), QVariant(QDateTime(QDate(2021, 1, 1), QTime(10, 10, 10))));
    // Compares the time of day alone, since toTime() takes it from a QTime as well as from a
    // QDateTime.
    QCOMPARE(table.rows.at(1).at(0).toTime(), QTime(10, 10, 10));
}

void TestSpreadsheets::readsRealWorkbooks_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("names");
    // A row of this table checks only what it fills in: -1 here, an empty list of names or an
    // empty someText leaves that check out. Zero is a real expectation, as in the workbook whose
    // names stand above no data.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("someText");
    QTest::newRow("nombres franceses")
        << "xlsx"
        << "issue.2450.xlsx" << QStringList{"Feuille1"} << "Feuille1"
        << QStringList{"Sexe", "Prénom", "Année de naissance"} << 3 << "Béatrice";
    QTest::newRow("cabecera en la fila 3")
        << "xlsx"
        << "issue.3665.xlsx" << QStringList{"Cuenta"} << "Cuenta"
        << QStringList{"Nº", "Nombre", "Alias", "Tipo mov.", "Categoría de cuenta"} << 0 << "";
    // Hidden sheets are expected in the list, and one is opened by name to show that it can be
    // read. Chart is in the list too, but the test takes it out before comparing.
    QTest::newRow("hojas ocultas xlsx")
        << "xlsx"
        << "any_sheets.xlsx" << QStringList{"Visible", "Hidden", "VeryHidden", "Chart"} << "Hidden"
        << QStringList{} << -1 << "";
    QTest::newRow("ciudades") << "xls"
                              << "example2.xls" << QStringList{"example2"} << "example2"
                              << QStringList{"City", "Country", "Latitude", "Longitude"} << 222
                              << "Agaña";
    // BIFF5 stores text as bytes in a code page, not as Unicode, so the accented letter arrives
    // right only if the conversion was made.
    QTest::newRow("BIFF5 con acentos") << "xls"
                                       << "malformed_format.xls" << QStringList{"2014"} << "2014"
                                       << QStringList{} << -1 << "Festività calendario";
    QTest::newRow("texto ucraniano")
        << "xls"
        << "example1.xls" << QStringList{"Data Sheet #1", "Data Sheet #2", "Data Sheet #3"}
        << "Data Sheet #1" << QStringList{} << -1 << "Привіт Світ!";
    QTest::newRow("cinco hojas") << "xls"
                                 << "profiles.xls"
                                 << QStringList{"PROFILEDEF", "AXISDEF", "TRAVERSALCHAINAGE",
                                                "AXISDATUMLEVELS", "PROFILELEVELS"}
                                 << "PROFILEDEF" << QStringList{"PROFIL", "a", "b"} << -1 << "P8.3";
    QTest::newRow("hojas ocultas xls")
        << "xls"
        << "any_sheets.xls" << QStringList{"Visible", "Hidden", "VeryHidden", "Chart"}
        << "VeryHidden" << QStringList{} << -1 << "";
}

void TestSpreadsheets::readsRealWorkbooks() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QStringList, sheets);
    QFETCH(QString, sheet);
    QFETCH(QStringList, names);
    QFETCH(int, rows);
    QFETCH(QString, someText);
    const Table table = ReadTable(format, kData + file, sheet);
    // Chart sheets hold no cells and are not offered.
    QStringList expectedSheets = sheets;
    expectedSheets.removeAll(QStringLiteral("Chart"));
    // Compares the front of the list, as many sheets as are expected, so further sheets after them
    // do not make the test fail. The names below are compared in the same way.
    QCOMPARE(table.sheets.mid(0, expectedSheets.size()), expectedSheets);
    if (!names.isEmpty())
        QCOMPARE(Names(table.columns).mid(0, names.size()), names);
    if (rows >= 0)
        QCOMPARE(int(table.rows.size()), rows);
    if (!someText.isEmpty()) {
        // The names are searched too, because the reader may have taken the row that holds the
        // text as the names row.
        bool found = Names(table.columns).contains(someText);
        for (const TableRow& row : table.rows)
            found = found || std::find(row.begin(), row.end(), QVariant(someText)) != row.end();
        QVERIFY2(found, qPrintable(someText));
    }
}

void TestSpreadsheets::readsTypesAndSpecialCharacters() {
    const auto reader = OpenTableReader(QStringLiteral("xlsx"), kData + "issues.xlsx");
    QCOMPARE(reader->tables().size(), 6);
    QString everything;
    // One reader goes through all six sheets, so each selectTable must start afresh with the
    // columns and rows of the new sheet.
    for (const QString& sheet : reader->tables()) {
        reader->selectTable(sheet);
        // The names count as content here, since the texts looked for may stand in a names row.
        // The bars keep neighbouring cells from running together into a false match.
        everything += Names(reader->columns()).join(u'|');
        TableRow row;
        while (reader->readRow(row)) {
            for (const QVariant& value : row)
                everything += u'|' + value.toString();
        }
    }
    // XML does not allow a bare < in text, so finding one in the values shows that the escaped
    // form was decoded.
    for (const QString& expected : {QStringLiteral("àâéêèçöïî«»"), QStringLiteral("☺"),
                                    QStringLiteral("&"), QStringLiteral("<")})
        QVERIFY2(everything.contains(expected), qPrintable(expected));

    const Table russian = ReadTable(QStringLiteral("xlsx"), kData + "issue.2362.xlsx");
    QVERIFY(russian.rows.size() >= 3000);
    // Counts values that are exactly a QDate. Dates left as plain numbers, or given a time of day,
    // would not reach the 3000.
    int dates = 0;
    for (const TableRow& row : russian.rows) {
        for (const QVariant& value : row)
            dates += value.typeId() == QMetaType::QDate ? 1 : 0;
    }
    QVERIFY2(dates >= 3000, qPrintable(QString::number(dates)));
}

// A sheet padded to the end with repeated empty rows and cells, as LibreOffice writes it,
// reads as its few real rows; a repeated row with values comes back as many times.
void TestSpreadsheets::readsRepeatedOdsRowsAndCells() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("repetida.ods"));
    const QByteArray content = kRepeatedOdsContent;
    // An OpenDocument package has its mimetype entry first, so it leads the list.
    MakeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                   {QStringLiteral("content.xml"), content}});
    const Table table = ReadTable(QStringLiteral("ods"), path);
    QCOMPARE(Names(table.columns),
             (QStringList{QStringLiteral("Nombre"), QStringLiteral("Cuota")}));
    QCOMPARE(table.rows.size(), size_t(4));
    // Skipped rows still count: rows 5 to 1048004, a million and more, are passed over without
    // being returned, and the next real row keeps its true number.
    QCOMPARE(table.rowNumbers, (QList<int>{2, 3, 4, 1048005}));
    // The two spaces must survive, though OpenDocument collapses plain runs of blanks and writes
    // the extra ones as an element of their own.
    QCOMPARE(table.rows.at(2), (TableRow{QStringLiteral("Ana  Gil"), 150.5}));
    // A value keeps its own kind whatever the rest of the column holds: under Cuota there is a
    // 150.5 in one row and a time in another.
    QCOMPARE(table.rows.at(3), (TableRow{true, QTime(15, 10, 10)}));
}

// Cells and rows may come without their "A1" references; they then follow the previous one.
void TestSpreadsheets::readsSparseRowsWithoutReferences() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dispersa.xlsx"));
    // The least the reader needs: the workbook, the relations that lead to the sheet, and the
    // sheet. There is no part for styles or shared texts, and that must not be an error.
    MakeZip(path, {{QStringLiteral("xl/workbook.xml"), kWorkbook},
                   {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                   {QStringLiteral("xl/worksheets/sheet1.xml"), SheetXml(kSparseRows)}});
    const Table table = ReadTable(QStringLiteral("xlsx"), path);
    QCOMPARE(Names(table.columns), (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
    // Missing rows are passed over and not returned as empty ones, so the numbers jump from 3 to
    // 7.
    QCOMPARE(table.rowNumbers, (QList<int>{3, 7}));
    // A row is filled out to the width of the names. A missing first cell leaves an invalid value,
    // so that true stays under Dos, and the next row gets one at its end.
    QCOMPARE(table.rows.at(0), (TableRow{QVariant(), true}));
    QCOMPARE(table.rows.at(1), (TableRow{2.5, QVariant()}));
}

void TestSpreadsheets::rejectsBadFiles_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    // A piece of the expected message, enough to show that the right cause was found and not just
    // that something failed.
    QTest::addColumn<QString>("why");
    QTest::newRow("texto con extensión xls") << "xls"
                                             << "too_small.xls"
                                             << "no es un libro";
    QTest::newRow("xls cifrado") << "xls"
                                 << "issue_385.xls"
                                 << "contraseña";
    // A workbook freexl does not take (it opens it as empty) says so instead of
    // looking empty.
    QTest::newRow("xls que freexl no lee") << "xls"
                                           << "Formate.xls"
                                           << "guárdelo de nuevo";
    QTest::newRow("Excel 4") << "xls"
                             << "biff4_no_format_no_window2.xls"
                             << "anterior a la 97";
    QTest::newRow("xlsx cifrado") << "xlsx"
                                  << "pass_protected.xlsx"
                                  << "contraseña";
    // A password-protected xlsx is wrapped in the same OLE container that an xls uses, so from
    // outside the two look alike and the message has to offer both explanations.
    QTest::newRow("xls como xlsx") << "xlsx"
                                   << "date.xls"
                                   << "contraseña o es de una versión";
    QTest::newRow("texto como xlsx") << "xlsx"
                                     << "too_small.xls"
                                     << "no es un fichero zip";
    QTest::newRow("texto como ods") << "ods"
                                    << "too_small.xls"
                                    << "no es un fichero zip";
    // The words cortado, xmlroto, bomba and sinlibro are keys, not files: rejectsBadFiles builds a
    // file for each. A new key needs its branch there, or the test looks for a file of that name
    // in the data folder.
    QTest::newRow("xlsx cortado") << "xlsx"
                                  << "cortado"
                                  << "dañado";
    QTest::newRow("ods cortado") << "ods"
                                 << "cortado"
                                 << "dañado";
    QTest::newRow("xml roto") << "xlsx"
                              << "xmlroto"
                              << "la hoja «Datos» no se puede leer en la fila 3";
    QTest::newRow("bomba de textos") << "xlsx"
                                     << "bomba"
                                     << "ocupa más de 256 MB";
    QTest::newRow("zip sin libro") << "xlsx"
                                   << "sinlibro"
                                   << "le falta";
    QTest::newRow("no existe") << "xlsx"
                               << "no-existe.xlsx"
                               << "No se puede abrir";
}

// Each bad file gets a Spanish message that names it.
void TestSpreadsheets::rejectsBadFiles() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QString, why);
    QTemporaryDir dir;
    // Stands for the files that exist in the data folder and for the one that does not exist; the
    // branches below replace it with a path in the temporary folder.
    QString path = kData + file;
    if (file == u"cortado") {
        const QString source =
            kData + (format == u"ods" ? "ninos-libreoffice.ods" : "ninos-openpyxl.xlsx");
        QFile in(source);
        QVERIFY(in.open(QIODevice::ReadOnly));
        path = dir.filePath(QStringLiteral("cortado.") + format);
        // Local to this branch, so it is flushed and closed before ReadTable opens the path.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A zip keeps its directory at the end. Without the last 200 bytes the file still begins
        // like a zip but cannot be listed, so it must be called damaged and not foreign.
        out.write(in.readAll().chopped(200));
    } else if (file == u"xmlroto") {
        path = dir.filePath(QStringLiteral("xmlroto.xlsx"));
        MakeZip(path, {{QStringLiteral("xl/workbook.xml"), kWorkbook},
                       {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                       {QStringLiteral("xl/worksheets/sheet1.xml"), SheetXml(kBrokenRows)}});
    } else if (file == u"bomba") {
        path = dir.filePath(QStringLiteral("bomba.xlsx"));
        // Compresses to a few hundred kilobytes and expands past the bound.
        QByteArray strings =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // One megabyte over the 256 MB named in the message. Blanks are allowed between XML
        // elements, so the size is the one thing to object to.
        strings += QByteArray(257 * 1024 * 1024, ' ');
        strings += "</sst>";
        MakeZip(path, {{QStringLiteral("xl/workbook.xml"), kWorkbook},
                       {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                       {QStringLiteral("xl/sharedStrings.xml"), strings},
                       {QStringLiteral("xl/worksheets/sheet1.xml"), SheetXml({})}});
    } else if (file == u"sinlibro") {
        path = dir.filePath(QStringLiteral("sinlibro.xlsx"));
        // A sound zip, so the reader gets past the archive checks and fails on the missing
        // workbook.
        MakeZip(path, {{QStringLiteral("hola.txt"), "hola"}});
    }
    // ReadTable goes through to the last row, so an error counts whether it comes on opening, on
    // reading the names or halfway down the sheet.
    const QString message = ErrorOf([&] { ReadTable(format, path); });
    // The name is taken from path and not from file, because a generated file has an extension
    // that its key lacks: cortado becomes cortado.ods.
    QVERIFY2(message.contains(QFileInfo(path).fileName()), qPrintable(message));
    QVERIFY2(message.contains(why), qPrintable(message));
}

void TestSpreadsheets::rejectsBadCells_data() {
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("why");
    // An xlsx stores numbers with a point whatever the user's language, so 1,5 is a bad value and
    // must not be read as one and a half, nor as 15.
    QTest::newRow("número")
        << QByteArray(kCommaNumberCell)
        << "la celda C5 de la hoja «Datos» tiene el valor «1,5», que no es un número";
    QTest::newRow("texto compartido")
        << QByteArray(kMissingSharedStringCell) << "la celda C5 de la hoja «Datos»";
    QTest::newRow("fecha ISO") << QByteArray(kBadIsoDateCell) << "no es una fecha";
}

// A bad value names the file, the sheet, the row and the column.
void TestSpreadsheets::rejectsBadCells() {
    QFETCH(QByteArray, cell);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("celda.xlsx"));
    // kHeaderAndRowStart leaves its last row open; the cell under test goes into it and the
    // closing tag is added here. No shared texts part is written, so a cell that refers to one has
    // nothing to find.
    MakeZip(path, {{QStringLiteral("xl/workbook.xml"), kWorkbook},
                   {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
                   {QStringLiteral("xl/worksheets/sheet1.xml"),
                    SheetXml(kHeaderAndRowStart + cell + "</row>")}});
    const QString message = ErrorOf([&] { ReadTable(QStringLiteral("xlsx"), path); });
    QVERIFY2(message.contains(QStringLiteral("celda.xlsx")), qPrintable(message));
    QVERIFY2(message.contains(why), qPrintable(message));
}

void TestSpreadsheets::rejectsUnknownSheet() {
    // The file itself is good, as other tests read it, so the error can come only from asking for
    // the sheet. The whole sentence is compared, not a piece of it.
    const QString message =
        ErrorOf([] { ReadTable(QStringLiteral("xlsx"), kData + "ninos-openpyxl.xlsx", "Otra"); });
    QCOMPARE(message, QStringLiteral(
                          "El fichero ninos-openpyxl.xlsx no tiene ninguna hoja llamada «Otra»."));
}

void TestSpreadsheets::writtenFileReadsBack_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("xls") << "xls";
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("ods") << "ods";
}

// What a writer stores, its reader gives back: names, types and every value.
void TestSpreadsheets::writtenFileReadsBack() {
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.") + format);
    // Excel forbids the colon and the slash in sheet names. Each gives way to a space, and the
    // colon's merges with the one after it, so the sheet comes back as Niños curso 2024 2025.
    const auto writer =
        CreateTableWriter(format, path, SampleColumns(), QStringLiteral("Niños: curso 2024/2025"));
    for (const TableRow& row : SampleRows())
        writer->writeRow(row);
    writer->finish();
    // Hidden files are listed as well, so a temporary file left behind under a dotted name would
    // be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("salida.") + format});

    const Table table = ReadTable(format, path);
    QCOMPARE(table.sheets, QStringList{QStringLiteral("Niños curso 2024 2025")});
    QCOMPARE(Names(table.columns), Names(SampleColumns()));
    for (size_t i = 0; i < table.columns.size(); ++i)
        QCOMPARE(table.columns[i].type, SampleColumns()[i].type);
    // The names take row 1, so the four samples fall in rows 2 to 5.
    QCOMPARE(table.rowNumbers, (QList<int>{2, 3, 4, 5}));
    // Compares whole rows, so nulls must come back as nulls, and the leading, double and tab
    // blanks of the third sample must be intact.
    QCOMPARE(table.rows, SampleRows());
}

void TestSpreadsheets::abandonedWriterLeavesEarlierFile_data() {
    QTest::addColumn<QString>("format");
    // Formats for documents keep the same promise as the spreadsheets. No reader is needed, since
    // the test compares the bytes of the earlier file.
    for (const char* format : {"xls", "xlsx", "ods", "docx", "rtf"})
        QTest::newRow(format) << format;
}

// A writer dropped before finish() (an export that failed half way) leaves the earlier file
// as it was, and no temporary file beside it.
void TestSpreadsheets::abandonedWriterLeavesEarlierFile() {
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anterior.") + format);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("contenido anterior");
    // Closed so that its content is on disk before the writer starts, and so that it can be opened
    // again for reading at the end.
    earlier.close();
    {
        // The block ends the writer's life without finish(), which is what happens when an
        // exception cuts an export short.
        const auto writer = CreateTableWriter(format, path, SampleColumns(), {});
        for (const TableRow& row : SampleRows())
            writer->writeRow(row);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("anterior.") + format});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("contenido anterior"));
}

void TestSpreadsheets::xlsxReadByOpenpyxl_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C") << QByteArray("C");
    // A Spanish desktop: the C library's decimal mark is a comma.
    QTest::newRow("es_ES") << QByteArray(test::kSpanishLocale);
}

// Numbers are numbers, column widths and margins are readable, whatever the process's locale.
void TestSpreadsheets::xlsxReadByOpenpyxl() {
    QFETCH(QByteArray, locale);
    if (!PythonHas(QStringLiteral("openpyxl")))
        QSKIP("python3-openpyxl no está instalado");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.xlsx"));
    {
        // Declared before the writer in the same block, so the locale holds while the workbook is
        // created, filled and finished, wherever the numbers are turned into text. With a comma,
        // 1350.75 would be written as 1350,75.
        const test::ProcessLocale written(locale.constData());
        // The system may not have the Spanish locale installed; the row is then skipped, as it
        // would prove nothing.
        if (!written.active())
            QSKIP(test::kNoSpanishLocale);
        const auto writer = CreateTableWriter(QStringLiteral("xlsx"), path, SampleColumns(),
                                              QStringLiteral("Niños"));
        for (const TableRow& row : SampleRows())
            writer->writeRow(row);
        writer->finish();
    }
    QString error;
    // The lines are read below with value(), which gives an empty text past the end, so a dump
    // that is too short fails a comparison instead of stopping the program.
    const QStringList lines = Python(kOpenpyxlDump, {path}, &error).split(u'\n');
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The range ends at F5: six columns, and the names row plus four samples.
    QCOMPARE(lines.value(0), QStringLiteral("Niños|A2|A1:F5"));
    QCOMPARE(lines.value(1), Names(SampleColumns()).join(u'|'));
    QCOMPARE(lines.value(2), QStringLiteral("Lucía Pérez|1350.75|2023-03-05T00:00:00|08:30:15|"
                                            "2024-09-02T09:00:00|1"));
    QCOMPARE(lines.value(4), QStringLiteral("  dos espacios  y\ttab|||||3"));
    QCOMPARE(lines.value(5), QStringLiteral("|0|2099-12-31T00:00:00|00:00:01||123456789"));
    QCOMPARE(lines.value(6), QStringLiteral("bold"));
}

// The folder gone before the workbook is put together: the message is the program's own.
void TestSpreadsheets::xlsxFailureIsSaidInSpanish() {
    QTemporaryDir dir;
    // A folder inside the temporary one, so that it can be removed while dir itself stays.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("hojas")));
    const QString path = dir.filePath(QStringLiteral("hojas/salida.xlsx"));
    // The folder still exists at this point, so creating the writer and adding rows work as usual
    // and the failure is left for finish().
    const auto writer = CreateTableWriter(QStringLiteral("xlsx"), path, SampleColumns(), {});
    for (const TableRow& row : SampleRows())
        writer->writeRow(row);
    QVERIFY(QDir(dir.filePath(QStringLiteral("hojas"))).removeRecursively());
    // The whole message is compared, so a text coming from a library in another language would not
    // pass.
    QCOMPARE(ErrorOf([&] { writer->finish(); }),
             QStringLiteral("No se puede escribir el fichero salida.xlsx: no se pudo crear el "
                            "fichero (compruebe que la carpeta existe, que se puede escribir en "
                            "ella y que queda espacio)."));
}

void TestSpreadsheets::xlsReadByXlrd() {
    if (!PythonHas(QStringLiteral("xlrd")))
        QSKIP("python3-xlrd no está instalado");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salida.xls"));
    const auto writer =
        CreateTableWriter(QStringLiteral("xls"), path, SampleColumns(), QStringLiteral("Niños"));
    for (const TableRow& row : SampleRows())
        writer->writeRow(row);
    writer->finish();
    QString error;
    const QStringList lines = Python(kXlrdDump, {path}, &error).split(u'\n');
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Five rows, the names included, and six columns.
    QCOMPARE(lines.value(0), QStringLiteral("# Niños 5 6"));
    QCOMPARE(lines.value(1), Names(SampleColumns()).join(u'|'));
    // A time is stored as a fraction of a day: 08:30:15 is 30615 of 86400 seconds, about 0.354.
    // With no whole days it falls on day zero, which the dump shows as 1899-12-31.
    QCOMPARE(lines.value(2), QStringLiteral("Lucía Pérez|1350.75|2023-03-05T00:00:00|"
                                            "1899-12-31T08:30:15|2024-09-02T09:00:00|1.0"));
    // Only the first field is compared, for the characters outside Latin-1 and the ones that XML
    // would escape.
    QCOMPARE(lines.value(3).section(u'|', 0, 0), QStringLiteral("Íker «Núñez» & <Roca> € 漢字 ☺"));
    QCOMPARE(lines.value(6), QStringLiteral("bold"));
}

// Shared texts pass the size of one record and go on in further ones, sometimes in the
// middle of a text.
void TestSpreadsheets::xlsKeepsManyLongTexts() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("textos.xls"));
    const std::vector<TableColumn> columns{{QStringLiteral("Texto"), CellType::Text, 0, 0}};
    std::vector<TableRow> rows;
    // The number in front makes each text different, so none can be stored once for several cells.
    // The piece is repeated 1 to 60 times, so the ends of records fall at changing places within
    // the texts.
    for (int i = 0; i < 3000; ++i) {
        // Ω lies outside Latin-1 and ñ inside it. BIFF8 has a form of two bytes per character and
        // one of a single byte, and the mix gives cause for both. Both pieces end in a blank,
        // which must come back too.
        const QString piece = i % 3 == 0 ? QStringLiteral("Ωmega ") : QStringLiteral("año ");
        rows.push_back({QString::number(i) + u' ' + piece.repeated(1 + i % 60)});
    }
    const auto writer = CreateTableWriter(QStringLiteral("xls"), path, columns, {});
    for (const TableRow& row : rows)
        writer->writeRow(row);
    writer->finish();
    const Table table = ReadTable(QStringLiteral("xls"), path);
    // Checked first, because a failed QCOMPARE leaves the test and so keeps the loop below from
    // indexing past the end.
    QCOMPARE(table.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(table.rows[i], rows[i]);
}

void TestSpreadsheets::xlsStartsNewSheetPastRowLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largo.xls"));
    const std::vector<TableColumn> columns{{QStringLiteral("Número"), CellType::Number, 0, 0}};
    const auto writer =
        CreateTableWriter(QStringLiteral("xls"), path, columns, QStringLiteral("Datos"));
    // An xls sheet holds 65536 rows and the names take one, which leaves 65535 for data. The
    // values count from 1, so each equals its place in the whole export.
    for (int i = 1; i <= 70000; ++i)
        writer->writeRow({double(i)});
    writer->finish();
    const Table first = ReadTable(QStringLiteral("xls"), path);
    // The second sheet takes the name of the first with a number added, and its caller does not
    // have to ask for it.
    QCOMPARE(first.sheets, (QStringList{QStringLiteral("Datos"), QStringLiteral("Datos (2)")}));
    QCOMPARE(first.rows.size(), size_t(65535));
    const Table second = ReadTable(QStringLiteral("xls"), path, QStringLiteral("Datos (2)"));
    // The names are written again at the top of the new sheet; without them the reader could take
    // its first number as a name.
    QCOMPARE(second.columns.at(0).name, QStringLiteral("Número"));
    QCOMPARE(second.rows.size(), size_t(70000 - 65535));
    // The first sheet ends with 65535, so the second must begin with 65536: no row is lost or
    // repeated at the change. The remaining 4465 rows are all there.
    QCOMPARE(second.rows.front().front(), QVariant(65536.0));
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc file
// included after it is needed because the Q_OBJECT class is declared in a .cpp and not in a
// header.
QTEST_GUILESS_MAIN(TestSpreadsheets)
#include "tst_spreadsheets.moc"
