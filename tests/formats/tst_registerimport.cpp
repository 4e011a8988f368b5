// SPDX-License-Identifier: GPL-3.0-or-later
// Importing table files into the declaration table: names matched without a mapping, explicit
// mappings, key fields, and a failed import that leaves the table as it was.

#include "core/error.h"
#include "formats/registerexport.h"
#include "formats/registerimport.h"
#include "formats/tablefile.h"
#include "register/datamodule.h"
#include "register/sqlstore.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

// Writes small table files into a temporary folder, imports them into a declaration store and
// compares the summary, the error text and the stored records with what is expected. Helpers turn
// a thrown error into text, build files from bytes or typed cells, and flatten the store into
// lines, so that a snapshot taken before an import can be compared with the table after it. Each
// test starts on a fresh SQLite store in its own folder; some take that store over, or use a
// PostgreSQL one instead, to run the same checks on several backends.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TarsellError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// The file is closed when the function returns, so a reader opened next finds all the bytes on
// disk.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// finish() comes after the last row, and the writer is gone on return, before the file is opened
// for reading.
void writeTable(const QString& format, const QString& path, const std::vector<TableColumn>& columns,
                const std::vector<TableRow>& rows) {
    const auto writer = CreateTableWriter(format, path, columns);
    for (const TableRow& row : rows)
        writer->writeRow(row);
    writer->finish();
}

// Every record of the store, a line each: what a failed import must leave untouched.
QStringList contents(DeclarationStore& store) {
    QStringList lines;
    std::vector<DeclarationRecord> records;
    // The lines follow the load order, so a snapshot also notices a record that changes its place.
    const std::vector<std::int64_t> ids = store.loadOrder();
    store.fetch(ids, records);
    for (const DeclarationRecord& record : records) {
        QStringList cells;
        for (const FieldDef& f : Fields()) {
            // A null field, or one that cannot be written, still gives an empty cell, which keeps
            // one cell per field in each line.
            if (!IsWritable(f.id) || record.isNull(f.id)) {
                cells << QString();
                continue;
            }
            switch (f.type) {
                case FieldType::Number:
                    // Seventeen significant digits tell any two different doubles apart, so even a
                    // change in the last bit shows in the comparison.
                    cells << QString::number(record.number(f.id), 'g', 17);
                    break;
                case FieldType::Date:
                    cells << record.dateValue(f.id).date().toString(Qt::ISODate);
                    break;
                default:
                    cells << record.text(f.id);
            }
        }
        lines << cells.join(u'|');
    }
    return lines;
}

// Searches the whole table and gives the first match in load order, or a default record when the
// code is not there. The exact comparison of doubles works because the codes asked for are small
// whole numbers.
DeclarationRecord recordWithCode(DeclarationStore& store, double code) {
    std::vector<DeclarationRecord> records;
    store.fetch(store.loadOrder(), records);
    for (const DeclarationRecord& record : records) {
        if (record.number(FieldId::Codnin) == code)
            return record;
    }
    return {};
}

// A CSV of `count` rows with codes from 10 up and Mens 1, where the rows of `replaced` (1-based)
// hold the given "Codnin,Mens" instead.
QByteArray manyRows(int count, const QMap<int, QByteArray>& replaced) {
    QByteArray bytes = "Codnin,Mens\r\n";
    for (int row = 1; row <= count; ++row) {
        bytes += replaced.value(row, QByteArray::number(row + 9) + ",1") + "\r\n";
    }
    return bytes;
}

}  // namespace

// QTest calls the private slots by itself and feeds each test from the slot of the same name
// ending in _data. It runs init() and cleanup() around every data row, so no row sees the records
// of another.
class TestRegisterImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void paradoxTableOfTheOldSystemNeedsNoMapping();
    void exportedTablesImportBack_data();
    void exportedTablesImportBack();
    void namesMatchWithoutCaseOrAccentsAndMappingOverrides();
    void keyFieldsUpdateInsteadOfAppending();
    void failedImportLeavesTableUnchanged_data();
    void failedImportLeavesTableUnchanged();
    void cancelledImportLeavesTableUnchanged();
    void mappedOnlyLeavesOtherColumnsOut();
    void previewShowsValuesAsStoredAndMarksProblems();
    void appendedRowsWithoutACodeTakeTheNextCodes_data();
    void appendedRowsWithoutACodeTakeTheNextCodes();
    void rowsWithoutValuesAreLeftOutAndCounted_data();
    void rowsWithoutValuesAreLeftOutAndCounted();
    void aDatabaseFailureIsToldAsOne_data();
    void aDatabaseFailureIsToldAsOne();
    // Runs once, after the last test, and not after each row as cleanup() does.
    void cleanupTestCase() { test::DropTestDatabase(); }

