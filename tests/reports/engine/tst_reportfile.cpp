// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

namespace {

// Builds reports in memory, as literal XML and as damaged bytes, and checks what the report reader
// and writer make of them: nothing lost in a round trip, a message when the content is refused,
// and a title readable on its own. SampleReport is the shared starting point; it returns a fresh,
// identical value on each call, so tests can call it again to get the expected side of a
// comparison. WriteFile supplies files with raw content that SaveReport would not produce. The
// tests share no state, and each one that touches the disk makes its own temporary directory.
Report SampleReport() {
    Report report;
    // The accented letters and the dash lie outside ASCII, so an encoding slip between writing and
    // reading changes the title.
    report.title = QStringLiteral("Listado de niños – año");
    report.page.size = PageSizeId::A5;
    report.page.landscape = true;
    report.page.marginsMm = {10, 12, 14, 16};
    report.dataSet = "hacienda";
    report.sortFields = {"Codnin"};
    ReportBand title;
    title.heightMm = 20;
    ReportElement label;
    // Holds the characters XML reserves; unless they are escaped on writing, the file would be
    // malformed or the text would come back different.
    label.text = QStringLiteral("Año & <niño>");
    label.geometryMm = {0, 0, 100, 8};
    label.font.setBold(true);
    label.alignment = Qt::AlignHCenter | Qt::AlignTop;
    label.wordWrap = true;
    title.elements << label;
    ReportElement image;
    image.kind = ElementKind::Image;
    image.geometryMm = {100, 0, 20, 20};
    // The length has to be given because the data contains a zero byte: the 11 bytes would
    // otherwise be cut to the 8 before it. Zero and other control bytes cannot stand as such in
    // XML, so the image survives only if it is written in an encoded form.
    image.imageData = QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11);
    title.elements << image;
    // The assignment copies the band, so its elements must be in place before this line.
    report.titleBand = title;
    ReportGroup group;
    group.field = "Ano";
    group.newPage = true;
    ReportBand footer;
    footer.heightMm = 6;
    ReportElement sum;
    sum.kind = ElementKind::Field;
    sum.field = "total";
    sum.format = "#,0.00";
    sum.aggregate = SummaryKind::Sum;
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    footer.elements << sum;
    group.footer = footer;
    report.groups << group;
    ReportBand pageFooter;
    pageFooter.heightMm = 8;
    ReportElement pages;
    pages.kind = ElementKind::SystemValue;
    pages.system = SystemValue::PageOfPages;
    ReportElement line;
    line.kind = ElementKind::Line;
    line.geometryMm = {0, 0, 180, 0};
    line.penWidthMm = 0.5;
    line.color = QColor("#336699");
    pageFooter.elements << pages << line;
    report.pageFooter = pageFooter;
    report.filter = "Ano == 2025";
    // The members are filled by position: name, table, SQL, database. The first set is a query
    // with a line break and a ">" in it, the second a table in another database file, so both
    // forms go through the round trip.
    report.dataSets
        << ReportDataSet{"cuotas",
                         {},
                         "SELECT Codnin, SUM(total) FROM hacienda\nWHERE total > 0 GROUP BY Codnin",
                         {}}
        << ReportDataSet{"otros", "alumnos", {}, "/datos/otro.db"};
    ReportBand detail;
    detail.heightMm = 5;
    detail.canGrow = true;
    detail.keepTogether = true;
    detail.startNewPage = true;
    detail.printWhen = "total > 0";
    // The final line break counts: the script is later compared exactly, so trimming white space
    // on reading would show.
    detail.script = "if (Subv > 0) { aviso.visible = true; }\n";
    ReportElement expression;
    expression.kind = ElementKind::Expression;
    expression.name = "aviso";
    expression.expression = "ncompleton + ' (' + Ano + ')'";
    expression.printWhen = "Subv > 0";
    expression.growWithText = true;
    expression.borders = Border::Top | Border::Bottom;
    ReportElement rich;
    rich.kind = ElementKind::RichText;
    // The markup is the value here. It must come back with its tags and its "&amp;" still written
    // as an entity, not as the plain words they display.
    rich.text = "<p>Don <b>Juan</b> &amp; <i>Ana</i></p>";
    ReportElement check;
    check.kind = ElementKind::CheckMark;
    check.field = "Ene1";
    detail.elements << expression << rich << check;
    report.detail = detail;
    return report;
}

// Returns the path of the file written in `dir`, or an empty string if it could not be opened or
// was written short. The local QFile closes on return, which flushes the content before the caller
// reads it. The file goes when `dir` does.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath("informe.QR2");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return {};
    }
    return path;
}

}  // namespace

class TestReportFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares member by member first, so that a failure names what was lost, and then compares
    // the bytes of a second serialization, which also catches members the list leaves out but the
    // writer stores.
    void roundTripKeepsEverything() {
        const Report original = SampleReport();
        const QByteArray written = SerializeReport(original);
        QString error;
        const std::optional<Report> read = ParseReport(written, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->title, original.title);
        // A5 is 148 × 210 mm upright; landscape swaps the sides, so this one check covers both the
        // size and the orientation.
        QCOMPARE(read->page.sheetSizeMm(), QSizeF(210, 148));
        QCOMPARE(read->page.marginsMm, original.page.marginsMm);
        QCOMPARE(read->sortFields, original.sortFields);
        QCOMPARE(read->titleBand->elements[0].text, original.titleBand->elements[0].text);
        QCOMPARE(read->titleBand->elements[0].alignment, Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(read->titleBand->elements[0].font.bold());
        QCOMPARE(read->titleBand->elements[1].imageData, original.titleBand->elements[1].imageData);
        QCOMPARE(read->groups.size(), 1);
        QVERIFY(read->groups[0].newPage);
        QCOMPARE(read->groups[0].footer->elements[0].aggregate, SummaryKind::Sum);
        QCOMPARE(read->groups[0].footer->elements[0].format, QStringLiteral("#,0.00"));
        QCOMPARE(read->pageFooter->elements[0].system, SystemValue::PageOfPages);
        QCOMPARE(read->pageFooter->elements[1].color, QColor("#336699"));
        QCOMPARE(read->filter, original.filter);
        QCOMPARE(read->dataSets.size(), 2);
        QCOMPARE(read->dataSets[0].sql, original.dataSets[0].sql);
        QCOMPARE(read->dataSets[1].table, QStringLiteral("alumnos"));
        QCOMPARE(read->dataSets[1].database, QStringLiteral("/datos/otro.db"));
        const ReportBand& detail = *read->detail;
        // The sample sets three of these flags and leaves canShrink alone, so a flag read into the
        // wrong member fails here.
        QVERIFY(detail.canGrow && detail.keepTogether && detail.startNewPage && !detail.canShrink);
        QCOMPARE(detail.printWhen, original.detail->printWhen);
        QCOMPARE(detail.script, original.detail->script);
        QCOMPARE(detail.elements[0].kind, ElementKind::Expression);
        QCOMPARE(detail.elements[0].name, QStringLiteral("aviso"));
        QCOMPARE(detail.elements[0].expression, original.detail->elements[0].expression);
        QCOMPARE(detail.elements[0].printWhen, QStringLiteral("Subv > 0"));
        QVERIFY(detail.elements[0].growWithText);
        QCOMPARE(detail.elements[0].borders, Border::Top | Border::Bottom);
        QCOMPARE(detail.elements[1].text, original.detail->elements[1].text);
        QCOMPARE(detail.elements[2].kind, ElementKind::CheckMark);
        QCOMPARE(detail.elements[2].field, QStringLiteral("Ene1"));
        // Saving what was read writes the same bytes again.
        QCOMPARE(SerializeReport(*read), written);
    }

    // Puts unfamiliar markup in four places: directly under the root, inside a known element,
    // beside one in a band, and as a band of an unfamiliar type. Reading must go on past each of
    // them and saving must put them back.
    void unknownElementsAreWrittenBack() {
        // The version is higher than the 1 used in the other literals here, and must not be a
        // reason to refuse the file.
        const QByteArray newer = R"(<?xml version="1.0" encoding="UTF-8"?>
<tarsell-report version="7">
  <title>Futuro</title>
  <watermark opacity="0.3"><text>BORRADOR</text></watermark>
  <band type="detail" height="5">
    <label x="1" y="0" width="20" height="5">Hola<shadow dx="1"/></label>
    <barcode x="30" y="0" width="40" height="5" kind="ean13">123</barcode>
  </band>
  <band type="watermark-band" height="3"/>
</tarsell-report>
)";
        QString error;
        const std::optional<Report> report = ParseReport(newer, &error);
        QVERIFY2(report, qPrintable(error));
        // The barcode does not count as an element of the band, although it is kept for saving.
        QCOMPARE(report->detail->elements.size(), 1);
        QCOMPARE(report->detail->elements[0].text, QStringLiteral("Hola"));
        const QString saved = QString::fromUtf8(SerializeReport(*report));
        QVERIFY(saved.contains(QStringLiteral("<text>BORRADOR</text>")));
        QVERIFY(saved.contains(QStringLiteral("<watermark opacity=\"0.3\">")));
        QVERIFY(saved.contains(QStringLiteral("<shadow dx=\"1\"/>")));
        QVERIFY(saved.contains(QStringLiteral("kind=\"ean13\">123</barcode>")));
        QVERIFY(saved.contains(QStringLiteral("type=\"watermark-band\"")));
        // And once more: nothing doubles or disappears.
        const std::optional<Report> again = ParseReport(saved.toUtf8());
        QVERIFY(again);
        // Compares the second save with the first, not with the literal, whose layout and
        // attribute order the writer need not reproduce.
        QCOMPARE(QString::fromUtf8(SerializeReport(*again)), saved);
    }

    void saveAndLoadThroughAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("C003 - Tarsell.QR2");
        QString error;
        QVERIFY2(SaveReport(SampleReport(), path, &error), qPrintable(error));
        const std::optional<Report> loaded = LoadReport(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(loaded->title, SampleReport().title);
        // ReadReportTitle opens the file by itself, without the loaded report, and has to agree
        // with it.
        QCOMPARE(ReadReportTitle(path), SampleReport().title);
    }

    void badFilesAreRefusedWithAMessage_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("otro XML") << QByteArray("<html><title>x</title></html>");
        QTest::newRow("sin versión")
            << QByteArray("<tarsell-report><title>x</title></tarsell-report>");
        // The band and the root are never closed, as in a file whose end is missing.
        QTest::newRow("cortado") << QByteArray(
            "<tarsell-report version=\"1\"><title>x</title><band type=\"detail\" height=\"5\">");
        // The explicit length keeps the content at 6 bytes. It begins with a zero byte, so without
        // the length it would be empty and repeat the first row.
        QTest::newRow("binario") << QByteArray("\x00\x01QR2\xff", 6);
        // Read as UTF-7, its text turned into elements with no name, which no file can hold.
        QTest::newRow("otra codificación") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<tarsell-report "
            "version=\"1\"><title>x</title><dataset name=\"c\">SELECT i "
            "+utfcpop7OM n</dataset></tarsell-report>");
    }
    // Refusal means two things together: no report is returned and the error text is filled in.
    // The wording itself is not compared.
    void badFilesAreRefusedWithAMessage() {
        QFETCH(QByteArray, content);
        QString error;
        QVERIFY(!ParseReport(content, &error));
        QVERIFY(!error.isEmpty());
    }

    void titleIsReadFromTheHead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::newRow("informe") << SerializeReport(SampleReport()) << SampleReport().title;
        // Only the head is read: what comes after the title does not matter.
        QTest::newRow("cola dañada")
            << QByteArray(
                   "<tarsell-report version=\"1\"><title>Certificado AEAT</title>"
                   "<band type=\"detail\" <<<< basura")
            << QStringLiteral("Certificado AEAT");
        QTest::newRow("sin título")
            << QByteArray("<tarsell-report version=\"1\"><page size=\"A4\"/></tarsell-report>")
            << QString();
        // A title alone is not enough: the root element must be that of a report.
        QTest::newRow("no es un informe")
            << QByteArray("<html><title>x</title></html>") << QString();
        // The title breaks off inside itself, and the part already read, "Cert", must not be
        // returned.
        QTest::newRow("título dañado")
            << QByteArray("<tarsell-report version=\"1\"><title>Cert<b>") << QString();
    }
    // An empty path means the file could not be prepared. It is checked first because three of the
    // five rows expect an empty title and would otherwise pass for the wrong reason.
    void titleIsReadFromTheHead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, content);
        QVERIFY(!path.isEmpty());
        QCOMPARE(ReadReportTitle(path), title);
    }

    void titleOfAMissingFileIsEmpty() {
        QTemporaryDir dir;
        QCOMPARE(ReadReportTitle(dir.filePath("no-existe.QR2")), QString());
    }

    void failedSaveKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "antiguo");
        // Without write permission on the directory no file can be created or renamed in it, which
        // is how the save is made to fail while the old file stays readable.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        const bool saved = SaveReport(SampleReport(), path, &error);
        // The permission is given back before any check, since a failing check returns at once and
        // QTemporaryDir could then not delete its content.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (saved) {
            QSKIP("El usuario puede escribir en una carpeta de solo lectura (root).");
        }
        QVERIFY(!error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("antiguo"));
    }
};

// A core application without a GUI is enough, as no page is laid out or drawn here.
QTEST_GUILESS_MAIN(TestReportFile)
#include "tst_reportfile.moc"
