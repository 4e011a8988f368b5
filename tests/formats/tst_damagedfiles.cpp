// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheets and XML files whose sizes, counts, references or repetitions lie: each is read
// within bounds or refused with a Spanish message naming the file and, where it can, the sheet,
// row and column; the padding spreadsheet programs write costs nothing.

#include "core/error.h"
#include "formats/tablefile.h"
#include "spreadsheetfixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;

namespace {

const QString kDamaged = QStringLiteral(TARSELL_TEST_DATA "/damaged/");

struct Table {
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    QList<int> rowNumbers;
};

Table ReadTable(const QString& format, const QString& path) {
    const auto reader = OpenTableReader(format, path);
    Table table;
    table.columns = reader->columns();
    TableRow row;
    while (reader->readRow(row)) {
        table.rows.push_back(row);
        table.rowNumbers << reader->rowNumber();
    }
    return table;
}

// The message of the error reading the whole file throws; empty when it reads.
QString ReadError(const QString& format, const QString& path) {
    try {
        ReadTable(format, path);
    } catch (const TarsellError& error) {
        return error.message();
    }
    return {};
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An xlsx of one sheet "Datos" with the given rows.
void WriteXlsx(const QString& path, const QByteArray& rows) {
    const QList<QPair<QString, QByteArray>> entries = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Datos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
    MakeZip(path, entries);
}

// Files made here because they are large: `kind` names one.
QString MakeLargeFile(const QString& kind, const QTemporaryDir& dir) {
    const QString path = dir.filePath(kind);
    if (kind == u"campos.xml") {
        // Records that name 100 000 different fields between them.
        QByteArray xml = "<RECORDS>";
        for (int i = 0; i < 100000; ++i)
            xml += "<RECORD><campo" + QByteArray::number(i) + ">1</campo" + QByteArray::number(i) +
                   "></RECORD>\n";
        WriteFile(path, xml + "</RECORDS>");
    } else if (kind == u"valor.xml") {
        // One value of 2 MiB, in pieces that are each short.
        QByteArray value;
        for (int i = 0; i < 2 * 1024; ++i)
            value += "<b>" + QByteArray(1024, 'x') + "</b>";
        WriteFile(path, "<RECORDS><RECORD><nombre>" + value + "</nombre></RECORD></RECORDS>");
    } else if (kind == u"anidado.xml") {
        WriteFile(path, "<RECORDS><RECORD><nombre>" + QByteArray("<a>").repeated(100000));
    } else if (kind == u"etiqueta.xml") {
        WriteFile(path, "<RECORDS><RECORD nombre=\"" + QByteArray(17 * 1024 * 1024, 'x') +
                            "\"/></RECORDS>");
    } else if (kind == u"texto.xlsx") {
        WriteXlsx(path,
                  "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nombre</t></is></c></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>" +
                      QByteArray(2 * 1024 * 1024, 'x') + "</v></c></row>");
    }
    return path;
}

}  // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusesWithMessageNamingThePlace_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("says");
        // A reference past column XFD once overflowed the column number into another column.
        QTest::newRow("xlsx: referencia enorme")
            << "xlsx"
            << "celda-fuera.xlsx"
            << QStringList{"celda-fuera.xlsx", "la celda «ZZZZZZZZZZ2» de la fila 2", "«Datos»",
                           "fuera de una hoja"};
        QTest::newRow("xlsx: columna XFE")
            << "xlsx"
            << "columna-fuera.xlsx" << QStringList{"la celda «XFE2» de la fila 2"};
        QTest::newRow("xlsx: fila enorme")
            << "xlsx"
            << "fila-fuera.xlsx"
            << QStringList{"fila-fuera.xlsx", "la fila que sigue a la 1", "«99999999999»"};
        QTest::newRow("xlsx: fila tras la última")
            << "xlsx"
            << "fila-tras-ultima.xlsx" << QStringList{"«1048577»", "filas 1 a 1048576"};
        QTest::newRow("xlsx: texto de 2 MiB")
            << "xlsx"
            << "=texto.xlsx" << QStringList{"texto.xlsx", "la celda A2", "más de 1 MiB"};
        // A sheet may not expand past 1 GiB: a few megabytes of zip would keep an import
        // going for minutes.
        QTest::newRow("xlsx: hoja de 4 GB")
            << "xlsx"
            << "hoja-enorme.xlsx"
            << QStringList{"hoja-enorme.xlsx", "xl/worksheets/sheet1.xml", "ocupa más de 1024 MB"};
        // 1 048 575 rows of 16 384 cells: seventeen thousand million cells from 542 bytes.
        QTest::newRow("ods: repeticiones")
            << "ods"
            << "repeticiones.ods"
            << QStringList{"repeticiones.ods", "«Hoja1»",
                           "repite celdas con valor más de 2 millones de veces"};
        QTest::newRow("ods: dos mil millones de espacios")
            << "ods"
            << "espacios.ods" << QStringList{"espacios.ods", "la celda B2", "más de 1 MiB"};
        QTest::newRow("ods: valores tras la última fila")
            << "ods"
            << "fila-fuera.ods" << QStringList{"fila-fuera.ods", "fila 2147483649"};
        QTest::newRow("xml: celda en la columna 2000000000")
            << "xml"
            << "celda-fuera.xml" << QStringList{"celda-fuera.xml", "la fila 2", "«2000000000»"};
        QTest::newRow("xml: fila hacia atrás")
            << "xml"
            << "fila-atras.xml" << QStringList{"fila-atras.xml", "sigue a la 5", "«3»"};
        QTest::newRow("xml: 100 000 campos")
            << "xml"
            << "=campos.xml" << QStringList{"campos.xml", "más de 16384 campos"};
        QTest::newRow("xml: valor de 2 MiB")
            << "xml"
            << "=valor.xml" << QStringList{"valor.xml", "línea 1", "más de 1 MiB"};
        // Each open element costs the XML reader memory: ten million of them took 1.8 GB.
        QTest::newRow("xml: anidado")
            << "xml"
            << "=anidado.xml" << QStringList{"anidado.xml", "anida más de 1000 elementos"};
        QTest::newRow("ods: anidado")
            << "ods"
            << "anidado.ods" << QStringList{"anidado.ods", "anida más de 1000 elementos"};
        // A spreadsheet of the other kind is not damaged: the message says what it is.
        QTest::newRow("ods pedido, xlsx dado")
            << "ods"
            << "../sheets/date.xlsx"
            << QStringList{"date.xlsx",
                           "es un libro de Excel 2007 (xlsx), no un documento OpenDocument (ods)"};
        QTest::newRow("xlsx pedido, ods dado")
            << "xlsx"
            << "../sheets/ninos-libreoffice.ods"
            << QStringList{"ninos-libreoffice.ods",
                           "es un documento OpenDocument (ods), no un libro de Excel 2007 (xlsx)"};
        QTest::newRow("xml: etiqueta de 17 MB")
            << "xml"
            << "=etiqueta.xml" << QStringList{"etiqueta.xml", "más de 16 MB"};
    }
    void refusesWithMessageNamingThePlace() {
        QFETCH(QString, format);
        QFETCH(QString, file);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        const QString path =
            file.startsWith(u'=') ? MakeLargeFile(file.mid(1), dir) : kDamaged + file;
        const QString message = ReadError(format, path);
        for (const QString& part : says)
            QVERIFY2(message.contains(part), qPrintable(message));
    }

    // The last cell of a sheet is still inside it; the header row chosen by hand takes in
    // every column the data has.
    void readsTheLastCellOfASheet() {
        const auto reader = OpenTableReader(QStringLiteral("xlsx"), kDamaged + "ultima-celda.xlsx");
        reader->chooseHeaderRow(1);
        QCOMPARE(reader->columns().size(), size_t(16384));
        QCOMPARE(reader->columns().back().name, QStringLiteral("Columna XFD"));
        TableRow row;
        QVERIFY(reader->readRow(row));
        QCOMPARE(reader->rowNumber(), 1048576);
        QCOMPARE(row.front(), QVariant(7.0));
        QCOMPARE(row.back(), QVariant(QStringLiteral("fin")));
        QVERIFY(!reader->readRow(row));
    }

    // Cells out of column order (a damaged or hand-made file) still land in their columns.
    void readsCellsOutOfOrder() {
        const Table table = ReadTable(QStringLiteral("xlsx"), kDamaged + "desordenada.xlsx");
        QStringList names;
        for (const TableColumn& column : table.columns)
            names << column.name;
        QCOMPARE(names, (QStringList{"Uno", "Columna B", "Tres"}));
        QCOMPARE(table.rows.at(0), (TableRow{QVariant(), 2.0, 3.0}));
    }

    // Markup inside CDATA sections, comments, processing instructions and a document type's
    // internal subset opens no element: thousands of them are not nesting.
    void flatFileIsNotDeep() {
        QTemporaryDir dir;
        const QString path = dir.filePath("plano.xml");
        QByteArray xml =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE RECORDS [ <!ENTITY escuela "
            "\"Nido > Feliz\"> <!ELEMENT RECORDS ANY> ]>\n<RECORDS>\n";
        for (int i = 0; i < 3000; ++i) {
            xml +=
                "<RECORD><!-- <a> <b> --><?tarsell <c>?><nota><![CDATA[<br><p a=\"x\"/>]]>"
                "&escuela;</nota><vacio/><vacio a='/>'/></RECORD>\n";
        }
        WriteFile(path, xml + "</RECORDS>\n");
        const Table table = ReadTable(QStringLiteral("xml"), path);
        QCOMPARE(table.rows.size(), size_t(3000));
        QCOMPARE(table.rows.back().front(),
                 QVariant(QStringLiteral("<br><p a=\"x\"/>Nido > Feliz")));
    }

    // LibreOffice pads a sheet to its end with repeated empty rows and cells; thousands of
    // millions of them read as nothing, at no cost.
    void paddingCostsNothing() {
        const Table table = ReadTable(QStringLiteral("ods"), kDamaged + "relleno.ods");
        QCOMPARE(table.columns.size(), size_t(2));
        QCOMPARE(table.rowNumbers, QList<int>{2});
        QCOMPARE(table.rows.at(0), (TableRow{7.0, QStringLiteral("Ana")}));
    }
};

QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
