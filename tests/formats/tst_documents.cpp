// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/error.h"
#include "formats/rtfwriter.h"
#include "formats/tablefile.h"
#include "formats/ziparchive.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tarsell;

namespace {

// Writes small tables through the docx, rtf and pdf table writers and checks the files that come
// out. The fixed columns and generated rows go through one helper into a temporary folder, and
// each test then reads the file back in its own way: docx as XML from its zip, rtf as raw bytes,
// pdf as text extracted by pdftotext. The expected strings in the tests come from the row formula,
// so changing the sample data means changing them too. The escaping test calls the RTF function
// directly, and the test with many columns builds its own table.
std::vector<TableColumn> Columns() {
    return {{QStringLiteral("Nombre"), CellType::Text, 0, 0},
            {QStringLiteral("Cuota"), CellType::Number, 0, 2},
            {QStringLiteral("Nacimiento"), CellType::Date, 0, 0},
            {QStringLiteral("Pagado"), CellType::Boolean, 0, 0}};
}

// The name mixes accents, angle brackets, an ampersand and braces, so XML and RTF escaping are
// both exercised. The amount follows the row number: row 1 gives 12346.5, exported as "12.346,50",
// and being odd it has false in the last column.
TableRow Row(int i) {
    return {QStringLiteral("Niño %1 <Núñez> & {Gil}").arg(i), 12345.5 + i, QDate(2023, 3, 5),
            i % 2 == 0};
}

// Rows are numbered from 1, and finish() must come before the file is read back.
void Write(const QString& format, const QString& path, int rows, const QString& title) {
    const auto writer = CreateTableWriter(format, path, Columns(), title);
    for (int i = 1; i <= rows; ++i)
        writer->writeRow(Row(i));
    writer->finish();
}

// A file that cannot be opened reads as empty, so the signature check at the start of each caller
// fails.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace

class TestDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void docxHoldsOneTableWithRepeatedHeader();
    void rtfEscapes_data();
    void rtfEscapes();
    void rtfHoldsOneTable();
    void pdfHasNumberedPagesWithHeader();
    void pdfKeepsManyColumnsReadable();
};

// The document's table, read back as texts: the header row first, marked to repeat.
void TestDocuments::docxHoldsOneTableWithRepeatedHeader() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listado.docx"));
    Write(QStringLiteral("docx"), path, 3, QStringLiteral("Listado de niños"));

    const ZipReader zip(path, QStringLiteral("documento de Word"));
    QVERIFY(zip.contains(QStringLiteral("[Content_Types].xml")));
    QXmlStreamReader xml(zip.read(QStringLiteral("word/document.xml"), 1 << 20));
    QList<QStringList> rows;
    QStringList paragraphs;
    // Also tells where the reader is: while it is 0, text belongs to paragraphs before the table.
    int tables = 0;
    int headers = 0;
    QString cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"tbl")
                ++tables;
            else if (xml.name() == u"tblHeader")
                ++headers;
            else if (xml.name() == u"tr")
                rows.append(QStringList());
            else if (xml.name() == u"tc")
                cell.clear();
            else if (xml.name() == u"t")
                cell += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"tc")
                rows.last().append(cell);
            else if (xml.name() == u"p" && tables == 0)
                paragraphs.append(cell);
        }
    }
    // A parse error also ends the loop, so it is checked before the collected rows are trusted.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(paragraphs, QStringList{QStringLiteral("Listado de niños")});
    QCOMPARE(tables, 1);
    QCOMPARE(headers, 1);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), (QStringList{"Nombre", "Cuota", "Nacimiento", "Pagado"}));
    QCOMPARE(rows.at(1),
             (QStringList{"Niño 1 <Núñez> & {Gil}", "12.346,50", "05/03/2023", "Falso"}));
}

void TestDocuments::rtfEscapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("ASCII") << "Ana Gil" << QByteArray("Ana Gil");
    QTest::newRow("llaves y barra") << "a{b}\\c" << QByteArray("a\\{b\\}\\\\c");
    QTest::newRow("acentos") << "Núñez" << QByteArray("N\\u250?\\u241?ez");
    QTest::newRow("euro") << "5 €" << QByteArray("5 \\u8364?");
    // RTF takes a signed 16-bit number for each UTF-16 unit, so units above 32767 turn negative.
    // The second character is the pair D83D DE00: 55357 - 65536 = -10179 and 56832 - 65536 =
    // -8704. Each "?" is the fallback for readers without Unicode.
    QTest::newRow("fuera del plano básico") << "☺😀" << QByteArray("\\u9786?\\u-10179?\\u-8704?");
    // The space after each control word ends it and is not text; the carriage return leaves
    // nothing behind.
    QTest::newRow("saltos y tabuladores") << "a\nb\tc\r" << QByteArray("a\\line b\\tab c");
}