private:
    // The fixture's SQLite store read directly ("sqlite") or through Qt SQL ("sqlite-qt"), or an
    // empty PostgreSQL table ("postgresql").
    std::unique_ptr<SqlDeclarationStore> takeStore(const QString& backend);
    std::unique_ptr<QTemporaryDir> dir_;
    // Empty after takeStore() has handed the store to a test; init() opens a new one for the next
    // row.
    std::unique_ptr<SqlDeclarationStore> store_;
    QString path(const QString& name) const { return dir_->filePath(name); }
};

void TestRegisterImport::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("db")));
    store_ = SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db")));
}

// The store goes first, so that its database is closed before the temporary folder is deleted with
// the files in it.
void TestRegisterImport::cleanup() {
    store_.reset();
    dir_.reset();
}

// The old system's table: every stored field under its own name, the counter among them.
void TestRegisterImport::paradoxTableOfTheOldSystemNeedsNoMapping() {
    std::vector<TableColumn> columns = RegisterExportColumns();
    // Places the counter just before Ene, the position the two checks below confirm. They fail if
    // the export columns change order and index 21 is no longer the right place.
    columns.insert(columns.begin() + 21, {QStringLiteral("Auto"), CellType::Number, 0, 0});
    QCOMPARE(columns[21].name, QStringLiteral("Auto"));
    QCOMPARE(columns[22].name, QStringLiteral("Ene"));
    // Gives the index of a column by its exact name, or columns.size() when there is none. The
    // result is used as an index straight away, so only names that exist may be asked for.
    const auto column = [&](const char* name) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name == QLatin1String(name))
                return i;
        }
        return columns.size();
    };
    // Cells that are not assigned below stay null, which is how the first record comes to have no
    // Nif.
    std::vector<TableRow> rows(2, TableRow(columns.size()));
    rows[0][column("Codnin")] = 7.0;
    rows[0][column("Ano")] = 2018.0;
    rows[0][column("Auto")] = 7.0;
    rows[0][column("nombren")] = QStringLiteral(u"Lucía");
    rows[0][column("1apell")] = QStringLiteral(u"Núñez");
    rows[0][column("fecnac")] = QDate(2016, 5, 4);
    rows[0][column("Mens")] = 1234.56;
    rows[0][column("Ene1")] = QStringLiteral("S");
    rows[1][column("Codnin")] = 8.0;
    rows[1][column("Auto")] = 8.0;
    rows[1][column("Nif")] = QStringLiteral("12345678Z");
    const QString file = path(QStringLiteral("aeat2018.DB"));
    writeTable(QStringLiteral("paradox"), file, columns, rows);

    const auto reader = OpenTableReader(QStringLiteral("paradox"), file);
    RegisterImportOptions options;
    // With Skip, a column that matches no field is listed in the summary and the import goes on;
    // here that is the counter, Auto.
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    const RegisterImportSummary summary = ImportIntoRegister(*reader, *store_, options);
    QCOMPARE(summary.appended, 2);
    QCOMPARE(summary.skippedColumns, QStringList{QStringLiteral("Auto")});

    const DeclarationRecord first = recordWithCode(*store_, 7);
    QCOMPARE(first.number(FieldId::Ano), 2018.0);
    QCOMPARE(first.text(FieldId::nombren), QStringLiteral(u"Lucía"));
    QCOMPARE(first.text(FieldId::apell1), QStringLiteral(u"Núñez"));
    QCOMPARE(first.dateValue(FieldId::fecnac).date(), QDate(2016, 5, 4));
    QCOMPARE(first.number(FieldId::Mens), 1234.56);
    QCOMPARE(first.text(FieldId::Ene1), QStringLiteral("S"));
    // An empty cell in the file has to arrive as null, not as an empty text.
    QVERIFY(first.isNull(FieldId::Nif));
    QCOMPARE(recordWithCode(*store_, 8).text(FieldId::Nif), QStringLiteral("12345678Z"));
}

void TestRegisterImport::exportedTablesImportBack_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("paradox") << "paradox"
                             << "tarsell.db";
    QTest::newRow("dbase") << "dbase"
                           << "tarsell.dbf";
    QTest::newRow("sqlite") << "sqlite"
                            << "tarsell.sqlite";
}

