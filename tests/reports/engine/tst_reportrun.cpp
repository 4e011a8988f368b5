// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportfixtures.h"
#include "reports/engine/reportformat.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"
#include "reports/engine/shapedtext.h"
#include "throwsmessage.h"

#include <QPainter>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;
using namespace tarsell::testing;

namespace {

// Declaration-like rows: year, code, child, amount.
struct Row {
    // The members follow the order of the columns in MakeModel, and the braced rows in the tests
    // depend on it.
    int year;
    QString code;
    QString child;
    double total;
};

// The caller owns the model, while the run only gets a plain pointer to it, so the model must stay
// alive as long as the run does. An empty list still gives a model with its four columns.
std::unique_ptr<QStandardItemModel> MakeModel(const QList<Row>& rows) {
    QList<QVariantList> values;
    for (const Row& row : rows) {
        values.append({row.year, row.code, row.child, row.total});
    }
    return TableModel({"Ano", "Codnin", "ncompleton", "total"}, values);
}

// The box starts at the top of its band and is 5 mm high, the height of a detail line in Listing;
// only its position across and its width vary. The kind is left at its default.
ReportElement Text(const QString& text, double x = 0, double width = 60) {
    ReportElement e;
    e.text = text;
    e.geometryMm = {x, 0, width, 5};
    return e;
}

// Starts from an empty Text to get the same 60 × 5 mm box, then turns it into a field. Without an
// aggregate it prints the value of the current record; with one, the sum or count over the records
// its band covers.
ReportElement Field(const QString& name, const QString& format = {},
                    SummaryKind aggregate = SummaryKind::None, double x = 0) {
    ReportElement e = Text({}, x);
    e.kind = ElementKind::Field;
    e.field = name;
    e.format = format;
    e.aggregate = aggregate;
    return e;
}

// A listing: title, page header, one line per record, group by year with sums, page footer
// with "Página N de M" and the totals at the end. A4 portrait, 15 mm margins: 267 mm.
Report Listing(double detailHeight = 5) {
    Report report;
    report.title = "Listado";
    report.titleBand = Band(20, {Text("Listado de declaraciones")});
    report.pageHeader = Band(10, {Text("Código"), Text("Niño", 30)});
    report.detail = Band(detailHeight, {Field("Codnin"), Field("ncompleton", {}, {}, 30),
                                        Field("total", "#,0.00", {}, 120)});
    // Built by hand because neither helper makes a system value. It starts 1 mm down and is 5 mm
    // high, so it fits the 7 mm of the footer.
    ReportElement pages;
    pages.kind = ElementKind::SystemValue;
    pages.system = SystemValue::PageOfPages;
    pages.geometryMm = {0, 1, 60, 5};
    report.pageFooter = Band(7, {pages});
    // The order in the list is what PageTexts follows, not the position across: the sum at 120 mm
    // comes before the count at 60 mm. Tests that read the texts after "Total" rely on this.
    report.summary = Band(8, {Text("Total"), Field("total", "#,0.00", SummaryKind::Sum, 120),
                              Field("Codnin", "0", SummaryKind::Count, 60)});
    return report;
}

// The texts of every element of the bands of one page, in order.
QStringList PageTexts(const ReportRun& run, int page) {
    // Pages are numbered from 0. The texts are asked of the run and not read from the elements,
    // since a field or page number has its text only for a given record or page.
    QStringList texts;
    for (const PlacedBand& placed : run.page(page).bands) {
        for (const ReportElement& e : placed.band->elements) {
            texts << run.elementText(e, placed, page);
        }
    }
    return texts;
}

}  // namespace

