// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting a grid view: its columns under their captions, its rows in the view's order,
// stored values, cancelling, the shared cursor, and the clipboard texts.

#include "formats/tablefile.h"
#include "formats/viewexport.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// A cell read back from any format, as one comparable text.
QString plain(const QVariant& value) {
    // Null and invalid values both become an empty text, so a blank date and a blank name compare
    // alike however the format gives them back.
    if (!value.isValid() || value.isNull())
        return {};
    // Fifteen significant digits print 99.25 as "99.25" and a code read as the double 3.0 as "3",
    // the same text as an integer 3 gives below.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The time part is dropped, so a format that reads dates back as date-times still compares
    // equal to one that gives plain dates.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

// A file that can't be opened gives the same empty array as an empty one, so callers have to check
// its existence separately.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestViewExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesTheViewsColumnsAndRowsInItsOrder_data();
    void writesTheViewsColumnsAndRowsInItsOrder();
    void cancellingLeavesNoFileAndTheEarlierOneIntact_data();
    void cancellingLeavesNoFileAndTheEarlierOneIntact();
    void theSharedCursorDoesNotMove();
    void clipboardHoldsTabSeparatedTextAndAnHtmlTable();
    void aViewShowingTheCounterCopiesItsNumbers();

private:
    ViewExport view() const;
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is also destroyed before it: the database goes before the folder
    // that holds it.
    std::unique_ptr<DataModule> module_;
    // The ids of the records, by code.
    std::map<int, std::int64_t> ids_;
};

void TestViewExport::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // The database gets a folder of its own, so the top of dir_ holds nothing but exported files
    // and the cancelling test can list them.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("db")));
    module_ = std::make_unique<DataModule>(
        SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db"))));
    DeclarationDataset& data = module_->hacienda();
    // A fixed date for today keeps the outcome from depending on the day the tests run.
    data.setTodayProvider([] { return QDate(2024, 6, 1); });
    // Between them the records have an accented letter, an ampersand that HTML must escape, a
    // whole amount, and a record with neither name nor date.
    const struct {
        int code;
        const char* name;
        double january;
        QDate born;
    } records[] = {{1, "ANA LÓPEZ", 120.5, QDate(2021, 3, 9)},
                   {2, "LUIS & PEPE", 80, QDate(2020, 11, 30)},
                   {3, "", 99.25, QDate()}};
    for (const auto& record : records) {
        data.append();
        data.setNumber(FieldId::Codnin, record.code);
        data.setNumber(FieldId::Ano, 2023);
        // For an empty name the field isn't set at all, so record 3 tests a field left as append()
        // gave it, not one given an empty text. The invalid birth date below is left out in the
        // same way.
        if (*record.name)
            data.setText(FieldId::Nombre, QString::fromUtf8(record.name));
        data.setNumber(FieldId::Ene, record.january);
        if (record.born.isValid())
            data.setDate(FieldId::fecnac, record.born);
        data.post();
    }
    data.first();
    std::vector<int> rows;
    for (int row = 0; row < data.recordCount(); ++row)
        rows.push_back(row);
    // Ids come back in the order of the rows asked for. Storing them under row + 1 works as long
    // as the records stand in code order, row 0 holding code 1; a new record must keep to that
    // sequence.
    const std::vector<std::int64_t> ids = data.recordIds(rows);
    for (int row = 0; row < data.recordCount(); ++row)
        ids_[row + 1] = ids[static_cast<std::size_t>(row)];
}

// The order matters: the module has its database inside the folder, and an open file can keep the
// folder from being removed on some platforms.
void TestViewExport::cleanup() {
    module_.reset();
    dir_.reset();
}

// The view as a grid would give it: code 2 filtered out, descending code, the name column
// moved before the code and the year hidden.
ViewExport TestViewExport::view() const {
    // Each call builds a new export over the shared dataset. The id list alone settles which rows
    // appear and in what order, here code 3 and then code 1; at() throws if init() stored no id
    // for the code.
    return ViewExport(module_->hacienda(),
                      {{FieldId::Nombre, QStringLiteral("Nombre")},
                       {FieldId::Codnin, QStringLiteral("Codigo")},
                       {FieldId::Ene, QStringLiteral("ImpEne")},
                       {FieldId::fecnac, QStringLiteral("FecNac")}},
                      {ids_.at(3), ids_.at(1)});
}