void TestRegisterImport::exportedTablesImportBack() {
    QFETCH(QString, format);
    QFETCH(QString, name);
    // UTF-8 bytes. The text is cut after \xAD because the letter a that follows is a hexadecimal
    // digit and would be taken as part of the escape. The second record has only a code and a
    // year, to see that empty fields also survive the round trip.
    writeBytes(path(QStringLiteral("in.csv")),
               "Codnin,Ano,Baseimponible,nombren,1apell,fecnac,Mens,Dic,Ene1\r\n"
               "1,2024,12.5,Luc\xC3\xAD"
               "a,P\xC3\xA9rez,05/03/2023,1200.25,-3.5,S\r\n"
               "2,2023,,,,,,,\r\n");
    {
        QFile csv(path(QStringLiteral("in.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const auto reader = OpenTableReader(QStringLiteral("texto"), csv.fileName());
        ImportIntoRegister(*reader, *store_);
    }
    const QStringList before = contents(*store_);
    QCOMPARE(before.size(), 2);

    // The module gets a store of its own, opened on the same database folder, so that store_ stays
    // with the fixture.
    DataModule module(SqlDeclarationStore::openSqlite(dir_->filePath(QStringLiteral("db"))));
    QCOMPARE(ExportRegister(module.hacienda(), format, path(name)), 2);

    // The copy goes into an empty database in another folder; in the first one, codes 1 and 2 are
    // already taken.
    QTemporaryDir other;
    QVERIFY(QDir(other.path()).mkdir(QStringLiteral("db")));
    const auto copy = SqlDeclarationStore::openSqlite(other.filePath(QStringLiteral("db")));
    const auto reader = OpenTableReader(format, path(name));
    RegisterImportOptions options;
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    const RegisterImportSummary summary = ImportIntoRegister(*reader, *copy, options);
    QCOMPARE(summary.appended, 2);
    // Every exported column has to find its field again by name alone, even in dBase, whose field
    // names hold ten characters at most while Baseimponible has thirteen.
    QCOMPARE(summary.skippedColumns, QStringList());
    QCOMPARE(contents(*copy), before);
}

void TestRegisterImport::namesMatchWithoutCaseOrAccentsAndMappingOverrides() {
    const QString file = path(QStringLiteral("alumnos.txt"));
    // "AÑO" is Ano, "NOMBREN" nombren; "Nombre del niño" goes to nombren by the mapping, which
    // takes the field from the column of the same name.
    writeBytes(file,
               "CODNIN;A\xD1O;NOMBREN;Nombre del ni\xF1o;Observaciones\r\n"
               "1;2024;no;Luc\xED"
               "a;x\r\n");
    // The file is in Latin-1 (D1 is Ñ, F1 is ñ, ED is í) and separated by semicolons. The reader
    // is told neither.
    const auto reader = OpenTableReader(QStringLiteral("texto"), file);
    RegisterImportOptions options;
    // Each entry gives the field first and the file's column second. The column is written here
    // with a small n and in the file with a capital one, so mapped names are also matched without
    // case.
    options.mapping = {{QStringLiteral("nombren"), QStringLiteral(u"nombre del niño")}};
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    const RegisterImportSummary summary = ImportIntoRegister(*reader, *store_, options);
    QCOMPARE(summary.appended, 1);
    // NOMBREN would match nombren by its name, but the mapping has given that field to another
    // column, so it is left out and its value "no" is not stored.
    QCOMPARE(summary.skippedColumns, (QStringList{"NOMBREN", "Observaciones"}));
    const DeclarationRecord record = recordWithCode(*store_, 1);
    QCOMPARE(record.number(FieldId::Ano), 2024.0);
    QCOMPARE(record.text(FieldId::nombren), QStringLiteral(u"Lucía"));
}

void TestRegisterImport::keyFieldsUpdateInsteadOfAppending() {
    const QString first = path(QStringLiteral("primero.csv"));
    writeBytes(first, "Codnin,nombren,Mens\r\n1,ANA,10\r\n2,LUIS,20\r\n");
    // Without key fields both rows are appended, which gives the later imports the codes 1 and 2
    // to find.
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), first), *store_);

    const QString second = path(QStringLiteral("segundo.dbf"));
    writeTable(QStringLiteral("dbase"), second,
               {{QStringLiteral("Codnin"), CellType::Number, 10, 0},
                {QStringLiteral("Mens"), CellType::Number, 15, 2}},
               {{2.0, 25.5}, {3.0, 30.0}});
    RegisterImportOptions options;
    // A row whose Codnin is already in the table updates that record and any other is appended: of
    // the dBase file's rows, code 2 updates and code 3 is new.
    options.keyFields = {QStringLiteral("Codnin")};
    const RegisterImportSummary summary =
        ImportIntoRegister(*OpenTableReader(QStringLiteral("dbase"), second), *store_, options);
    QCOMPARE(summary.appended, 1);
    QCOMPARE(summary.updated, 1);
    QCOMPARE(recordWithCode(*store_, 2).number(FieldId::Mens), 25.5);
    // The dBase file has no nombren column, so the update leaves the name as it was.
    QCOMPARE(recordWithCode(*store_, 2).text(FieldId::nombren), QStringLiteral("LUIS"));
    QCOMPARE(store_->loadOrder().size(), std::size_t(3));

    // An imported column that is empty in the file empties the field; the others stay.
    const QString third = path(QStringLiteral("tercero.csv"));
    writeBytes(third, "Codnin,nombren\r\n1,\r\n");
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), third), *store_, options);
    QVERIFY(recordWithCode(*store_, 1).isNull(FieldId::nombren));
    // Mens is not a column of the third file and keeps the 10 of the first import.
    QCOMPARE(recordWithCode(*store_, 1).number(FieldId::Mens), 10.0);
}

