// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's scripting, band options and data sets: expressions and aggregates, print-when,
// band scripts, growing and shrinking bands, page breaks, check marks, rich text, the
// read-only queries and the declaration records as a data set.

#include "register/sqlstore.h"
#include "reportfixtures.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"
#include "throwsmessage.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;
using namespace tarsell::testing;
using namespace std::chrono_literals;

namespace {

// Runs small reports over a three-row model or over a SQLite store and checks what the engine lays
// out. A test fills a Report with bands and elements, builds a ReportRun over it and calls
// layOut() or one of the page-by-page calls; Placed() and Texts() then read the bands and texts
// back, and some tests go on to a PDF. Errors are checked by their message. The later tests watch
// how many records a HaciendaModel holds while it is read. The report has to outlive the run,
// because placed bands point into it.
struct Row {
    int year;
    int code;
    QString child;
    double total;
    QString paid;  // "S" or "N"
};

// Many expected figures below come from these rows: the totals add up to 500.5, average 166.83 and
// give 200.5 for 2024 and 300 for 2025. A change here moves them.
const QList<Row> kRows = {{2024, 1, "Ana Gil Sanz", 120.5, "S"},
                          {2024, 2, "Eva Roca Mir", 80, "N"},
                          {2025, 3, "Pau Vidal Pons", 300, "S"}};

std::unique_ptr<QStandardItemModel> MakeModel(const QList<Row>& rows = kRows) {
    QList<QVariantList> values;
    for (const Row& row : rows) {
        values.append({row.year, row.code, row.child, row.total, row.paid});
    }
    // The column names are the names reports use for the fields, so expressions such as `total *
    // 2` depend on their spelling, and their order has to match the values appended above.
    return TableModel({"Ano", "Codnin", "ncompleton", "total", "pagado"}, values);
}

// An element built here is 60 mm wide and starts at the left edge; the long texts of the growing
// tests wrap because of that width.
ReportElement Element(ElementKind kind, const QString& name, double y = 0, double height = 5) {
    ReportElement e;
    e.kind = kind;
    e.name = name;
    e.geometryMm = {0, y, 60, height};
    return e;
}

// The name is how band scripts reach the element and how error messages point to it; the format is
// a number mask, and left empty the value prints as it is.
ReportElement Expression(const QString& name, const QString& expression,
                         const QString& format = {}) {
    ReportElement e = Element(ElementKind::Expression, name);
    e.expression = expression;
    e.format = format;
    return e;
}

// The bands of a run as placed, page by page.
std::vector<std::pair<int, PlacedBand>> Placed(const ReportRun& run, const ReportBand& band) {
    // Bands are matched by address, so the band asked for must belong to the very Report the run
    // was built on, not to a copy. The result follows page order and, within a page, the order of
    // placement.
    std::vector<std::pair<int, PlacedBand>> found;
    for (int page = 0; page < run.pageCount(); ++page) {
        for (const PlacedBand& placed : run.page(page).bands) {
            if (placed.band == &band) {
                found.emplace_back(page, placed);
            }
        }
    }
    return found;
}

// The text an element of a band shows in each placement of the band.
QStringList Texts(const ReportRun& run, const ReportBand& band, int element) {
    // One entry per placement of the band, so a band that was skipped adds nothing, while an
    // element hidden in a printed band adds an empty text.
    QStringList texts;
    for (const auto& [page, placed] : Placed(run, band)) {
        texts << run.elementText(band.elements[element], placed, page);
    }
    return texts;
}

// A data source with no data sets at all but the ones a test gives.
class FixedDataSource : public ReportDataSource {
public:
    // Ignores the report and the request. Throwing is how a source says that a set is unknown; the
    // run passes the name on in its own error.
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report&,
                                             const DataRequest&) override {
        if (name == "hacienda") {
            return MakeModel();
        }
        throw TarsellError(QStringLiteral("no existe el conjunto de datos «%1»").arg(name));
    }
};

