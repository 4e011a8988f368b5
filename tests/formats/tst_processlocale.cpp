// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/tablefile.h"
#include "formats/ziparchive.h"
#include "processlocale.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tarsell;
using tarsell::test::ProcessLocale;

namespace {

const QString kData = QStringLiteral(TARSELL_TEST_DATA);

struct Table {
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
};

Table ReadTable(const QString& format, const QString& path) {
    const auto reader = OpenTableReader(format, path);
    Table table;
    table.columns = reader->columns();
    TableRow row;
    while (reader->readRow(row))
        table.rows.push_back(row);
    return table;
}

// Numbers with decimals, negative, large and whole, where a comma decimal mark would show.
std::vector<TableColumn> Columns() {
    return {{QStringLiteral("Nombre"), CellType::Text, 20, 0},
            {QStringLiteral("Mens"), CellType::Number, 10, 2},
            {QStringLiteral("Cuota"), CellType::Number, 12, 3},
            {QStringLiteral("Nacido"), CellType::Date, 0, 0}};
}

std::vector<TableRow> Rows() {
    return {{QStringLiteral("Lucía"), 1215.5, 0.125, QDate(2023, 3, 5)},
            {QStringLiteral("Íker"), -0.75, 98765.432, QDate(2022, 12, 31)},
            {QStringLiteral("Zoë"), 1200.0, QVariant(), QVariant()}};
}

void Write(const QString& format, const QString& path) {
    const auto writer = CreateTableWriter(format, path, Columns(), QStringLiteral("Niños"));
    for (const TableRow& row : Rows())
        writer->writeRow(row);
    writer->finish();
}

// What a file says, without what changes from one writing to the next (a document's date):
// the zip entries of the XML formats, the text of a PDF, the bytes of the others.
QByteArray Contents(const QString& format, const QString& path) {
    if (format == u"xlsx" || format == u"ods" || format == u"docx") {
        const ZipReader zip(path, QStringLiteral("documento"));
        QByteArray all;
        for (const char* entry : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "content.xml",
                                  "styles.xml", "word/document.xml"}) {
            if (zip.contains(QLatin1String(entry)))
                all += zip.read(QLatin1String(entry), 1 << 24);
        }
        return all;
    }
    if (format == u"pdf") {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
        process.waitForFinished(60000);
        return process.readAllStandardOutput();
    }
    QFile file(path);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (format == u"paradox" && bytes.size() >= 4) {
        // pxlib fills some header fields with its own memory addresses, which differ from one
        // write to the next; the numbers are in the data blocks after the header.
        const auto header =
            static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8;
        return bytes.mid(header);
    }
    return bytes;
}

}  // namespace

// Every writer and reader gives the same file and the same values in the user's Spanish locale
// (a comma decimal mark for the C library) as in the C one.
class TestProcessLocale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writersIgnoreTheProcessLocale_data();
    void writersIgnoreTheProcessLocale();
    void readersIgnoreTheProcessLocale_data();
    void readersIgnoreTheProcessLocale();
};

void TestProcessLocale::writersIgnoreTheProcessLocale_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    for (const TableFormat& format : TableFormats()) {
        if (format.canWrite)
            QTest::newRow(qPrintable(format.key)) << format.key << format.extensions.first();
    }
}

void TestProcessLocale::writersIgnoreTheProcessLocale() {
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    if (format == u"pdf" && QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("falta pdftotext (poppler-utils)");
    QTemporaryDir dir;
    // The same name in two folders: some formats keep the table's name inside.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("c")) &&
            QDir(dir.path()).mkpath(QStringLiteral("es")));
    const QString inC = dir.filePath(QStringLiteral("c/ninos.") + suffix);
    const QString inSpanish = dir.filePath(QStringLiteral("es/ninos.") + suffix);
    Table readInC;
    {
        const ProcessLocale c("C");
        Write(format, inC);
        if (FindTableFormat(format)->canRead)
            readInC = ReadTable(format, inC);
    }
    {
        const ProcessLocale spanish(test::kSpanishLocale);
        if (!spanish.active())
            QSKIP(test::kNoSpanishLocale);
        Write(format, inSpanish);
        QCOMPARE(Contents(format, inSpanish), Contents(format, inC));
        if (FindTableFormat(format)->canRead) {
            const Table read = ReadTable(format, inSpanish);
            QCOMPARE(read.rows, readInC.rows);
        }
    }
    QVERIFY(!Contents(format, inC).isEmpty());
}

void TestProcessLocale::readersIgnoreTheProcessLocale_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("Paradox, BCD") << "paradox"
                                  << "tablefiles/bcd.db";
    QTest::newRow("Paradox, decimales") << "paradox"
                                        << "tablefiles/DECIMAL.DB";
    QTest::newRow("dBase III") << "dbase"
                               << "tablefiles/dbase_03.dbf";
    QTest::newRow("FoxPro, moneda") << "dbase"
                                    << "tablefiles/foxpro_currency_01.dbf";
    QTest::newRow("Access 97") << "access"
                               << "tablefiles/testV1997.mdb";
    QTest::newRow("Access 2010") << "access"
                                 << "tablefiles/testV2010.accdb";
    QTest::newRow("Excel 97") << "xls"
                              << "sheets/ninos-libreoffice.xls";
    QTest::newRow("Excel 2007") << "xlsx"
                                << "sheets/ninos-openpyxl.xlsx";
    QTest::newRow("OpenDocument") << "ods"
                                  << "sheets/ninos-libreoffice.ods";
    QTest::newRow("XML de Excel 2003") << "xml"
                                       << "tablefiles/excel2003.xml";
}

void TestProcessLocale::readersIgnoreTheProcessLocale() {
    QFETCH(QString, format);
    QFETCH(QString, file);
    const QString path = kData + u'/' + file;
    Table inC;
    {
        const ProcessLocale c("C");
        inC = ReadTable(format, path);
    }
    QVERIFY(!inC.rows.empty());
    const ProcessLocale spanish(test::kSpanishLocale);
    if (!spanish.active())
        QSKIP(test::kNoSpanishLocale);
    const Table inSpanish = ReadTable(format, path);
    QCOMPARE(inSpanish.rows, inC.rows);
}

// PDF pages are drawn with Qt's painting, which needs a graphical application.
QTEST_MAIN(TestProcessLocale)
#include "tst_processlocale.moc"