void TestRegisterImport::failedImportLeavesTableUnchanged_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");  // for text and XML
    QTest::addColumn<QString>("message");
    // The row with code 5 is good and comes before the bad one, so the test also shows that rows
    // already handled do not stay.
    QTest::newRow("not a date")
        << "texto" << QByteArray("Codnin,fecnac\r\n5,01/01/2020\r\n6,2020-01-31\r\n")
        << QStringLiteral(
               u"Línea 3, columna «fecnac»: «2020-01-31» no es una fecha válida (dd/mm/aaaa).");
    // The semicolon separates the columns here, so the comma of 1.234,50 stays inside the value.
    QTest::newRow("not a number")
        << "texto" << QByteArray("Codnin;Mens\r\n5;1.234,50\r\n")
        << QStringLiteral(
               u"Línea 2, columna «Mens»: «1.234,50» no es un número válido (use «.» "
               u"como separador decimal, sin separador de miles).");
    // XML has no rows on lines of their own to point to, so the message counts records instead.
    QTest::newRow("too long")
        << "xml"
        << QByteArray("<RECORDS><RECORD><Codnin>5</Codnin><Serie>AB</Serie></RECORD></RECORDS>")
        << QStringLiteral(
               u"Registro 1, columna «Serie»: «AB» no vale como «Serie»: tiene 2 "
               u"caracteres y el campo admite como máximo 1.");
    // Code 1 belongs to the record the test puts in first. The clash is with the stored table and
    // not within the file, and it is found after code 5 has been accepted.
    QTest::newRow("duplicate code")
        << "xml" << QByteArray("<RECORDS><ROW Codnin=\"5\"/><ROW Codnin=\"1\"/></RECORDS>")
        << QStringLiteral(
               u"Registro 2: No se pudo añadir el registro: ya existe otro registro "
               u"con el mismo código.");
    // Long enough that rows are read well ahead of the writing: the first problem in the file
    // is the one reported, whichever half of the import finds it.
    QTest::newRow("duplicate code before a bad value further down")
        << "texto" << manyRows(3000, {{1500, "1,5"}, {1600, "2,x"}})
        << QStringLiteral(
               u"Línea 1501: No se pudo añadir el registro: ya existe otro registro con el "
               u"mismo código.");
    QTest::newRow("bad value before a duplicate code further down")
        << "texto" << manyRows(3000, {{1500, "2,x"}, {1600, "1,5"}})
        << QStringLiteral(
               u"Línea 1501, columna «Mens»: «x» no es un número válido (use «.» "
               u"como separador decimal, sin separador de miles).");
    // No bytes here: the test writes this file itself, because the column needs a real date type.
    // Its first record has a null Mens, which is accepted, so the error falls on record 2. The
    // date of 1 February is shown with the day first.
    QTest::newRow("typed date in a number field")
        << "dbase" << QByteArray()
        << QStringLiteral(u"Registro 2, columna «Mens»: «01/02/2024» no es un número.");
}