// Each test makes its own model, report and run. The report is handed to the run by name and kept
// in a local, because the placed bands refer back to it. Called without an argument, layOut tells
// of a failure by throwing, which is why the calls sit inside macros or helpers that catch.
class TestReportRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        // The mask is written with a comma for groups and a point for decimals, but the result
        // swaps them, as Spanish does.
        QTest::newRow("importe") << QVariant(1234.5) << "#,0.00"
                                 << "1.234,50";
        // Rounded to the two decimals of the mask: ,891 becomes ,89. The sign stays in front of
        // the grouped digits.
        QTest::newRow("millones") << QVariant(-1234567.891) << "#,0.00"
                                  << "-1.234.567,89";
        QTest::newRow("pequeño") << QVariant(7.0) << "#,0.00"
                                 << "7,00";
        // Rounds to zero, and the minus sign must go with the digits lost: not "-0,00".
        QTest::newRow("cero negativo") << QVariant(-0.001) << "#,0.00"
                                       << "0,00";
        // No comma in the mask, so no thousands separator, and a single decimal.
        QTest::newRow("sin grupos") << QVariant(1234.5) << "0.0"
                                    << "1234,5";
        QTest::newRow("entero") << QVariant(qlonglong(12)) << "0"
                                << "12";
        QTest::newRow("fecha") << QVariant(QDate(2024, 3, 7)) << "dd/mm/yyyy"
                               << "07/03/2024";
        // An empty mask still gives a date its day, month and year form.
        QTest::newRow("fecha sin máscara") << QVariant(QDate(2024, 3, 7)) << ""
                                           << "07/03/2024";
        // A number mask has no effect on a text value.
        QTest::newRow("texto") << QVariant("Lucía") << "#,0.00"
                               << "Lucía";
        // A null value prints as nothing, which keeps it apart from a real zero, "0,00".
        QTest::newRow("nulo") << QVariant() << "#,0.00"
                              << "";
    }
    void formatsValues() {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, text);
        QCOMPARE(FormatValue(value, mask), text);
    }

    void groupsPrintTheirSums() {
        // The years are mixed on purpose of the grouping: the records must be brought together
        // before the sums can be right. 2023 gives 1000 + 234.5 = 1234.5 and 2024 gives 200.25 +
        // 100.5 = 300.75, 1535.25 in all.
        const auto model = MakeModel({{2024, "3", "Ana", 100.5},
                                      {2023, "1", "Luis", 1000},
                                      {2024, "2", "Eva", 200.25},
                                      {2023, "4", "Pau", 234.5}});
        Report report = Listing();
        ReportGroup year;
        year.field = "ano";  // field names ignore letter case
        year.header = Band(6, {Text("Año"), Field("Ano", {}, {}, 20)});
        year.footer = Band(6, {Text("Suma"), Field("total", "#,0.00", SummaryKind::Sum, 120),
                               Field("Codnin", "0", SummaryKind::Count, 60)});
        report.groups << year;
        // The group field has to sort ahead of this one. By Codnin alone the years would run 2023,
        // 2024, 2024, 2023 and the 2023 group would be split in two.
        report.sortFields = {"Codnin"};
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(run.pageCount(), 1);
        // Comparing the full list fixes the order of the bands as well as the values, and shows
        // that the sum and count start again for each group.
        const QStringList expected{"Listado de declaraciones",
                                   "Código",
                                   "Niño",  // title, page header
                                   "Año",
                                   "2023",
                                   "1",
                                   "Luis",
                                   "1.000,00",
                                   "4",
                                   "Pau",
                                   "234,50",
                                   "Suma",
                                   "1.234,50",
                                   "2",  // the 2023 footer
                                   "Año",
                                   "2024",
                                   "2",
                                   "Eva",
                                   "200,25",
                                   "3",
                                   "Ana",
                                   "100,50",
                                   "Suma",
                                   "300,75",
                                   "2",  // the 2024 footer
                                   "Total",
                                   "1.535,25",
                                   "4",  // the summary
                                   "Página 1 de 1"};
        QCOMPARE(PageTexts(run, 0), expected);
    }

    void pagesBreakAndCountThemselves_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        // Page 1: 267 - 7 (footer) - 20 (title) - 10 (header) = 230 mm: 46 lines of 5 mm.
        // Next pages: 267 - 7 - 10 = 250 mm: 50 lines. The summary (8 mm) needs room too.
        QTest::newRow("una línea") << 1 << 1;
        // 44 lines take 220 of the 230 mm, and the 10 left hold the 8 mm summary.
        QTest::newRow("llena la primera") << 44 << 1;
        // 46 lines fill the 230 mm exactly, so the summary moves to a second page by itself.
        QTest::newRow("el resumen pasa") << 46 << 2;
        // The second page takes 48 lines, 240 of its 250 mm, and the summary fits in the last 10.
        QTest::newRow("justo dos") << 46 + 48 << 2;
        // Two more lines fill the second page to its 250 mm, and the summary needs a third.
        QTest::newRow("tres") << 46 + 50 << 3;
    }
    void pagesBreakAndCountThemselves() {
        QFETCH(int, records);
        QFETCH(int, pages);
        QList<Row> rows;
        for (int i = 0; i < records; ++i) {
            rows.append({2024, QString::number(i + 1), "Niño", 10});
        }
        const auto model = MakeModel(rows);
        const Report report = Listing();
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(run.pageCount(), pages);
        int details = 0;
        for (int page = 0; page < run.pageCount(); ++page) {
            const QStringList texts = PageTexts(run, page);
            // Every page has its header and its footer, which knows the page count.
            QCOMPARE(texts.count("Código"), 1);
            // The footer is the last band placed on a page. Its total is known only once the
            // layout has ended, so the first page too must print the final count.
            QCOMPARE(texts.last(), QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages));
            for (const PlacedBand& placed : run.page(page).bands) {
                // No band may reach below the printable height; the tiny margin absorbs rounding
                // in the added heights.
                QVERIFY(placed.topMm + placed.band->heightMm <= 267 + 1e-9);
                // Compares addresses, not content: a placed band points at the band inside
                // `report`, so this counts how often the detail was placed. It would count nothing
                // if the run worked on a copy.
                details += placed.band == &*report.detail ? 1 : 0;
            }
        }
        // One detail for each record over all the pages, so none is lost or printed twice at a
        // page break.
        QCOMPARE(details, records);
        // Takes "Total", the sum and the count. With 10 per record and at most 96 records the sum
        // is no more than 960, so the expected text needs no thousands separator.
        QCOMPARE(PageTexts(run, pages - 1).mid(PageTexts(run, pages - 1).indexOf("Total"), 3),
                 QStringList({"Total", QStringLiteral("%1,00").arg(records * 10),
                              QString::number(records)}));
    }

    void groupStartsANewPage() {
        const auto model =
            MakeModel({{2022, "1", "Ana", 1}, {2023, "2", "Eva", 2}, {2024, "3", "Pau", 3}});
        Report report = Listing();
        ReportGroup year;
        year.field = "Ano";
        year.newPage = true;
        year.header = Band(6, {Field("Ano")});
        report.groups << year;
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        // Three groups give three pages, not four: the first group starts on the page that already
        // holds the title.
        QCOMPARE(run.pageCount(), 3);
        QVERIFY(PageTexts(run, 0).contains("2022"));
        QVERIFY(PageTexts(run, 2).contains("2024"));
        QVERIFY(PageTexts(run, 2).contains("Total"));
    }

    void printsWithNoData() {
        const auto model = MakeModel({});
        const Report report = Listing();
        // Tries a model without rows and no model at all. The casts give both entries the same
        // type, which the braced list needs.
        for (const QAbstractItemModel* source :
             {static_cast<const QAbstractItemModel*>(model.get()),
              static_cast<const QAbstractItemModel*>(nullptr)}) {
            ReportRun run(report, source);
            QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
            QCOMPARE(run.pageCount(), 1);
            const QStringList texts = PageTexts(run, 0);
            QVERIFY(texts.contains("Listado de declaraciones"));
            QVERIFY(texts.contains("Página 1 de 1"));
            // The text after "Total" is the sum. A model without rows still has the column and
            // adds up to 0,00; without a model there is no field to add, and the text is empty.
            QCOMPARE(texts.mid(texts.indexOf("Total"), 2)[1],
                     source ? QStringLiteral("0,00") : QString());
        }
    }

    void unknownFieldStopsTheRunNamingIt() {
        const auto model = MakeModel({{2024, "1", "Ana", 1}});
        Report report = Listing();
        // Not one of the columns MakeModel gives.
        report.summary->elements << Field("importe_total");
        ReportRun run(report, model.get());
        const QString error = ThrownMessage([&] { run.layOut(); });
        QVERIFY2(error.contains("«importe_total»"), qPrintable(error));
        // The message must also say in which band the field is, here the summary.
        QVERIFY2(error.contains("resumen"), qPrintable(error));
        // The failure leaves no pages behind to print.
        QCOMPARE(run.pageCount(), 0);
    }

    void cancelledRunKeepsNoPages() {
        QList<Row> rows;
        // At 46 lines on the first page and 50 on the following ones, these would fill 21 pages,
        // so the run is stopped well before its end.
        for (int i = 0; i < 1000; ++i) {
            rows.append({2024, QString::number(i + 1), "Niño", 10});
        }
        const auto model = MakeModel(rows);
        const Report report = Listing();
        ReportRun run(report, model.get());
        int calls = 0;
        run.setProgress([&](int done, int total) {
            // QCOMPARE contains a bare return for when it fails, which does not compile in a
            // function returning bool; the inner lambda, returning nothing, gives it a place.
            [&] { QCOMPARE(total, 1000); }();
            // The first call returns true and the second false, so the count of 2 below shows that
            // the run stopped at the first refusal.
            return ++calls < 2 && done < total;
        });
        QVERIFY_THROWS_EXCEPTION(ReportCancelled, run.layOut());
        // Pages finished before the cancellation are dropped as well.
        QCOMPARE(run.pageCount(), 0);
        QCOMPARE(calls, 2);
    }

    void pdfHoldsTheTextAsPrinted() {
        // The PDF is read back with an outside tool, so the test is skipped where it is not
        // installed.
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        QList<Row> rows;
        for (int i = 0; i < 60; ++i) {
            rows.append({2024, QString::number(1000 + i), QStringLiteral("Niño %1").arg(i),
                         1000.0 + i + 0.25});
        }
        const auto model = MakeModel(rows);
        const Report report = Listing();
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        // 46 rows on the first page and 14 on the second, with the summary after them.
        QCOMPARE(run.pageCount(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("listado.pdf");
        QVERIFY_THROWS_NO_EXCEPTION(WriteReportPdf(run, pdf));
        QProcess process;
        // "-layout" keeps the words placed as on the page, and the final "-" sends the text to
        // standard output.
        process.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains("Página 1 de 2") && text.contains("Página 2 de 2"),
                 qPrintable(text));
        for (int i = 0; i < 60; ++i) {
            // Builds the printed amount: for row 0, "1000,25" with a point inserted after its
            // first digit is "1.000,25".
            QVERIFY2(text.contains(QStringLiteral("%1,25").arg(1000 + i).insert(1, '.')),
                     qPrintable(QStringLiteral("falta el importe de la fila %1").arg(i)));
        }
        QVERIFY(text.contains("61.785,00"));  // 60 × 1000 + 0..59 + 60 × 0.25
        // pdftotext ends each page with a form feed, so two of them mean two pages.
        QCOMPARE(text.count(QChar('\f')), 2);
    }

    void pdfFailureLeavesNoFile() {
        const Report report = Listing();
        ReportRun run(report, nullptr);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("no-existe/listado.pdf");
        // The message gives only the file name, without its path, and then the cause.
        QCOMPARE(ThrownMessage([&] { WriteReportPdf(run, pdf); }),
                 QStringLiteral("No se pudo escribir el fichero listado.pdf: no existe la carpeta "
                                "en la que se guarda."));
        QVERIFY(!QFile::exists(pdf));
    }

    void shapedLabelDrawsAsDrawText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QSizeF>("box");
        const QString paragraph = QStringLiteral(
            "La dirección del centro CERTIFICA que el menor ha estado inscrito en este centro "
            "en el ejercicio indicado y que se han satisfecho las cantidades siguientes:");
        // In pixels of the 600 dpi image painted below. A 9-point font has an em of 9 / 72 × 600 =
        // 75 pixels there, so this box is lower than its line of text, and the vertical alignment
        // has to cope with that.
        const QSizeF line(700, 60);
        QTest::newRow("left, middle")
            << "Nombre y apellidos" << int(Qt::AlignLeft | Qt::AlignVCenter) << line;
        QTest::newRow("centre, middle")
            << "EJERCICIO" << int(Qt::AlignHCenter | Qt::AlignVCenter) << line;
        QTest::newRow("right, bottom")
            << "Importe (€)" << int(Qt::AlignRight | Qt::AlignBottom) << line;
        QTest::newRow("left, top")
            << "Sello del centro" << int(Qt::AlignLeft | Qt::AlignTop) << line;
        QTest::newRow("wrapped, justified")
            << paragraph << int(Qt::AlignJustify | Qt::AlignTop | Qt::TextWordWrap)
            << QSizeF(900, 400);
        QTest::newRow("wrapped, centred")
            << paragraph << int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap)
            << QSizeF(900, 400);
        // No wrap flag, so the paragraph stays on one line and runs far beyond the 300 pixels.
        QTest::newRow("too long: clipped")
            << paragraph << int(Qt::AlignLeft | Qt::AlignVCenter) << QSizeF(300, 40);
        // Wraps at 500 pixels, but 90 pixels of height leave room for little more than one line.
        QTest::newRow("too many lines: clipped")
            << paragraph << int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap) << QSizeF(500, 90);
        // The line break in the text starts a new line without the wrap flag.
        QTest::newRow("two lines")
            << "Fdo.:\nel director" << int(Qt::AlignHCenter | Qt::AlignTop) << QSizeF(700, 200);
    }

    // A label laid out once and drawn from its glyphs prints exactly as drawing its text.
    void shapedLabelDrawsAsDrawText() {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QSizeF, box);
        const QFont font(QStringLiteral("DejaVu Sans"), 9);
        // Gives both ways of drawing the same image size, resolution, font, colour and box, so any
        // difference between the two pictures comes from `draw`.
        const auto paint = [&](const std::function<void(QPainter&, const QRectF&)>& draw) {
            QImage image(1000, 500, QImage::Format_RGB32);
            // QImage takes its resolution in dots per metre: 600 dots per 0.0254 m, rounded to
            // 23622.
            image.setDotsPerMeterX(qRound(600 / 0.0254));
            image.setDotsPerMeterY(qRound(600 / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(QColor("#555555"));
            // The corner is set at fractions of a pixel, so a difference in how the two ways round
            // positions would show. The largest box, 900 × 400, still lies inside the image.
            draw(painter, QRectF(QPointF(40.5, 30.25), box));
            return image;
        };
        const QImage expected =
            paint([&](QPainter& p, const QRectF& r) { p.drawText(r, flags, text); });
        std::optional<ShapedText> shaped;
        const QImage drawn = paint([&](QPainter& p, const QRectF& r) {
            // Shaped with the painter's own font and device, because the glyph positions depend on
            // the resolution they are measured for.
            shaped = ShapedText::Shape(text, p.font(), flags, r.size(), p.device());
            QVERIFY(shaped);
            // Shaped text is only valid for the text and box size it was made for; fits() is how
            // that is asked before drawing it again.
            QVERIFY(shaped->fits(text, r.size()));
            shaped->draw(p, r);
        });
        // Checked again out here because a failing QVERIFY inside the lambda only leaves the
        // lambda, and the test would go on.
        QVERIFY(shaped);
        // Equal means pixel for pixel, with no tolerance.
        QCOMPARE(drawn, expected);
    }
};

// Fonts and painting need the GUI application that this macro sets up.
QTEST_MAIN(TestReportRun)
#include "tst_reportrun.moc"