// One case for each format that can be both written and read, since the check reads the file back.
// A format added to the table with both abilities is tested with no change here.
void TestViewExport::writesTheViewsColumnsAndRowsInItsOrder_data() {
    QTest::addColumn<QString>("format");
    for (const TableFormat& format : TableFormats()) {
        if (format.canWrite && format.canRead)
            QTest::newRow(qPrintable(format.key)) << format.key;
    }
}

void TestViewExport::writesTheViewsColumnsAndRowsInItsOrder() {
    QFETCH(QString, format);
    const QString file =
        path(QStringLiteral("vista.") + FindTableFormat(format)->extensions.first());
    // The result counts records and not the caption line, so the two ids give 2. An empty optional
    // would mean that the export was cancelled.
    QCOMPARE(view().writeFile(format, file, QStringLiteral("Modelo 233")), std::optional<int>(2));

    const auto reader = OpenTableReader(format, file);
    QStringList names;
    for (const TableColumn& column : reader->columns())
        names << column.name;
    QCOMPARE(names, QStringList({QStringLiteral("Nombre"), QStringLiteral("Codigo"),
                                 QStringLiteral("ImpEne"), QStringLiteral("FecNac")}));
    QList<QStringList> rows;
    TableRow row;
    // The same row object is filled again on each pass, so its cells are turned into texts before
    // the next read.
    while (reader->readRow(row)) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << plain(cell);
        rows << cells;
    }
    // Stored values with all their decimals (text files and XML carry them as text, with the
    // decimal comma); the blank name and date stay blank.
    const bool textual = format == u"texto" || format == u"xml";
    // The rows follow the id list: code 3 with blank name and date, then code 1. The amount 120.5
    // reads "120,50" from the textual formats, with two decimals, and "120.5" from the others.
    const QList<QStringList> expected = {
        {QString(), QStringLiteral("3"),
         textual ? QStringLiteral("99,25") : QStringLiteral("99.25"), QString()},
        {QStringLiteral("ANA LÓPEZ"), QStringLiteral("1"),
         textual ? QStringLiteral("120,50") : QStringLiteral("120.5"),
         QStringLiteral("09/03/2021")}};
    QCOMPARE(rows, expected);
}

void TestViewExport::cancellingLeavesNoFileAndTheEarlierOneIntact_data() {
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("sin fichero anterior") << false;
    QTest::newRow("con fichero anterior") << true;
}

void TestViewExport::cancellingLeavesNoFileAndTheEarlierOneIntact() {
    QFETCH(bool, earlierFile);
    const QString file = path(QStringLiteral("vista.xls"));
    if (earlierFile) {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The text is no valid workbook, so any write to the file would show. The QFile closes at
        // the end of this block, which puts the bytes on disk before the export starts.
        earlier.write("anterior");
    }
    int calls = 0;
    // Returning false stops the export. For the two rows of view() the first report is (1, 2),
    // which gives false; any other figures would let the export finish and fail the test.
    const auto cancelAfterFirstRow = [&](int done, int total) {
        ++calls;
        return !(done == 1 && total == 2);
    };
    QCOMPARE(view().writeFile(QStringLiteral("xls"), file, {}, cancelAfterFirstRow), std::nullopt);
    // A single call shows that no further row is reported once the callback has said stop.
    QCOMPARE(calls, 1);
    QCOMPARE(QFileInfo::exists(file), earlierFile);
    if (earlierFile)
        QCOMPARE(contentsOf(file), QByteArray("anterior"));
    // No temporary file is left beside it either.
    QStringList left = QDir(dir_->path()).entryList(QDir::Files);
    // Just files are listed, so the database folder doesn't count.
    QCOMPARE(left, earlierFile ? QStringList{QStringLiteral("vista.xls")} : QStringList{});
}