void TestRegisterImport::failedImportLeavesTableUnchanged() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Gives the table a record to lose, and takes code 1 for the cases with a duplicate.
    writeBytes(path(QStringLiteral("base.csv")), "Codnin,nombren,Mens\r\n1,PRIMERO,5\r\n");
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("base.csv"))),
                       *store_);
    const QStringList before = contents(*store_);

    QString file;
    if (format == u"dbase") {
        file = path(QStringLiteral("mal.dbf"));
        writeTable(format, file,
                   {{QStringLiteral("Codnin"), CellType::Number, 10, 0},
                    {QStringLiteral("Mens"), CellType::Date, 0, 0}},
                   {{5.0, QVariant()}, {6.0, QDate(2024, 2, 1)}});
    } else {
        file = path(format == u"xml" ? QStringLiteral("mal.xml") : QStringLiteral("mal.csv"));
        writeBytes(file, bytes);
    }
    // An import that succeeds gives "<no error>", which matches none of the expected messages, so
    // the comparison below fails.
    const QString error = errorOf([&] {
        RegisterImportOptions options;
        options.unmatched = RegisterImportOptions::Unmatched::Skip;
        // The name that is to stand at the start of the message; the reader is opened with the
        // full path.
        options.sourceName = QFileInfo(file).fileName();
        ImportIntoRegister(*OpenTableReader(format, file), *store_, options);
    });
    // Every message names the file first.
    QCOMPARE(error, QFileInfo(file).fileName() + QStringLiteral(": ") + message);
    QCOMPARE(contents(*store_), before);
}

// The progress callback hears of every row; answering false at the second one rolls back the
// first.
void TestRegisterImport::cancelledImportLeavesTableUnchanged() {
    writeBytes(path(QStringLiteral("base.csv")), "Codnin,nombren\r\n1,PRIMERO\r\n");
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("base.csv"))),
                       *store_);
    const QStringList before = contents(*store_);

    const QString file = path(QStringLiteral("nuevos.csv"));
    writeBytes(file, "Codnin,nombren\r\n1,CAMBIADO\r\n2,SEGUNDO\r\n3,TERCERO\r\n");
    QList<int> heard;
    RegisterImportOptions options;
    // With Codnin as key, the first row updates PRIMERO and does not append, so the cancel has to
    // undo a change to an existing record.
    options.keyFields = {QStringLiteral("Codnin")};
    options.progress = [&](int rows) {
        heard << rows;
        // True for row 1 and false for row 2, which stops the import there.
        return rows < 2;
    };
    const RegisterImportSummary summary =
        ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), file), *store_, options);
    QVERIFY(summary.cancelled);
    // The row handled before the cancel is no longer counted, as its change was rolled back.
    QCOMPARE(summary.appended + summary.updated, 0);
    // The third row is never announced once the callback has answered false.
    QCOMPARE(heard, (QList<int>{1, 2}));
    QCOMPARE(contents(*store_), before);

    // Not cancelled: every row is heard and goes in.
    heard.clear();
    options.progress = [&](int rows) {
        heard << rows;
        return true;
    };
    const RegisterImportSummary done =
        ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), file), *store_, options);
    QVERIFY(!done.cancelled);
    QCOMPARE(heard, (QList<int>{1, 2, 3}));
    QCOMPARE(recordWithCode(*store_, 1).text(FieldId::nombren), QStringLiteral("CAMBIADO"));
}

// A column named as a field stays out when the mapping does not take it.
void TestRegisterImport::mappedOnlyLeavesOtherColumnsOut() {
    const QString file = path(QStringLiteral("columnas.csv"));
    writeBytes(file, "Codnin,nombren,Alumno\r\n7,NO,LUCIA\r\n");
    RegisterImportOptions options;
    // Codnin has to be mapped to itself: with mappedOnly, having the name of a field is not enough
    // for a column to be taken.
    options.mapping = {{QStringLiteral("Codnin"), QStringLiteral("Codnin")},
                       {QStringLiteral("nombren"), QStringLiteral("Alumno")}};
    options.mappedOnly = true;
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    const RegisterImportSummary summary =
        ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), file), *store_, options);
    QCOMPARE(summary.skippedColumns, QStringList{QStringLiteral("nombren")});
    QCOMPARE(recordWithCode(*store_, 7).text(FieldId::nombren), QStringLiteral("LUCIA"));
}