void TestDocuments::rtfEscapes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, rtf);
    QCOMPARE(RtfEscape(text), rtf);
}

void TestDocuments::rtfHoldsOneTable() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listado.rtf"));
    Write(QStringLiteral("rtf"), path, 3, QStringLiteral("Listado"));
    const QByteArray rtf = ReadAll(path);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    QVERIFY(rtf.endsWith("}\n"));
    // Escaped braces are text, so they are taken out before checking that groups balance.
    QCOMPARE(rtf.count("{") - rtf.count("\\{"), rtf.count("}") - rtf.count("\\}"));
    QCOMPARE(rtf.count("\\trhdr"), 1);
    QCOMPARE(rtf.count("\\row"), 4);
    // "\cellx" also matches "\cell", hence the subtraction. The header and three rows of four
    // columns make 16 cells.
    QCOMPARE(rtf.count("\\cell") - rtf.count("\\cellx"), 16);
    QVERIFY(rtf.contains("Ni\\u241?o 2 <N\\u250?\\u241?ez> & \\{Gil\\}\\cell"));
    QVERIFY(rtf.contains("\\qr 12.347,50\\cell"));
}

// Enough rows for several pages: each page repeats the header and says which it is.
void TestDocuments::pdfHasNumberedPagesWithHeader() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listado.pdf"));
    Write(QStringLiteral("pdf"), path, 120, QStringLiteral("Listado de niños"));
    const QByteArray pdf = ReadAll(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The signature above is checked even where the tool is absent.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
    QProcess process;
    // The layout option keeps a table line on one text line, which the header expression below
    // relies on.
    process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext ends every page with a form feed; dropping the empty last part keeps the count
    // equal to the number of pages.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 2, qPrintable(text.left(500)));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString& page = pages.at(i);
        QVERIFY2(page.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages.size())),
                 qPrintable(page.right(200)));
        QVERIFY(page.contains(QRegularExpression(QStringLiteral("Nombre +Cuota +Nacimiento"))));
        QVERIFY(page.contains(QStringLiteral("Listado de niños")));
    }
    QVERIFY(text.contains(QStringLiteral("Niño 120 <Núñez> & {Gil}")));
    QVERIFY(text.contains(QStringLiteral("12.465,50")));
}

// The register has some seventy fields: the columns that do not fit across the page go on the
// following pages, each value whole, rather than every cell being cut to an ellipsis.
void TestDocuments::pdfKeepsManyColumnsReadable() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) no está instalado para leer el texto del PDF");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("campos.pdf"));
    std::vector<TableColumn> columns;
    for (int i = 1; i <= 60; ++i)
        columns.push_back({QStringLiteral("Campo%1").arg(i), CellType::Text});
    auto writer = CreateTableWriter(QStringLiteral("pdf"), path, columns, QStringLiteral("Campos"));
    for (int row = 1; row <= 3; ++row) {
        TableRow values;
        // Each value names its row and column, as in "v3x60", so a lost or cut one can be told
        // apart.
        for (int i = 1; i <= 60; ++i)
            values.push_back(QStringLiteral("v%1x%2").arg(row).arg(i));
        writer->writeRow(values);
    }
    writer->finish();
    QProcess process;
    process.start(pdftotext, {path, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // U+2026 is the ellipsis character that would mark a shortened cell.
    QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text.left(300)));
    for (int i = 1; i <= 60; ++i) {
        QVERIFY2(text.contains(QStringLiteral("Campo%1").arg(i)), qPrintable(QString::number(i)));
        QVERIFY(text.contains(QStringLiteral("v3x%1").arg(i)));
    }
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    // One argument fills both markers: with 3 pages it looks for "Página 3 de 3".
    QVERIFY(pages.last().contains(QStringLiteral("Página %1 de %1").arg(pages.size())));
}

// The PDF writer draws its pages, which needs the GUI application object this main creates.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