// A declaration table of `count` records, codes 1 to count, in a new SQLite store.
std::unique_ptr<SqlDeclarationStore> StoreOfRecords(const QString& folder, int count) {
    auto store = SqlDeclarationStore::openSqlite(folder);
    // Stored from the highest code down, so a test that reads the codes from 1 upwards sees the
    // table's order and not the order of insertion.
    for (int code = count; code >= 1; --code) {
        DeclarationRecord record;
        record.setNumber(FieldId::Codnin, code);
        record.setNumber(FieldId::Ano, 2025);
        record.setText(FieldId::nombren, QStringLiteral("Niño %1").arg(code));
        store->insert(record);
    }
    return store;
}

}  // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The summary comes after the last record and reads plain fields from it, hence Pau's name and
    // 600,00 there. Aggregates cover the whole run wherever they stand, so the three detail lines
    // already show the final 500,50.
    void expressionsReadFieldsAndAggregates_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("detail");  // one per record
        QTest::addColumn<QString>("summary");     // the same expression in the summary
        QTest::newRow("campo") << "ncompleton"
                               << ""
                               << QStringList{"Ana Gil Sanz", "Eva Roca Mir", "Pau Vidal Pons"}
                               << "Pau Vidal Pons";
        QTest::newRow("cálculo con máscara")
            << "total * 2"
            << "#,0.00" << QStringList{"241,00", "160,00", "600,00"} << "600,00";
        QTest::newRow("formato") << "formato(total, \"0.00\") + \" €\""
                                 << "" << QStringList{"120,50 €", "80,00 €", "300,00 €"}
                                 << "300,00 €";
        QTest::newRow("suma") << "sum(\"total\")"
                              << "#,0.00" << QStringList{"500,50", "500,50", "500,50"} << "500,50";
        QTest::newRow("cuenta") << "count(\"Codnin\")"
                                << "" << QStringList{"3", "3", "3"} << "3";
        QTest::newRow("media") << "avg(\"total\")"
                               << "0.00" << QStringList{"166,83", "166,83", "166,83"} << "166,83";
        // The text between them turns the sum into a concatenation, and without a mask the numbers
        // print bare: 80-300.
        QTest::newRow("mínimo y máximo")
            << "min(\"total\") + \"-\" + max(\"total\")"
            << "" << QStringList{"80-300", "80-300", "80-300"} << "80-300";
        // campo() returns a number, not a text: code 1 gives 2 and not 11.
        QTest::newRow("campo por nombre") << "campo(\"Codnin\") + 1"
                                          << "" << QStringList{"2", "3", "4"} << "4";
    }
    void expressionsReadFieldsAndAggregates() {
        QFETCH(QString, expression);
        QFETCH(QString, format);
        QFETCH(QStringList, detail);
        QFETCH(QString, summary);
        const auto model = MakeModel();
        Report report;
        // The same expression stands in both bands, which lets one run show the value per record
        // and at the end.
        report.detail = Band(5, {Expression("e", expression, format)});
        report.summary = Band(5, {Expression("e", expression, format)});
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.detail, 0), detail);
        QCOMPARE(Texts(run, *report.summary, 0), QStringList{summary});
    }

    // In a group's footer the aggregate covers that group's records: 120.5 + 80 = 200.5 for 2024,
    // and 300 alone for 2025.
    void groupAggregatesCoverTheGroup() {
        const auto model = MakeModel();
        Report report;
        ReportGroup byYear;
        byYear.field = "Ano";
        byYear.header = Band(5, {Expression("e", "Ano + \": \" + ncompleton")});
        byYear.footer = Band(5, {Expression("e", "sum(\"total\")", "#,0.00")});
        report.groups << byYear;
        report.detail = Band(5, {});
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        // The header reads the group's first record.
        QCOMPARE(Texts(run, *report.groups[0].header, 0),
                 QStringList({"2024: Ana Gil Sanz", "2025: Pau Vidal Pons"}));
        QCOMPARE(Texts(run, *report.groups[0].footer, 0), QStringList({"200,50", "300,00"}));
    }

    // The rows come as Alto, Bajo, Alto. The run gathers records with the same key, so there are
    // two groups and not three, and Pau moves ahead of Eva; within Alto the original order of Ana
    // and Pau stays.
    void groupsByAnExpression() {
        const auto model = MakeModel();
        Report report;
        ReportGroup bySize;
        // A group key can be an expression as well as a field name; here 100 or more is Alto.
        bySize.field = "total >= 100 ? \"Alto\" : \"Bajo\"";
        bySize.header = Band(5, {Expression("e", "total >= 100 ? \"Alto\" : \"Bajo\"")});
        bySize.footer = Band(5, {Expression("e", "count(\"Codnin\")")});
        report.groups << bySize;
        report.detail = Band(5, {Expression("e", "ncompleton")});
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.groups[0].header, 0), QStringList({"Alto", "Bajo"}));
        QCOMPARE(Texts(run, *report.groups[0].footer, 0), QStringList({"2", "1"}));
        QCOMPARE(Texts(run, *report.detail, 0),
                 QStringList({"Ana Gil Sanz", "Pau Vidal Pons", "Eva Roca Mir"}));
    }

    // Just Ana's row meets both conditions. The sum is 120,5 and not 500,5, so the filter acts
    // before the aggregates are counted.
    void filterLeavesRecordsOut() {
        const auto model = MakeModel();
        Report report;
        report.filter = "Ano == 2024 && pagado == \"S\"";
        report.detail = Band(5, {Expression("e", "ncompleton")});
        report.summary = Band(5, {Expression("e", "sum(\"total\")")});
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.detail, 0), QStringList{"Ana Gil Sanz"});
        QCOMPARE(Texts(run, *report.summary, 0), QStringList{"120,5"});
    }

    // On a band the condition drops the whole placement, on an element it leaves the band and
    // empties the element. With total > 100 Eva's band is missing; without it her band returns,
    // with no "Pagado" since she has not paid.
    void printWhenSkipsBandsAndHidesElements() {
        const auto model = MakeModel();
        Report report;
        ReportElement paid = Element(ElementKind::Label, "pagado");
        paid.text = "Pagado";
        paid.printWhen = "pagado == \"S\"";
        report.detail = Band(5, {Expression("e", "ncompleton"), paid});
        report.detail->printWhen = "total > 100";
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.detail, 0), QStringList({"Ana Gil Sanz", "Pau Vidal Pons"}));
        QCOMPARE(Texts(run, *report.detail, 1), QStringList({"Pagado", "Pagado"}));

        report.detail->printWhen.clear();
        // A second run, because the first keeps the layout made while the condition was set; the
        // last check still reads it.
        ReportRun all(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(all.layOut());
        QCOMPARE(Texts(all, *report.detail, 1), QStringList({"Pagado", "", "Pagado"}));
        // A skipped band takes no room: the records follow each other.
        QCOMPARE(Placed(run, *report.detail)[1].second.topMm, 5.0);
    }

    // The script runs for each record and reaches the label by its name. Ana has paid and 120.5 is
    // under the limit, so it is hidden; Eva has not paid and keeps "Pendiente"; Pau's 300 passes
    // 200, so the label shows and its text is replaced.
    void bandScriptChangesElements() {
        const auto model = MakeModel();
        Report report;
        ReportElement warning = Element(ElementKind::Label, "aviso");
        warning.text = "Pendiente";
        report.detail = Band(5, {Expression("e", "ncompleton"), warning});
        report.detail->script =
            "aviso.visible = pagado != \"S\" || total > 200;\n"
            "if (total > 200) { aviso.text = \"Revisar \" + formato(total, \"#,0.00\"); "
            "aviso.color = \"#c00000\"; }";
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.detail, 1), QStringList({"", "Pendiente", "Revisar 300,00"}));
    }

    // A ticked mark reads back as "S" and an unticked one as an empty text. True and the text "S"
    // tick it; "N" and false do not.
    void checkMarksTickOnYesOrTrue_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("campo S/N") << "pagado"
                                   << "" << QStringList({"S", "", "S"});
        QTest::newRow("expresión") << ""
                                   << "total < 100" << QStringList({"", "S", ""});
        QTest::newRow("texto S") << ""
                                 << "Ano == 2025 ? \"S\" : \"N\"" << QStringList({"", "", "S"});
    }
    void checkMarksTickOnYesOrTrue() {
        QFETCH(QString, field);
        QFETCH(QString, expression);
        QFETCH(QStringList, ticked);
        const auto model = MakeModel();
        ReportElement check = Element(ElementKind::CheckMark, {});
        // A row fills one of the two and leaves the other empty.
        check.field = field;
        check.expression = expression;
        Report report;
        report.detail = Band(5, {check});
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.detail, 0), ticked);
    }

    void growingTextPushesTheBandAndThePage() {
        QList<Row> rows;
        // Eight repetitions give over 300 characters, far more than one line of 60 mm holds.
        const QString longName = QString("Nombre muy largo de una familia numerosa ").repeated(8);
        for (int i = 0; i < 30; ++i) {
            rows.append({2024, i + 1, longName, 10, "S"});
        }
        const auto model = MakeModel(rows);
        ReportElement name = Element(ElementKind::Field, "nombre");
        name.field = "ncompleton";
        name.growWithText = true;
        // Sits at 5 mm, right under the unstretched name, and is pushed down as the name grows;
        // the band has to make room for both.
        ReportElement below = Element(ElementKind::Label, "debajo", 5);
        below.text = "Debajo";
        Report report;
        report.detail = Band(10, {name, below});
        report.detail->canGrow = true;

        ReportRun grown(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(grown.layOut());
        const auto placed = Placed(grown, *report.detail);
        QCOMPARE(placed.size(), std::size_t(30));
        QVERIFY2(placed[0].second.heightMm > 15,
                 qPrintable(QString::number(placed[0].second.heightMm)));
        // The next record starts below the grown band, and the pages hold fewer records.
        QCOMPARE(placed[1].second.topMm, placed[0].second.heightMm);
        // The same records with growing switched off on the band and the element: 26 bands of 10
        // mm fit in 267 mm, so 30 records take two pages, and the grown run must take more.
        report.detail->canGrow = false;
        report.detail->elements[0].growWithText = false;
        ReportRun fixed(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(fixed.layOut());
        QCOMPARE(fixed.pageCount(), 2);
        QVERIFY(grown.pageCount() > 2);
        for (int page = 0; page < grown.pageCount(); ++page) {
            for (const PlacedBand& band : grown.page(page).bands) {
                // 267 mm is an A4 page's 297 mm less 15 mm above and below; the small tolerance
                // absorbs rounding.
                QVERIFY(band.topMm + band.heightMm <= 267 + 1e-6);
            }
        }
    }

    // The note stands at 5 to 10 mm. For Ana and Pau it is empty and the band closes up to 5 mm;
    // Eva's note prints and the band keeps its 10 mm.
    void canShrinkDropsEmptyLowerElements() {
        const auto model = MakeModel();
        ReportElement note = Element(ElementKind::Expression, "nota", 5);
        note.expression = "pagado == \"S\" ? \"\" : \"Pendiente de pago\"";
        Report report;
        report.detail = Band(10, {Expression("e", "ncompleton"), note});
        report.detail->canShrink = true;
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QList<double> heights;
        for (const auto& [page, placed] : Placed(run, *report.detail)) {
            heights << placed.heightMm;
        }
        QCOMPARE(heights, QList<double>({5, 10, 5}));
    }

    // The break comes between records, not before the first: three records make three pages, and
    // the first shares its page with the title.
    void startNewPagePutsEachRecordOnItsPage() {
        const auto model = MakeModel();
        Report report;
        report.titleBand = Band(20, {});
        report.detail = Band(50, {Expression("e", "ncompleton")});
        report.detail->startNewPage = true;
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(run.pageCount(), 3);
        const auto placed = Placed(run, *report.detail);
        QCOMPARE(placed[0].first, 0);
        QCOMPARE(placed[0].second.topMm, 20.0);  // the first page's body starts below the title
        QCOMPARE(placed[2].first, 2);
    }

    void keepTogetherMovesTheWholeGroup() {
        // Two groups of three 40 mm records: the second group would start at 170 mm and not
        // fit in the 267 mm page; kept together it starts the second page.
        QList<Row> rows;
        for (int i = 0; i < 6; ++i) {
            rows.append({i < 3 ? 2024 : 2025, i + 1, "Niño", 10, "S"});
        }
        const auto model = MakeModel(rows);
        Report report;
        ReportGroup byYear;
        byYear.field = "Ano";
        byYear.header = Band(10, {Expression("e", "Ano")});
        byYear.footer = Band(10, {});
        report.groups << byYear;
        report.detail = Band(40, {});
        // One group takes 10 + 3 × 40 + 10 = 140 mm, so two need 280 mm and 267 mm are available.
        // Left loose, the second header still finds room on the first page and its last record
        // runs over.
        ReportRun loose(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(loose.layOut());
        QCOMPARE(Placed(loose, *report.groups[0].header)[1].first, 0);

        // The flag sits on the header band but rules the whole group: the second header moves to
        // the top of page two, and two pages are enough.
        report.groups[0].header->keepTogether = true;
        ReportRun kept(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(kept.layOut());
        const auto headers = Placed(kept, *report.groups[0].header);
        QCOMPARE(headers[1].first, 1);
        QCOMPARE(headers[1].second.topMm, 0.0);
        QCOMPARE(kept.pageCount(), 2);
    }

    void richTextGrowsAndPrints() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        const auto model = MakeModel();
        ReportElement rich = Element(ElementKind::RichText, "carta");
        rich.text =
            "<p>Certificamos que <b>la familia</b> ha pagado <i>todas</i> las cuotas "
            "del curso.</p><p>Segundo párrafo con más texto para que ocupe varias "
            "líneas en un recuadro estrecho de sesenta milímetros.</p>";
        rich.growWithText = true;
        ReportElement frame = Element(ElementKind::Label, "pie", 5);
        frame.text = "Fin de la carta";
        frame.borders = Border::Top | Border::Bottom;
        Report report;
        // The label starts at 5 mm in a 10 mm band, so the letter has to push it down as it grows;
        // otherwise the two would overlap.
        report.titleBand = Band(10, {rich, frame});
        report.titleBand->canGrow = true;
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QVERIFY(run.page(0).bands[0].heightMm > 20);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("carta.pdf");
        QVERIFY_THROWS_NO_EXCEPTION(WriteReportPdf(run, pdf));
        // The letter wraps at 60 mm, so line breaks fall inside the phrases; simplified() turns
        // them into single spaces before the search.
        const QString text = PdfText(pdf).simplified();
        QVERIFY2(text.contains("que la familia ha pagado todas las cuotas"), qPrintable(text));
        QVERIFY(text.contains("Segundo párrafo"));
        QVERIFY(text.indexOf("Fin de la carta") > text.indexOf("milímetros"));
    }

    // The mentions pick out the band, the element's name and the cause. In the last row the
    // expression is a plain 1 and the error lies in the band's script, so the band and the unknown
    // field are looked for.
    void runErrorsNameTheBandElementAndCause_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("bandScript");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("campo desconocido")
            << "nombrex"
            << "" << QStringList({"el detalle", "«calc»", "«nombrex»"});
        QTest::newRow("sintaxis") << "total +* 2"
                                  << "" << QStringList({"el detalle", "«calc»", "sintaxis"});
        QTest::newRow("excepción") << "(function () { throw new Error(\"sin datos\"); })()"
                                   << "" << QStringList({"«calc»", "sin datos"});
        QTest::newRow("agregado de campo desconocido") << "sum(\"totalx\")"
                                                       << "" << QStringList({"«calc»", "«totalx»"});
        QTest::newRow("guion de banda")
            << "1"
            << "calc.visible = nocampo;" << QStringList({"el detalle", "«nocampo»"});
    }
    void runErrorsNameTheBandElementAndCause() {
        QFETCH(QString, expression);
        QFETCH(QString, bandScript);
        QFETCH(QStringList, mentions);
        const auto model = MakeModel();
        Report report;
        report.title = "Listado";
        report.detail = Band(5, {Expression("calc", expression)});
        report.detail->script = bandScript;
        ReportRun run(report, model.get());
        const QString error = ThrownMessage([&] { run.layOut(); });
        // A layout that fails leaves no pages behind, so nothing half done could be printed.
        QCOMPARE(run.pageCount(), 0);
        QVERIFY2(error.startsWith("El informe «Listado» no puede imprimirse"), qPrintable(error));
        for (const QString& mention : mentions) {
            QVERIFY2(error.contains(mention), qPrintable(error));
        }
    }

    // FixedDataSource knows "hacienda" alone and throws for "cuotas"; the name has to survive into
    // the run's message.
    void unknownDataSetEndsTheRun() {
        FixedDataSource data;
        Report report;
        report.title = "Cuotas";
        report.dataSet = "cuotas";
        report.detail = Band(5, {});
        ReportRun run(report, data);
        const QString error = ThrownMessage([&] { run.layOut(); });
        QVERIFY2(error.contains("«cuotas»"), qPrintable(error));
    }

    void endlessLoopIsStopped() {
        const auto model = MakeModel();
        Report report;
        report.detail = Band(5, {});
        report.detail->script = "while (true) {}";
        ReportRun run(report, model.get());
        // The limit cuts the loop off after 200 milliseconds, and the interruption surfaces as an
        // error thrown by layOut().
        run.setScriptTimeLimit(200ms);
        const QString error = ThrownMessage([&] { run.layOut(); });
        QVERIFY2(error.contains("bucle sin fin"), qPrintable(error));
        // The engine is usable again afterwards.
        report.detail->script = "var x = 1;";
        // The same run object lays out again with the new script, so it reads the report afresh
        // and the interruption does not carry over.
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
    }

    void scriptsReachNoFilesNetworkOrProcesses_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"require", "load", "XMLHttpRequest", "Qt", "print", "console",
                                 "readFile", "process", "fetch", "setTimeout"}) {
            QTest::newRow(name) << name;
        }
    }
    void scriptsReachNoFilesNetworkOrProcesses() {
        QFETCH(QString, name);
        const auto model = MakeModel();
        Report report;
        // typeof gives "undefined" for a name that does not exist instead of throwing, so the
        // layout succeeds and the text itself is the proof.
        report.summary = Band(5, {Expression("e", QStringLiteral("typeof %1").arg(name))});
        ReportRun run(report, model.get());
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.summary, 0), QStringList{"undefined"});
    }

    void reportQueriesNeverChangeData_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");  // empty: the query runs
        // The part common to the refusals; %1 takes the reason of each row. The two-statement row
        // has another text, since there the database driver itself gives up.
        const QString refused = QStringLiteral(
            "en el conjunto de datos «cuotas»: la consulta no solo lee datos: %1 (las consultas "
            "de un informe solo pueden leer)");
        // Ordered by amount, so Eva's 80 comes before Ana's 120.5, as the check on the first cell
        // expects.
        QTest::newRow("consulta") << "SELECT nombre, cuota FROM cuotas ORDER BY cuota" << QString();
        QTest::newRow("UPDATE") << "UPDATE cuotas SET cuota = 0"
                                << refused.arg("escribe en la tabla «cuotas»");
        QTest::newRow("DELETE") << "DELETE FROM cuotas"
                                << refused.arg("escribe en la tabla «cuotas»");
        QTest::newRow("DROP") << "DROP TABLE cuotas"
                              << refused.arg("cambia la base de datos o su estructura");
        QTest::newRow("dos órdenes")
            << "SELECT 1; DELETE FROM cuotas"
            << "en el conjunto de datos «cuotas»: la consulta falló: Unable to execute multiple "
               "statements at a time";
        QTest::newRow("PRAGMA que escribe")
            << "PRAGMA user_version = 7" << refused.arg("usa PRAGMA user_version");
        QTest::newRow("PRAGMA que quita la protección")
            << "PRAGMA query_only = OFF" << refused.arg("usa PRAGMA query_only");
        QTest::newRow("función que carga código")
            << "SELECT load_extension('/tmp/extension')"
            << refused.arg("llama a la función load_extension(), que un informe no puede usar");
        QTest::newRow("transacción")
            << "BEGIN IMMEDIATE" << refused.arg("abre o cierra una transacción");
    }
    void reportQueriesNeverChangeData() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("otra.sqlite");
        QCOMPARE(
            WriteSqliteDatabase(file, {"CREATE TABLE cuotas (nombre TEXT, cuota REAL)",
                                       "INSERT INTO cuotas VALUES ('Ana', 120.5), ('Eva', 80)"}),
            QString());

        ReportDataSet set;
        set.name = "cuotas";
        set.sql = sql;
        // The set names a file of its own, so the query runs there, and the main connection handed
        // to RunReadOnlyQuery() can be an empty one.
        set.database = file;
        std::unique_ptr<QAbstractItemModel> model;
        const QString error = ThrownMessage([&] { model = RunReadOnlyQuery(QSqlDatabase(), set); });
        QCOMPARE(error, expected);
        // A model comes back exactly when there is no error.
        QCOMPARE(model != nullptr, expected.isEmpty());
        if (model) {
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(model->index(0, 0).data().toString(), QString("Eva"));
        }
        {
            // The file is read again over a separate connection: 120.5 + 80 = 200.5 in two rows
            // and a user_version still at 0 show that the statement left no trace. The block
            // destroys the queries and the handle first, because Qt complains when
            // removeDatabase() finds the connection in use, and the next row adds the same name
            // again.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "comprobar");
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query("SELECT sum(cuota), count(*) FROM cuotas", db);
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toDouble(), 200.5);
            QCOMPARE(query.value(1).toInt(), 2);
            QSqlQuery version("PRAGMA user_version", db);
            QVERIFY(version.next());
            QCOMPARE(version.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase("comprobar");
    }

    // Scripts read the declaration records as they show: an empty text as "", a missing
    // number or date as null (0 in a sum, nothing when printed); the helpers keep their
    // meaning beside fields of the same name (`fecha` and the field «Fecha»).
    void scriptsReadTheRecordsAsTheyShow_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("texto vacío") << "nombren + \" \" + nombrem + \"|\""
                                     << "Ana |";
        // The field's name starts with a digit, so it cannot be written as a variable and is read
        // through campo().
        QTest::newRow("texto vacío por su nombre") << "\"[\" + campo(\"2apell\") + \"]\""
                                                   << "[]";
        QTest::newRow("texto vacío comparado") << "nombrem == \"\" ? \"sin madre\" : nombrem"
                                               << "sin madre";
        QTest::newRow("mínimo de textos vacíos") << "\"[\" + min(\"nombrem\") + \"]\""
                                                 << "[]";
        QTest::newRow("número que falta") << "Mens"
                                          << "";
        // Null counts as 0 in an addition: nothing plus 12 gives 12.
        QTest::newRow("número que falta en una suma") << "Mens + Ene"
                                                      << "12";
        QTest::newRow("número que falta con máscara") << "formato(Mens, \"#,0.00\")"
                                                      << "";
        // fecha is the helper and Fecha the field; a missing date comes out of the helper as an
        // empty text.
        QTest::newRow("fecha que falta") << "\"[\" + fecha(Fecha) + \"]\""
                                         << "[]";
        QTest::newRow("fecha") << "fecha(fecnac)"
                               << "14/03/2023";
        // Looked up by name, the case does not matter: "fecha" finds the field Fecha, which holds
        // null here and not an empty text.
        QTest::newRow("campo Fecha") << "campo(\"fecha\") === null"
                                     << "true";
    }
    void scriptsReadTheRecordsAsTheyShow() {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const auto store = SqlDeclarationStore::openSqlite(dir.path());
        DeclarationRecord record;
        // Fields left unset here, such as Mens, nombrem and Fecha, are the ones the rows about
        // missing values read.
        record.setNumber(FieldId::Codnin, 1);
        record.setNumber(FieldId::Ano, 2025);
        record.setText(FieldId::nombren, QStringLiteral("Ana"));
        record.setNumber(FieldId::Ene, 12);
        record.setDate(FieldId::fecnac, DateValue::fromDate(QDate(2023, 3, 14)));
        store->insert(record);
        Report report;
        report.dataSet = "hacienda";
        report.detail = Band(5, {Expression("e", expression)});
        DatabaseDataSource data(*store, store->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(Texts(run, *report.detail, 0), QStringList{text});
    }

    void haciendaRunPrintsEachRecordsAmounts() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        QTemporaryDir dir;
        const auto store = SqlDeclarationStore::openSqlite(dir.path());
        // Given with code 7 before code 3, so that the order of the pages cannot come from the
        // order of insertion.
        const QList<std::tuple<int, QString, QString, double>> children = {
            {7, "Lucía", "Pérez", 1234.5}, {3, "Marc", "Soler", 98.25}};
        for (const auto& [code, name, surname, january] : children) {
            DeclarationRecord record;
            record.setNumber(FieldId::Codnin, code);
            record.setNumber(FieldId::Ano, 2025);
            record.setText(FieldId::nombren, name);
            record.setText(FieldId::apell1, surname);
            record.setNumber(FieldId::Ene, january);
            record.setText(FieldId::Ene1, QStringLiteral("S"));
            store->insert(record);
        }
        Report report;
        report.title = "Certificados";
        report.dataSet = "hacienda";
        ReportElement code = Element(ElementKind::Field, {});
        code.field = "Codnin";
        code.format = "0";
        ReportElement child = Element(ElementKind::Field, {}, 5);
        child.field = "ncompleton";
        ReportElement total = Element(ElementKind::Field, {}, 10);
        total.field = "total";
        total.format = "#,0.00";
        report.detail = Band(20, {code, child, total});
        report.detail->startNewPage = true;
        // 1234.5 + 98.25 = 1332.75; the summary follows the last record, so it is found on the
        // second page.
        report.summary =
            Band(10, {Expression("e", "\"Suma \" + formato(sum(\"total\"), \"#,0.00\")")});

        DatabaseDataSource data(*store, store->database(), QDate(2026, 1, 15));
        ReportRun run(report, data);
        QVERIFY_THROWS_NO_EXCEPTION(run.layOut());
        QCOMPARE(run.pageCount(), 2);
        const QString pdf = dir.filePath("certificados.pdf");
        QVERIFY_THROWS_NO_EXCEPTION(WriteReportPdf(run, pdf));
        // pdftotext ends every page with a form feed, so the split gives one entry per page.
        const QStringList pages = PdfText(pdf).split(u'\f');
        // The default order is the code's: Marc (3) first.
        QVERIFY2(pages[0].contains("Marc Soler") && pages[0].contains("98,25"),
                 qPrintable(pages[0]));
        QVERIFY2(pages[1].contains("Lucía Pérez") && pages[1].contains("1.234,50"),
                 qPrintable(pages[1]));
        QVERIFY(pages[1].contains("Suma 1.332,75"));
    }

    // A window of 0 sets no limit, so the 40 records may be held at once.
    void haciendaWindowHoldsNoMoreThanItsRecords_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("mostHeld");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("four") << 4 << 4;
        QTest::newRow("every record") << 0 << 40;
    }

    // Walked forward, back to the start and to the end, every row shows its own record while
    // the model never holds more than its window.
    void haciendaWindowHoldsNoMoreThanItsRecords() {
        QFETCH(int, window);
        QFETCH(int, mostHeld);
        QTemporaryDir dir;
        const auto store = StoreOfRecords(dir.path(), 40);
        HaciendaModel model(*store, QDate(2026, 1, 15),
                            {.codes = {}, .window = static_cast<std::size_t>(window)});
        QCOMPARE(model.rowCount(), 40);
        // The model has one column per field, and the number of the field's id is the column.
        const int code = static_cast<int>(FieldId::Codnin);
        const int child = static_cast<int>(FieldId::ncompleton);
        std::size_t held = 0;
        // Steps forward one by one, then jumps ahead past the window, back to the start and to the
        // end, so the window has to move in both directions.
        const QList<int> visits = {0, 1, 2, 3, 4, 5, 17, 39, 0, 38, 39};
        for (int row : visits) {
            QCOMPARE(model.index(row, code).data().toInt(), row + 1);
            QCOMPARE(model.index(row, child).data().toString().trimmed(),
                     QStringLiteral("Niño %1").arg(row + 1));
            held = std::max(held, model.heldRecords());
        }
        // The same limit has to hold when whole records are read with record() instead of single
        // cells.
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.record(row).number(FieldId::Codnin), row + 1.0);
            held = std::max(held, model.heldRecords());
        }
        // An exact comparison: the window is not exceeded, and it is also used in full.
        QCOMPARE(static_cast<int>(held), mostHeld);
        // Once the walk is over no read transaction is left open: the store can be written.
        DeclarationRecord added;
        added.setNumber(FieldId::Codnin, 41);
        store->insert(added);
    }

    // A row a little behind the window (a page of more rows than the window) makes the window
    // hold such a page, instead of reading from the start again for every page.
    void haciendaWindowGrowsToAPageOfRows() {
        QTemporaryDir dir;
        const auto store = StoreOfRecords(dir.path(), 40);
        HaciendaModel model(*store, QDate(2026, 1, 15), {.codes = {}, .window = 4});
        const int code = static_cast<int>(FieldId::Codnin);
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(model.index(row, code).data().toInt(), row + 1);
        }
        // Ten rows were read one after another and the window is still four: reading forward alone
        // does not widen it.
        QCOMPARE(model.heldRecords(), std::size_t(4));
        // Row 3 has already left the window, so the model has to go back for it, and that is what
        // makes it widen.
        QCOMPARE(model.index(3, code).data().toInt(), 4);  // the page's first row again
        for (int row = 4; row < 10; ++row) {
            QCOMPARE(model.index(row, code).data().toInt(), row + 1);
        }
        QCOMPARE(model.heldRecords(), std::size_t(10));  // rows 0 to 9: the page is held
        QCOMPARE(model.index(3, code).data().toInt(), 4);
        // A jump to the end must not go on widening the window until it holds the 40 records.
        QCOMPARE(model.index(39, code).data().toInt(), 40);
        QVERIFY(model.heldRecords() <= 14);
    }

    // Sorting and grouping both fetch the 40 records at once, although here the records share one
    // year and their grouped order is the table's own; the decision follows the report's settings,
    // not the data.
    void databaseSourceKeepsAWindowOnlyForTheTablesOrder_data() {
        QTest::addColumn<QStringList>("sort");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("held");
        QTest::newRow("in the table's order") << QStringList() << false << 2;
        QTest::newRow("sorted") << QStringList{"ncompleton"} << false << 40;
        QTest::newRow("grouped") << QStringList() << true << 40;
    }

    // A report that reads the records in another order than the table's gets them all at
    // once: through a window each row out of order would read the table again.
    void databaseSourceKeepsAWindowOnlyForTheTablesOrder() {
        QFETCH(QStringList, sort);
        QFETCH(bool, grouped);
        QFETCH(int, held);
        QTemporaryDir dir;
        const auto store = StoreOfRecords(dir.path(), 40);
        Report report;
        report.sortFields = sort;
        if (grouped) {
            report.groups.append(ReportGroup{});
            report.groups.back().field = "Ano";
        }
        DatabaseDataSource data(*store, store->database(), QDate(2026, 1, 15),
                                {.codes = {}, .window = 2});
        std::unique_ptr<QAbstractItemModel> opened;
        QVERIFY_THROWS_NO_EXCEPTION(opened = data.open("hacienda", report));
        // The source hands back a general model; for "hacienda" it is a HaciendaModel, and the
        // unchecked cast relies on that.
        const auto& model = static_cast<const HaciendaModel&>(*opened);
        // Reading all rows first gives a window the chance to fill or to overrun before the count
        // is taken.
        for (int row = 0; row < model.rowCount(); ++row) {
            model.record(row);
        }
        QCOMPARE(static_cast<int>(model.heldRecords()), held);
    }

    // A long report printed page by page: each page is handed over once, in order, with the
    // page count known ("Página N de M"), while the records read stay within the window, and
    // the PDF says what the run laid out whole says.
    void pagesStreamWithinTheRecordWindow() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QSKIP("pdftotext no está instalado.");
        }
        QTemporaryDir dir;
        const auto store = StoreOfRecords(dir.path(), 30);
        Report report;
        report.title = "Certificados";
        ReportElement child = Element(ElementKind::Field, {});
        child.field = "ncompleton";
        report.detail = Band(20, {child});
        // One record per page, so the 30 records make the 30 pages the footer counts.
        report.detail->startNewPage = true;
        ReportElement pages = Element(ElementKind::SystemValue, {});
        pages.system = SystemValue::PageOfPages;
        report.pageFooter = Band(8, {pages});

        HaciendaModel model(*store, QDate(2026, 1, 15), {.codes = {}, .window = 3});
        ReportRun run(report, &model);
        QStringList handed;
        std::size_t held = 0;
        bool handedOver = false;
        // The callback gets the page's index, from 0, and the page itself, and answers true each
        // time. The held records are sampled in it, while the pages are being handed over, since a
        // count taken after the run could miss a peak.
        QVERIFY_THROWS_NO_EXCEPTION(
            handedOver = run.layOutEach([&](int index, const LaidOutPage& page) {
                held = std::max(held, model.heldRecords());
                // The page footer is the last band placed on a page.
                const PlacedBand& footer = page.bands.back();
                handed << QString::number(index) + u' ' +
                              run.elementText(footer.band->elements[0], footer, index);
                return true;
            }));
        QVERIFY(handedOver);
        QCOMPARE(handed.size(), 30);
        // The first page already knows the total of 30, so the pages were counted before the first
        // was handed over.
        QCOMPARE(handed.first(), QStringLiteral("0 Página 1 de 30"));
        QCOMPARE(handed.last(), QStringLiteral("29 Página 30 de 30"));
        QVERIFY(held <= 3);

        const QString streamed = dir.filePath("streamed.pdf");
        // The same run is used again, now straight into a PDF; it must stay within the window of 3
        // just the same.
        QVERIFY_THROWS_NO_EXCEPTION(StreamReportPdf(run, streamed));
        QVERIFY(model.heldRecords() <= 3);
        // A model with no window given, laid out as a whole, serves as the reference: the two PDFs
        // must carry the same text.
        HaciendaModel whole(*store, QDate(2026, 1, 15));
        ReportRun stored(report, &whole);
        QVERIFY_THROWS_NO_EXCEPTION(stored.layOut());
        const QString written = dir.filePath("whole.pdf");
        QVERIFY_THROWS_NO_EXCEPTION(WriteReportPdf(stored, written));
        const QString text = PdfText(streamed);
        QCOMPARE(text, PdfText(written));
        QVERIFY(text.contains("Niño 30") && text.contains("Página 30 de 30"));
    }

    // A run that fails half way through its pages writes no file at all.
    void streamedRunThatFailsLeavesNoFile() {
        QTemporaryDir dir;
        const auto store = StoreOfRecords(dir.path(), 10);
        Report report;
        report.title = "Certificados";
        // Codes 1 to 5 give a value; code 6 is the first to reach the unknown name, so the failure
        // does not come at the start.
        report.detail = Band(20, {Expression("e", "Codnin < 6 ? 1 : desconocido")});
        report.detail->startNewPage = true;
        HaciendaModel model(*store, QDate(2026, 1, 15), {.codes = {}, .window = 2});
        ReportRun run(report, &model);
        const QString pdf = dir.filePath("certificados.pdf");
        const QString error = testing::ThrownMessage([&] { StreamReportPdf(run, pdf); });
        QVERIFY2(error.contains("desconocido"), qPrintable(error));
        // The pattern ends in an asterisk, so a leftover whose name goes on after ".pdf" would be
        // found too; the database in the same folder is not counted.
        QCOMPARE(QDir(dir.path()).entryList({"*.pdf*"}, QDir::Files), QStringList());
    }
};

// The tests measure and paint text, which in Qt needs the GUI application this macro sets up.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