// Values as the table would hold them, which rows update, and each bad value with the reason
// the import would give; nothing is written.
void TestRegisterImport::previewShowsValuesAsStoredAndMarksProblems() {
    writeBytes(path(QStringLiteral("base.csv")), "Codnin,nifn,nombren\r\n1,X1,ANA\r\n");
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("base.csv"))),
                       *store_);
    const QStringList before = contents(*store_);

    const QString file = path(QStringLiteral("vista.csv"));
    writeBytes(file,
               "Codnin;nifn;Mens;fecnac;Serie\r\n"
               "1;X1;1234.5;05/03/2023;A\r\n"  // updates code 1 by its identifier
               "1;X2;;;\r\n"                   // new, but code 1 is taken
               "3;X3;12,5;2023-03-05;AB\r\n"   // three bad values
               "4;X4;7;;\r\n");
    RegisterImportOptions options;
    // Rows are matched by nifn and not by code, so a row can be new and still carry a code that is
    // taken.
    options.keyFields = {QStringLiteral("nifn")};
    // The last argument limits the preview to three rows. The file has four, so the one with X4
    // does not appear.
    const ImportPreview preview =
        PreviewRegisterImport(*OpenTableReader(QStringLiteral("texto"), file), *store_, options, 3);
    QCOMPARE(contents(*store_), before);
    QCOMPARE(preview.rowLabel, QStringLiteral("Línea"));
    // The fields come in the order of the file's columns, and the cells of each row follow the
    // same order.
    QCOMPARE(preview.fields, (std::vector<FieldId>{FieldId::Codnin, FieldId::nifn, FieldId::Mens,
                                                   FieldId::fecnac, FieldId::Serie}));
    QCOMPARE(preview.rows.size(), std::size_t(3));

    const auto texts = [](const ImportPreviewRow& row) {
        QStringList list;
        for (const ImportPreviewCell& cell : row.cells)
            list << cell.text;
        return list;
    };
    const auto problems = [](const ImportPreviewRow& row) {
        QStringList list;
        for (const ImportPreviewCell& cell : row.cells)
            list << cell.problem;
        return list;
    };
    const ImportPreviewRow& update = preview.rows[0];
    // Line numbers count the heading, so the first row of data is number 2.
    QCOMPARE(update.number, 2);
    QVERIFY(update.updates);
    // The file must write 1234.5 with a point; the preview shows it in the Spanish form, with a
    // point for thousands and two decimals.
    QCOMPARE(texts(update), (QStringList{"1", "X1", "1.234,50", "05/03/2023", "A"}));
    // QStringList(5) is five empty texts: none of the five cells has a problem.
    QCOMPARE(problems(update), QStringList(5));

    const ImportPreviewRow& taken = preview.rows[1];
    // X2 is not in the table, so this row would be appended, and then its code 1 clashes with
    // ANA's record.
    QVERIFY(!taken.updates);
    QCOMPARE(taken.cells[0].problem,
             QStringLiteral(u"Línea 3: ya existe otro registro con el código 1."));
    // The problem belongs to the code's cell alone; the other four have none.
    QCOMPARE(problems(taken).mid(1), QStringList(4));

    const ImportPreviewRow& bad = preview.rows[2];
    // A value that cannot be converted is shown as the file has it, so the user can recognise it.
    QCOMPARE(texts(bad), (QStringList{"3", "X3", "12,5", "2023-03-05", "AB"}));
    QVERIFY(bad.cells[0].problem.isEmpty());
    QCOMPARE(bad.cells[2].problem,
             QStringLiteral(u"Línea 4, columna «Mens»: «12,5» no es un número válido (use «.» "
                            u"como separador decimal, sin separador de miles)."));
    QVERIFY(bad.cells[3].problem.startsWith(QStringLiteral(u"Línea 4, columna «fecnac»")));
    QVERIFY(bad.cells[4].problem.startsWith(QStringLiteral(u"Línea 4, columna «Serie»")));
}

