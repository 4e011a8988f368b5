// SPDX-License-Identifier: GPL-3.0-or-later
// The streaming PDF writer as another program reads it: texts extracted as drawn, fonts
// embedded, glyphs where the layout put them, every object where the file says it is, and
// what QPainter drew on the page.

#include "reports/pdf/pdfpaintengine.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>

using tarsell::pdf::PdfPageDevice;
using tarsell::pdf::PdfPaintEngine;

namespace {

// Writes small PDFs through PdfPageDevice and reads them back, with the poppler tools or byte by
// byte, to check text, fonts, glyph positions, object offsets and painted pixels. WritePdf hands
// each page to the test's callback, which draws through QPainter or, with DrawGlyphs, passes
// laid-out glyphs straight to the paint engine. Coordinates are device dots, 600 to the inch, from
// the page's top left corner; the checks convert them to points or to pixels of a rendered image.
// The tests are skipped when a poppler tool is missing.
constexpr int kDpi = 600;
// In millimetres; at 600 dots per inch the page is about 4961 by 7016 dots, which bounds the
// coordinates the tests can draw at.
const QSizeF kA4(210, 297);

QString Run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool), arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Writes `pages` pages, each drawn by `draw(painter, page)`, into `path`.
void WritePdf(const QString& path, int pages,
              const std::function<void(QPainter&, PdfPageDevice&, int)>& draw) {
    // Declared before the device, so the file is still open when the device finishes and is
    // destroyed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    PdfPageDevice device(file, kA4, kDpi);
    device.document().setTitle(QStringLiteral("Prueba ñ"));
    QPainter painter(&device);
    for (int page = 0; page < pages; ++page) {
        // The first page is there once the painter starts on the device, so 120 pages take 119
        // calls to newPage.
        if (page > 0) {
            device.newPage();
        }
        draw(painter, device, page);
    }
    // The painter is ended before the document is finished, so no drawing can be pending or follow
    // once the file is completed.
    painter.end();
    device.finish();
}

// The family is named outright because the pdffonts check looks for DejaVuSans in the PDF; the
// bold face matches the same pattern.
QFont Font(bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    font.setBold(bold);
    return font;
}

// Draws `text` in one line at `at` as laid-out glyphs, as the report engine hands labels.
void DrawGlyphs(QPainter& painter, PdfPageDevice& device, const QString& text, const QFont& font,
                const QPointF& at, double width = 0, bool justify = false) {
    // Giving the device to the layout makes it measure in 600 dpi dots, the unit of the positions
    // the engine receives.
    QTextLayout layout(text, font, &device);
    QTextOption option;
    option.setAlignment(justify ? Qt::AlignJustify : Qt::AlignLeft);
    option.setWrapMode(width > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without a wrapping width the line gets a million dots, far more than a label needs, and
        // NoWrap keeps the text on it.
        line.setLineWidth(width > 0 ? width : 1e6);
        line.setPosition(QPointF(0, y));
        // Each line starts below the one before; otherwise all wrapped lines would be drawn on top
        // of each other at y 0.
        y += line.height();
    }
    layout.endLayout();
    // The cast is unchecked: it holds only while the painter is active on a PdfPageDevice, as it
    // is inside WritePdf's callback.
    auto* engine = static_cast<PdfPaintEngine*>(painter.paintEngine());
    for (const QGlyphRun& run : layout.glyphRuns()) {
        engine->drawGlyphRun(at, run);
    }
}