void TestViewExport::theSharedCursorDoesNotMove() {
    DeclarationDataset& data = module_->hacienda();
    data.moveTo(1);
    // The code is kept besides the position, so a cursor at the right number but on another record
    // would also be noticed.
    const double code = data.number(FieldId::Codnin);
    // Only the presence of a result is checked here: the export ran to its end.
    QVERIFY(view().writeFile(QStringLiteral("texto"), path(QStringLiteral("vista.txt")), {}));
    QVERIFY(view().clipboardTable());
    QCOMPARE(data.recNo(), 1);
    QCOMPARE(data.number(FieldId::Codnin), code);
}

void TestViewExport::clipboardHoldsTabSeparatedTextAndAnHtmlTable() {
    // The ids stand in the order 2, 3, 1, which neither ascending nor descending code would give,
    // so the output can only match by following the list.
    const ViewExport twoColumns(module_->hacienda(),
                                {{FieldId::Nombre, QStringLiteral("Nombre <alumno>")},
                                 {FieldId::Ene, QStringLiteral("Imp.Ene")},
                                 {FieldId::fecnac, QStringLiteral("Fec.Nac")}},
                                {ids_.at(2), ids_.at(3), ids_.at(1)});
    const std::optional<ClipboardTable> table = twoColumns.clipboardTable();
    QVERIFY(table);
    QCOMPARE(table->rows, 3);
    // Blank cells keep their tabs, so record 3 becomes "\t99,25\t" and its amount stays in the
    // second column. The angle brackets in the caption are left as they are, since this is plain
    // text.
    QCOMPARE(table->text, QStringLiteral("Nombre <alumno>\tImp.Ene\tFec.Nac\r\n"
                                         "LUIS & PEPE\t80,00\t30/11/2020\r\n"
                                         "\t99,25\t\r\n"
                                         "ANA LÓPEZ\t120,50\t09/03/2021\r\n"));
    // The same cells as in the text, but with "<", ">" and "&" escaped in captions and values
    // alike; a blank cell still gets its td pair, which keeps the columns aligned.
    QCOMPARE(
        table->html,
        QStringLiteral("<table border=\"1\">\n"
                       "<tr><th>Nombre &lt;alumno&gt;</th><th>Imp.Ene</th><th>Fec.Nac</th></tr>\n"
                       "<tr><td>LUIS &amp; PEPE</td><td>80,00</td><td>30/11/2020</td></tr>\n"
                       "<tr><td></td><td>99,25</td><td></td></tr>\n"
                       "<tr><td>ANA LÓPEZ</td><td>120,50</td><td>09/03/2021</td></tr>\n"
                       "</table>\n"));
}

// The presentation dialog's grid shows `Auto`.
void TestViewExport::aViewShowingTheCounterCopiesItsNumbers() {
    const ViewExport counter(
        module_->hacienda(),
        {{FieldId::Codnin, QStringLiteral("Codigo")}, {FieldId::Auto, QStringLiteral("Auto")}},
        {ids_.at(2), ids_.at(1)});
    const QString file = path(QStringLiteral("contador.dbf"));
    QCOMPARE(counter.writeFile(QStringLiteral("dbase"), file, {}), std::optional<int>(2));
    const auto reader = OpenTableReader(QStringLiteral("dbase"), file);
    QCOMPARE(reader->columns().at(1).type, CellType::Number);
    TableRow row;
    QVERIFY(reader->readRow(row));
    QCOMPARE(plain(row.at(1)), QString::number(ids_.at(2)));
    const std::optional<ClipboardTable> table = counter.clipboardTable();
    QVERIFY(table);
    QCOMPARE(table->text,
             QStringLiteral("Codigo\tAuto\r\n2\t%1\r\n1\t%2\r\n").arg(ids_.at(2)).arg(ids_.at(1)));
}

// No GUI application is created: the clipboard test compares the returned texts and never touches
// the system clipboard.
QTEST_GUILESS_MAIN(TestViewExport)
#include "tst_viewexport.moc"