// The school's file has no codes: each appended row takes the next free code, in the file's
// order, after every code the table holds once the file's own codes are in (with no code
// column at all, simply the next ones); a row that updates a record keeps that record's code.
void TestRegisterImport::appendedRowsWithoutACodeTakeTheNextCodes_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QStringList>("records");  // code|child's name, in the table's order
    // A and C have no code here and B brings its own, 9. The test's table already holds 5|X and
    // 7|C.
    const QByteArray someCodes("nombren,Codnin\r\nA,\r\nB,9\r\nC,\r\n");
    const QByteArray noCodes("nombren\r\nA\r\nB\r\nC\r\n");
    // B's 9 is the highest code once the file's own are in, so A takes 10 and C takes 11, although
    // A comes before B in the file. The stored C with code 7 stays beside the new one.
    const QStringList appended{"5|X", "7|C", "9|B", "10|A", "11|C"};
    // With nombren as key, C finds the record with code 7 and updates it. Its empty code does not
    // erase the 7, and only A needs a new one, 10.
    const QStringList updated{"5|X", "7|C", "9|B", "10|A"};
    // With no codes in the file, numbering starts after 7: A, B and C take 8, 9 and 10. The free 6
    // is not used.
    const QStringList appendedInOrder{"5|X", "7|C", "8|A", "9|B", "10|C"};
    const QStringList updatedInOrder{"5|X", "7|C", "8|A", "9|B"};
    for (const char* backend : {"sqlite", "sqlite-qt", "postgresql"}) {
        const QString name = QString::fromLatin1(backend);
        QTest::addRow("%s, some codes", backend) << name << someCodes << false << appended;
        QTest::addRow("%s, some codes, keys", backend) << name << someCodes << true << updated;
        QTest::addRow("%s, no code column", backend) << name << noCodes << false << appendedInOrder;
        QTest::addRow("%s, no code column, keys", backend)
            << name << noCodes << true << updatedInOrder;
    }
}

// For SQLite the fixture's store is moved out, so the test owns it from then on and store_ is left
// empty, which cleanup() accepts. The test's local variable closes it before cleanup() deletes the
// folder. For PostgreSQL the fixture's store stays where it is, unused.
std::unique_ptr<SqlDeclarationStore> TestRegisterImport::takeStore(const QString& backend) {
    if (backend == u"postgresql") {
        return SqlDeclarationStore::openPostgres(test::EmptyTestDatabase());
    }
    store_->setDirectAccess(backend == u"sqlite");
    return std::move(store_);
}

void TestRegisterImport::appendedRowsWithoutACodeTakeTheNextCodes() {
    QFETCH(QString, backend);
    QFETCH(QByteArray, file);
    QFETCH(bool, keys);
    QFETCH(QStringList, records);
    if (backend == u"postgresql" && !test::HaveTestServer())
        QSKIP(test::kNoServerMessage);
    const std::unique_ptr<SqlDeclarationStore> store = takeStore(backend);
    // Codes 5 and 7 leave a gap at 6, which shows that new codes follow the highest one and do not
    // fill holes.
    writeBytes(path(QStringLiteral("base.csv")), "Codnin,nombren\r\n5,X\r\n7,C\r\n");
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("base.csv"))),
                       *store);
    writeBytes(path(QStringLiteral("ninos.csv")), file);
    RegisterImportOptions options;
    if (keys)
        options.keyFields = QStringList{QStringLiteral("nombren")};
    const RegisterImportSummary summary = ImportIntoRegister(
        *OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("ninos.csv"))), *store,
        options);
    // The file has three rows. With the key, C updates and A and B are appended; without it, all
    // three are appended.
    QCOMPARE(summary.appended, keys ? 2 : 3);
    QCOMPARE(summary.updated, keys ? 1 : 0);

    std::vector<DeclarationRecord> stored;
    store->fetch(store->loadOrder(), stored);
    QStringList lines;
    for (const DeclarationRecord& record : stored) {
        // A record left without a code shows as a dash, so it cannot pass for one with code 0.
        lines << (record.isNull(FieldId::Codnin)
                      ? QStringLiteral("-")
                      : QString::number(record.number(FieldId::Codnin))) +
                     u'|' + record.text(FieldId::nombren);
    }
    QCOMPARE(lines, records);
}

// A row whose imported columns are all empty (its only value in a column left out, or a
// dBase table with no fields at all) adds no empty record; the summary counts it.
void TestRegisterImport::rowsWithoutValuesAreLeftOutAndCounted_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("emptyRows");
    // Notas is no field and is left out, so the row with only "solo notas" counts as empty, just
    // like the row of bare commas. A and B are appended, and B needs no more than its name.
    QTest::newRow("only a column left out")
        << "texto" << QByteArray("nombren,Notas,Mens\r\nA,x,1\r\n,solo notas,\r\n,,\r\nB,,\r\n")
        << 2 << 2;
    // dBase III: the header (32 bytes, no field descriptors, its end mark) and three records of
    // one byte, the deletion flag.
    QByteArray noFields(32, '\0');
    noFields[0] = 0x03;
    noFields[4] = 3;   // records
    // 32 bytes of fixed header and one for the end mark, with no field descriptors between them.
    // The header's numbers are little-endian, so setting the low byte is enough for values this
    // small.
    noFields[8] = 33;  // header size
    noFields[10] = 1;  // record size
    // 0D ends the header, each of the three spaces is the flag of a record that is not deleted,
    // and 1A ends the file.
    noFields += "\x0D   \x1A";
    QTest::newRow("dBase table without fields") << "dbase" << noFields << 0 << 3;
}