// Renders one page, counted from 1. With -singlefile pdftoppm adds only .png to the output root,
// here the PDF's own path, so dibujo.pdf becomes dibujo.pdf.png. If nothing was rendered the image
// is null, which the caller has to check.
QImage Render(const QString& pdf, int page, int dpi) {
    const QString prefix = pdf + QStringLiteral(".png");
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, pdf});
    process.waitForFinished();
    return QImage(prefix).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestPdfDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase makes Qt Test skip every test of the class, so the tests themselves
    // need not look for the tools.
    void initTestCase() {
        for (const char* tool : {"pdftotext", "pdffonts", "pdftoppm"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QSKIP("poppler-utils is not installed");
            }
        }
    }

    void textIsEmbeddedAndFoundAgain_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("asGlyphs");
        const QString spanish = QStringLiteral("Año 2024: niño, señora, 1.234,56 € (¿sí?)");
        QTest::newRow("texto del pintor") << spanish << false << false;
        QTest::newRow("glifos ya compuestos") << spanish << false << true;
        QTest::newRow("negrita") << spanish << true << true;
        // The font may draw the "fi" in both "identifica" and "oficina" as one glyph; the
        // extracted text must still have the two letters.
        QTest::newRow("ligaduras")
            << QStringLiteral("se identifica en la oficina") << false << true;
    }
    void textIsEmbeddedAndFoundAgain() {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(bool, asGlyphs);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("texto.pdf"));
        WritePdf(pdf, 1, [&](QPainter& painter, PdfPageDevice& device, int) {
            painter.setFont(Font(bold));
            painter.setPen(Qt::black);
            if (asGlyphs) {
                DrawGlyphs(painter, device, text, Font(bold), QPointF(600, 600));
            } else {
                painter.drawText(QRectF(600, 600, 4000, 200), Qt::AlignLeft, text);
            }
        });
        // pdftotext adds a line end and a form feed after the text; trimming takes both off before
        // the comparison.
        QCOMPARE(Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), text);
        // The first two lines of pdffonts are its column titles and a rule, so what remains is one
        // line per font.
        const QStringList fonts =
            Run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(fonts.size(), 1);
        // Embedded, a subset, with its text map.
        QVERIFY2(fonts[0].contains(QRegularExpression(QStringLiteral(
                     "^[A-Z]{6}\\+DejaVuSans\\S* +CID TrueType +Identity-H +yes +yes +yes"))),
                 qPrintable(fonts[0]));
    }

    // Justified lines end at the right edge of their box: each glyph is where the layout put it,
    // however the layout's spacing differs from the font's own advances, whether the text comes
    // laid out (labels) or through QPainter (rich text).
    void justifiedLinesReachTheirRightEdge_data() {
        QTest::addColumn<bool>("asGlyphs");
        QTest::newRow("glifos ya compuestos") << true;
        QTest::newRow("documento del pintor") << false;
    }
    void justifiedLinesReachTheirRightEdge() {
        QFETCH(bool, asGlyphs);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("justificado.pdf"));
        const double left = 500;
        const double width = 3000;
        const QString text = QStringLiteral(
            "La dirección del centro arriba indicado certifica que el menor que se identifica a "
            "continuación ha estado inscrito en este centro en el ejercicio indicado y que, por "
            "su custodia, se han satisfecho las cantidades que se detallan.");
        WritePdf(pdf, 1, [&](QPainter& painter, PdfPageDevice& device, int) {
            painter.setPen(Qt::black);
            if (asGlyphs) {
                DrawGlyphs(painter, device, text, Font(), QPointF(left, 500), width, true);
                return;
            }
            QTextDocument document;
            // Set before the text is laid out, so that the font's 11 points are measured at 600
            // dpi and the text width of 3000 means device dots.
            document.documentLayout()->setPaintDevice(&device);
            document.setDefaultFont(Font());
            // QTextDocument's default margin would move the lines inwards, and their ends would
            // miss the expected edge.
            document.setDocumentMargin(0);
            document.setHtml(QStringLiteral("<p align=\"justify\">%1</p>").arg(text));
            document.setTextWidth(width);
            painter.save();
            // drawContents paints from the document's own origin, so the painter is moved to where
            // the box starts, and put back afterwards.
            painter.translate(left, 500);
            document.drawContents(&painter);
            painter.restore();
        });
        // The output gives a box for each line of text in points; the second group of the pattern
        // below is its right edge.
        const QString boxes = Run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
        const QRegularExpression line(
            QStringLiteral("<line xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" "
                           "xMax=\"([0-9.]+)\""));
        QList<double> ends;
        for (auto match = line.globalMatch(boxes); match.hasNext();) {
            ends << match.next().captured(2).toDouble();
        }
        // Three lines or more guarantee at least two stretched ones to measure, so the loop below
        // cannot pass by checking nothing.
        QVERIFY2(ends.size() >= 3, qPrintable(boxes));
        // From dots to points: (500 + 3000) * 72 / 600 = 420. The tolerance of 0.2 points is under
        // two dots.
        const double edge = (left + width) * 72 / kDpi;
        for (qsizetype i = 0; i + 1 < ends.size(); ++i) {  // the last line is not stretched
            QVERIFY2(qAbs(ends[i] - edge) < 0.2,
                     qPrintable(
                         QStringLiteral("línea %1: %2 frente a %3").arg(i).arg(ends[i]).arg(edge)));
        }
    }

    // The cross-reference table gives each object's place: a reader that trusts it (as most
    // do, without rebuilding it) finds every object, and the page list counts every page.
    void everyObjectIsWhereTheFileSays() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("paginas.pdf"));
        QImage logo(40, 30, QImage::Format_ARGB32);
        // The half-transparent fill gives the picture an alpha channel, which PDF keeps as a
        // second image, the soft mask; hence two image objects are expected for 120 drawings.
        logo.fill(QColor(200, 30, 30, 128));
        constexpr int kPages = 120;
        WritePdf(pdf, kPages, [&](QPainter& painter, PdfPageDevice& device, int page) {
            painter.setPen(Qt::black);
            DrawGlyphs(painter, device, QStringLiteral("Página %1").arg(page + 1), Font(page % 2),
                       QPointF(500, 500));
            painter.drawImage(QRectF(500, 1000, 400, 300), logo);
            painter.drawLine(QPointF(500, 1500), QPointF(3000, 1500));
        });
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The last startxref is the one a reader uses. The 10 added below is the length of the
        // word and its line end, leading to the offset written on the next line.
        const qsizetype startxref = bytes.lastIndexOf("startxref\n");
        QVERIFY(startxref > 0);
        const qint64 xref = bytes.mid(startxref + 10).split('\n').first().toLongLong();
        QVERIFY(bytes.mid(xref).startsWith("xref\n0 "));
        const QList<QByteArray> lines = bytes.mid(xref).split('\n');
        // The table opens with "xref" and then "0 N", where N counts the entries including the
        // free entry 0.
        const int count = lines[1].split(' ')[1].toInt();
        // Every page needs at least a page object and a content stream, so 120 pages mean more
        // than 240 entries.
        QVERIFY(count > 2 * kPages);
        for (int object = 1; object < count; ++object) {
            const qint64 at = lines[2 + object].left(10).toLongLong();
            QVERIFY2(bytes.mid(at).startsWith(QByteArray::number(object) + " 0 obj\n"),
                     qPrintable(QStringLiteral("objeto %1 en %2").arg(object).arg(at)));
        }
        QVERIFY(bytes.contains("/Count " + QByteArray::number(kPages) + " >>"));
        // The picture drawn on every page is in the file once, with its transparency.
        QCOMPARE(bytes.count("/Subtype /Image"), 2);
        // Reading from page 120 to the end must give that page's text alone, so the page order is
        // checked as well as the count.
        QCOMPARE(Run(QStringLiteral("pdftotext"),
                     {QStringLiteral("-f"), QStringLiteral("120"), pdf, QStringLiteral("-")})
                     .trimmed(),
                 QStringLiteral("Página 120"));
    }

    // What the painter drew is on the page: fills, transparency, clipping, pictures.
    void thePageShowsWhatWasPainted() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("dibujo.pdf"));
        // Stretched to 1200 by 600 dots, each of the two pixels covers a 600 dot square; the
        // checks sample the middle of each.
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(0, 0, 255));
        picture.setPixel(1, 0, qRgb(0, 255, 0));
        WritePdf(pdf, 1, [&](QPainter& painter, PdfPageDevice&, int) {
            painter.fillRect(QRectF(600, 600, 600, 600), QColor(255, 0, 0));
            painter.fillRect(QRectF(1800, 600, 600, 600), QColor(0, 0, 0, 128));
            // Without the save and restore the clip would stay on and hide the picture and the
            // line drawn after it.
            painter.save();
            painter.setClipRect(QRectF(600, 1800, 300, 600));
            painter.fillRect(QRectF(600, 1800, 600, 600), Qt::black);  // only its left half shows
            painter.restore();
            painter.drawImage(QRectF(1800, 1800, 1200, 600), picture);
            // A pen 60 dots wide covers y from 2970 to 3030, six pixels when rendered, so 3000 is
            // black and 3100 is white.
            painter.setPen(QPen(Qt::black, 60));
            painter.drawLine(QPointF(600, 3000), QPointF(3000, 3000));
        });
        const QImage page = Render(pdf, 1, 60);  // a device pixel of 600 dpi is 0.1 here
        QVERIFY(!page.isNull());
        // Takes device dots and divides by 10, so a point can be given as it was drawn: (900, 900)
        // reads pixel (90, 90).
        const auto at = [&](double x, double y) {
            return QColor(page.pixel(qRound(x / 10), qRound(y / 10)));
        };
        QCOMPARE(at(900, 900), QColor(255, 0, 0));
        // Black at alpha 128 leaves 255 - 128 = 127 of the white; the margin of 2 allows for
        // rounding in the renderer.
        QVERIFY(qAbs(at(2100, 900).red() - 128) <= 2);  // half black over white
        QCOMPARE(at(700, 2100), QColor(Qt::black));
        // Inside the filled square, which runs to x 1200, but outside the clip, which ends at 900;
        // black here would mean the clip was lost.
        QCOMPARE(at(1100, 2100), QColor(Qt::white));
        QCOMPARE(at(2100, 2100), QColor(0, 0, 255));
        QCOMPARE(at(2700, 2100), QColor(0, 255, 0));
        QCOMPARE(at(1800, 3000), QColor(Qt::black));
        QCOMPARE(at(1800, 3100), QColor(Qt::white));
    }
};

QTEST_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"