void TestRegisterImport::rowsWithoutValuesAreLeftOutAndCounted() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(int, appended);
    QFETCH(int, emptyRows);
    // The file takes the first extension its format is registered with, so one body serves both
    // rows.
    const QString file =
        path(QStringLiteral("filas.") + FindTableFormat(format)->extensions.first());
    writeBytes(file, bytes);
    RegisterImportOptions options;
    options.unmatched = RegisterImportOptions::Unmatched::Skip;
    const RegisterImportSummary summary =
        ImportIntoRegister(*OpenTableReader(format, file), *store_, options);
    QCOMPARE(summary.appended, appended);
    QCOMPARE(summary.emptyRows, emptyRows);
    // The table starts empty, so its size shows directly that no empty record was stored.
    QCOMPARE(store_->loadOrder().size(), std::size_t(appended));
}

// The disk filling up half-way (SQLite) or a database that takes no writes (PostgreSQL) is the
// database's failure, not a line's of the file; nothing stays imported.
void TestRegisterImport::aDatabaseFailureIsToldAsOne_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("failure");
    QTest::newRow("SQLite, disk full")
        << "sqlite"
        << "No se pudo añadir el registro: no queda espacio libre en el disco.";
    QTest::newRow("SQLite through Qt SQL, disk full")
        << "sqlite-qt"
        << "No se pudo añadir el registro: no queda espacio libre en el disco.";
    QTest::newRow("PostgreSQL, read only")
        << "postgresql"
        << "No se pudo importar en la tabla aeat2018: la base de datos es de solo lectura.";
}

void TestRegisterImport::aDatabaseFailureIsToldAsOne() {
    QFETCH(QString, backend);
    QFETCH(QString, failure);
    if (backend == u"postgresql" && !test::HaveTestServer())
        QSKIP(test::kNoServerMessage);
    const std::unique_ptr<SqlDeclarationStore> store = takeStore(backend);
    writeBytes(path(QStringLiteral("base.csv")), "Codnin,nombren\r\n1,PRIMERO\r\n");
    // Done before the limits below are set, so that this import succeeds and leaves a record to
    // compare afterwards.
    ImportIntoRegister(*OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("base.csv"))),
                       *store);
    const QStringList before = contents(*store);
    // The query runs on the store's own connection. This matters because both the read-only
    // setting and the page limit apply to the connection that sets them.
    QSqlQuery query(store->database());
    if (backend == u"postgresql") {
        // Applies to the transactions that begin later in this session, the import's among them.
        QVERIFY(query.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")));
    } else {
        QVERIFY(query.exec(QStringLiteral("PRAGMA page_count")) && query.next());
        const int pages = query.value(0).toInt();
        // Lets the database grow by two pages at most. The 3000 rows need more, so SQLite reports
        // a full disk part of the way through.
        QVERIFY(query.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2)));
    }
    // Ends the last statement, so that it does not remain active on the connection while the
    // import runs there.
    query.finish();
    // The codes go from 10 to 3009, all free and with good values, so only the database can make
    // this import fail.
    writeBytes(path(QStringLiteral("muchos.csv")), manyRows(3000, {}));
    RegisterImportOptions options;
    options.sourceName = QStringLiteral("muchos.csv");
    const QString error = errorOf([&] {
        ImportIntoRegister(
            *OpenTableReader(QStringLiteral("texto"), path(QStringLiteral("muchos.csv"))), *store,
            options);
    });
    // The message names the database and the file but no line, unlike the errors that come from a
    // bad row.
    QCOMPARE(error, QStringLiteral("Error de la base de datos %1 al importar muchos.csv: %2")
                        .arg(store->location(), failure));
    // Gives the session back its normal mode through the same connection.
    if (backend == u"postgresql")
        QVERIFY(
            query.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE")));
    QCOMPARE(contents(*store), before);
}

// A QCoreApplication is enough here: Qt SQL needs one to load its drivers, and nothing is drawn.
QTEST_GUILESS_MAIN(TestRegisterImport)
#include "tst_registerimport.moc"
