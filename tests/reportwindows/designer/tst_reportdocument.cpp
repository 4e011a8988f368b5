// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportfile.h"
#include "reportwindows/designer/reportdocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace tarsell::reports;

using Operation = std::function<void(ReportDocument&)>;
// Lets the operations travel in a column of test data, which QtTest stores as QVariant.
Q_DECLARE_METATYPE(Operation)

namespace {

const BandRef kTitle{BandSlot::Title};
const BandRef kDetail{BandSlot::Detail};
// An ElementRef is a band and a position in its list, so these three name A, B and C only until an
// operation reorders or removes elements.
const ElementRef kA{kDetail, 0};
const ElementRef kB{kDetail, 1};
const ElementRef kC{kDetail, 2};

// Sets only the text and geometry; the other fields, the kind included, keep their defaults.
ReportElement label(const QString& text, QRectF geometry) {
    ReportElement element;
    element.text = text;
    element.geometryMm = geometry;
    return element;
}

// A title band and a detail band with three labels A, B and C.
Report fixture() {
    // The title band, 15 mm high and empty, comes from emptyReport(); only the detail band is
    // filled here.
    Report report = ReportDocument::emptyReport();
    report.title = QStringLiteral("Listado");
    report.detail->heightMm = 20;
    report.detail->elements = {label("A", {10, 2, 20, 5}), label("B", {40, 4, 30, 6}),
                               label("C", {90, 8, 10, 4})};
    return report;
}

// Writes the report as one line, so that a failed comparison shows the whole layout. Bands follow
// the order of bands() and elements their order in the band, as in "Detalle 20[A(10,2,20,5) ...]".
// Fields left out here, such as fonts or scripts, cannot make a comparison fail.
QString describe(const ReportDocument& document) {
    const Report& report = document.report();
    QStringList parts{report.title, report.page.landscape ? "apaisado" : "vertical"};
    for (const BandRef& ref : document.bands()) {
        const ReportBand* band = document.band(ref);
        QStringList elements;
        for (const ReportElement& e : band->elements) {
            const QRectF g = e.geometryMm;
            elements << QStringLiteral("%1(%2,%3,%4,%5)")
                            .arg(e.text)
                            .arg(g.x())
                            .arg(g.y())
                            .arg(g.width())
                            .arg(g.height());
        }
        parts << QStringLiteral("%1 %2%3[%4]")
                     .arg(document.bandCaption(ref))
                     .arg(band->heightMm)
                     .arg(band->keepTogether ? " junta" : "")
                     .arg(elements.join(' '));
    }
    return parts.join('|');
}

const QString kDetailAsIs = "Detalle 20[A(10,2,20,5) B(40,4,30,6) C(90,8,10,4)]";
// Ends with the three characters "[]|" of the empty title band. Rows that put something in that
// band cut them with chopped(3) and write their own list.
const QString kHead = "Listado|vertical|Título 15[]|";

}  // namespace

// Tests the document behind the designer without any window. Edits go through its public
// operations and are judged by describe() or by the serialized report, which covers whatever the
// file format writes. The table of operations shares one fixture and one test body, so each
// operation is also checked for undo and redo.
class TestReportDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A shipped report opened, changed and saved loses nothing but what was changed.
    void shippedReportsKeepEverything_data() {
        QTest::addColumn<QString>("file");
        for (const char* name : {"C001 - Certificado AEAT DETALLADO.QR2",
                                 "C002 - Certificado AEAT RESUMIDO.QR2", "C003 - Tarsell.QR2"}) {
            // The folder comes from the build as a string literal, joined to the slash when
            // compiling.
            QTest::newRow(name) << QStringLiteral(TARSELL_SHIPPED_REPORTS "/") +
                                       QString::fromUtf8(name);
        }
    }
    void shippedReportsKeepEverything() {
        QFETCH(QString, file);
        QString error;
        std::optional<Report> expected = LoadReport(file, &error);
        QVERIFY2(expected, qPrintable(error));
        QVERIFY(expected->detail && !expected->detail->elements.isEmpty());
        // The expected report is changed by hand, outside the document. Both sides move the first
        // element by (2, 1), so any other difference was caused by opening, editing or saving.
        expected->detail->elements[0].geometryMm.translate(2, 1);

        ReportDocument document;
        QVERIFY2(document.open(file, &error), qPrintable(error));
        document.moveElements({kA}, QPointF(2, 1));
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("copia.QR2"));
        QVERIFY2(document.save(saved, &error), qPrintable(error));
        const std::optional<Report> reloaded = LoadReport(saved, &error);
        QVERIFY2(reloaded, qPrintable(error));
        // Compares serialized text, so a property lost on the way shows up even if no check names
        // it.
        QCOMPARE(SerializeReport(*reloaded), SerializeReport(*expected));
    }

    void editsAreUndoneAndRedone_data();
    void editsAreUndoneAndRedone();
    void clipboardFragmentIsReportXml();
    void saveAndReloadGiveTheSameReport();
    void missingFileOpensAsEmptyNewReport();
    void unreadableFileLeavesTheReportAlone();
};

void TestReportDocument::editsAreUndoneAndRedone_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("insertar") << Operation([](ReportDocument& d) {
        d.insertElement(kTitle, label("T", {5, 5, 50, 8}));
    }) << kHead.chopped(3) + "[T(5,5,50,8)]|" + kDetailAsIs;
    // A size of zero is raised to the minimum of 1 by 1 mm.
    QTest::newRow("insertar sin tamaño") << Operation([](ReportDocument& d) {
        d.insertElement(kTitle, label("T", {5, 5, 0, 0}));
    }) << kHead.chopped(3) + "[T(5,5,1,1)]|" + kDetailAsIs;
    QTest::newRow("mover") << Operation([](ReportDocument& d) {
        d.moveElements({kA, kB}, {3, 1});
    }) << kHead + "Detalle 20[A(13,3,20,5) B(43,5,30,6) C(90,8,10,4)]";
    // A would land at (-40, -48) and stops at (0, 0), keeping its size.
    QTest::newRow("mover no sale de la banda") << Operation([](ReportDocument& d) {
        d.moveElements({kA}, {-50, -50});
    }) << kHead + "Detalle 20[A(0,0,20,5) B(40,4,30,6) C(90,8,10,4)]";
    QTest::newRow("redimensionar") << Operation([](ReportDocument& d) {
        d.resizeElements({kA, kC}, {2, -1});
    }) << kHead + "Detalle 20[A(10,2,22,4) B(40,4,30,6) C(90,8,12,3)]";
    // C would shrink to -10 by -16 and stops at 1 by 1.
    QTest::newRow("redimensionar hasta el mínimo") << Operation([](ReportDocument& d) {
        d.resizeElements({kC}, {-20, -20});
    }) << kHead + "Detalle 20[A(10,2,20,5) B(40,4,30,6) C(90,8,1,1)]";
    // The first element given is the one the others follow, so the order of the refs matters: B's
    // left edge, 40, goes to A and C.
    QTest::newRow("alinear izquierda") << Operation([](ReportDocument& d) {
        d.align({kB, kA, kC}, AlignEdge::Left);
    }) << kHead + "Detalle 20[A(40,2,20,5) B(40,4,30,6) C(40,8,10,4)]";
    // B ends at 40 + 30 = 70, so A starts at 70 - 20 = 50 and C at 70 - 10 = 60.
    QTest::newRow("alinear derecha") << Operation([](ReportDocument& d) {
        d.align({kB, kA, kC}, AlignEdge::Right);
    }) << kHead + "Detalle 20[A(50,2,20,5) B(40,4,30,6) C(60,8,10,4)]";
    QTest::newRow("alinear arriba") << Operation([](ReportDocument& d) {
        d.align({kA, kB, kC}, AlignEdge::Top);
    }) << kHead + "Detalle 20[A(10,2,20,5) B(40,2,30,6) C(90,2,10,4)]";
    // C ends at 8 + 4 = 12, so A goes to 12 - 5 = 7 and B to 12 - 6 = 6.
    QTest::newRow("alinear abajo") << Operation([](ReportDocument& d) {
        d.align({kC, kA, kB}, AlignEdge::Bottom);
    }) << kHead + "Detalle 20[A(10,7,20,5) B(40,6,30,6) C(90,8,10,4)]";
    // B's centre is 40 + 15 = 55, so C, 10 wide, starts at 50.
    QTest::newRow("centrar en horizontal") << Operation([](ReportDocument& d) {
        d.align({kB, kC}, AlignEdge::HorizontalCentre);
    }) << kHead + "Detalle 20[A(10,2,20,5) B(40,4,30,6) C(50,8,10,4)]";
    // B's centre is 4 + 3 = 7, so C, 4 high, starts at 5.
    QTest::newRow("centrar en vertical") << Operation([](ReportDocument& d) {
        d.align({kB, kC}, AlignEdge::VerticalCentre);
    }) << kHead + "Detalle 20[A(10,2,20,5) B(40,4,30,6) C(90,5,10,4)]";
    // Width and height both come from B, the first element given.
    QTest::newRow("mismo tamaño") << Operation([](ReportDocument& d) {
        d.makeSameSize({kB, kA, kC}, SizeDimension::Both);
    }) << kHead + "Detalle 20[A(10,2,30,6) B(40,4,30,6) C(90,8,30,6)]";
    QTest::newRow("mismo ancho") << Operation([](ReportDocument& d) {
        d.makeSameSize({kA, kB}, SizeDimension::Width);
    }) << kHead + "Detalle 20[A(10,2,20,5) B(40,4,20,6) C(90,8,10,4)]";
    // The outer elements stay and the gaps become equal. Between A's end at 30 and C's start at 90
    // there are 60 mm; B takes 30, which leaves two gaps of 15 and puts B at 45. The order of the
    // refs plays no part.
    QTest::newRow("distribuir en horizontal") << Operation([](ReportDocument& d) {
        d.distribute({kC, kA, kB}, Qt::Horizontal);
    }) << kHead + "Detalle 20[A(10,2,20,5) B(45,4,30,6) C(90,8,10,4)]";
    // The gap can be negative: between 7 and 8 there is 1 mm for B's 6, so each gap is -2.5 and B
    // starts at 4.5, overlapping both neighbours.
    QTest::newRow("distribuir en vertical") << Operation([](ReportDocument& d) {
        d.distribute({kA, kB, kC}, Qt::Vertical);
    }) << kHead + "Detalle 20[A(10,2,20,5) B(40,4.5,30,6) C(90,8,10,4)]";
    // The order in the band is the stacking order, with the front element last.
    QTest::newRow("traer al frente")
        << Operation([](ReportDocument& d) { d.bringToFront({kA}); })
        << kHead + "Detalle 20[B(40,4,30,6) C(90,8,10,4) A(10,2,20,5)]";
    // C is given before B, yet B stays behind C: the moved elements keep their own order.
    QTest::newRow("enviar al fondo") << Operation([](ReportDocument& d) {
        d.sendToBack({kC, kB});
    }) << kHead + "Detalle 20[B(40,4,30,6) C(90,8,10,4) A(10,2,20,5)]";
    // Both refs count positions from before the deletion; removing one must not make the other
    // point at C.
    QTest::newRow("eliminar") << Operation([](ReportDocument& d) {
        d.deleteElements({kB, kA});
    }) << kHead + "Detalle 20[C(90,8,10,4)]";
    QTest::newRow("cortar") << Operation([](ReportDocument& d) {
        QByteArray fragment;
        d.cut({kB}, &fragment);
    }) << kHead + "Detalle 20[A(10,2,20,5) C(90,8,10,4)]";
    // The copy keeps the band's order, A before C, whatever the order of the refs. The offset (0,
    // 1) moves A from y 2 to 3 and C from 8 to 9.
    QTest::newRow("pegar") << Operation([](ReportDocument& d) {
        d.paste(kTitle, d.copy({kC, kA}), {0, 1});
    }) << kHead.chopped(3) + "[A(10,3,20,5) C(90,9,10,4)]|" + kDetailAsIs;
    // The copy is added at the end, 2 mm right of and below the original.
    QTest::newRow("duplicar") << Operation([](ReportDocument& d) { d.duplicate({kB}); })
                              << kHead +
                                     "Detalle 20[A(10,2,20,5) B(40,4,30,6) C(90,8,10,4) "
                                     "B(42,6,30,6)]";
    QTest::newRow("propiedades") << Operation([](ReportDocument& d) {
        ReportElement e = *d.element(kA);
        e.text = "Alumno";
        e.geometryMm = {1, 1, 5, 5};
        d.setElement(kA, e);
    }) << kHead + "Detalle 20[Alumno(1,1,5,5) B(40,4,30,6) C(90,8,10,4)]";
    QTest::newRow("añadir banda") << Operation([](ReportDocument& d) {
        d.addBand(BandSlot::PageFooter);
    }) << kHead + kDetailAsIs + "|Pie de página 10[]";
    // A new group brings a header and a footer, 6 mm each, on either side of the detail.
    QTest::newRow("añadir grupo") << Operation([](ReportDocument& d) {
        d.addGroup("Ano");
    }) << kHead + "Cabecera de grupo: Ano 6[]|" + kDetailAsIs + "|Pie de grupo: Ano 6[]";
    QTest::newRow("quitar banda") << Operation([](ReportDocument& d) { d.removeBand(kTitle); })
                                  << "Listado|vertical|" + kDetailAsIs;
    QTest::newRow("alto de banda")
        << Operation([](ReportDocument& d) { d.setBandHeight(kDetail, 30); })
        << kHead + "Detalle 30[A(10,2,20,5) B(40,4,30,6) C(90,8,10,4)]";
    // The height asked for, 3 mm, would cut the elements off. The lowest edge is C's, 8 + 4 = 12,
    // so the band stops there.
    QTest::newRow("alto de banda no tapa elementos")
        << Operation([](ReportDocument& d) { d.setBandHeight(kDetail, 3); })
        << kHead + "Detalle 12[A(10,2,20,5) B(40,4,30,6) C(90,8,10,4)]";
    // The setup band has no elements of its own, and the detail must still keep its three.
    QTest::newRow("configurar banda") << Operation([](ReportDocument& d) {
        ReportBand setup;
        setup.heightMm = 20;
        setup.keepTogether = true;
        d.setBandSetup(kDetail, setup);
    }) << kHead + "Detalle 20 junta[A(10,2,20,5) B(40,4,30,6) C(90,8,10,4)]";
    QTest::newRow("título") << Operation([](ReportDocument& d) { d.setTitle("Recibos"); })
                            << "Recibos|vertical|Título 15[]|" + kDetailAsIs;
    QTest::newRow("página apaisada") << Operation([](ReportDocument& d) {
        PageSetup page = d.report().page;
        page.landscape = true;
        d.setPage(page);
    }) << "Listado|apaisado|Título 15[]|" + kDetailAsIs;
}

// Takes each row through the same cycle: open a clean file, run the operation, undo once, redo
// once. A single undo must restore the original, so an operation that changes several elements has
// to be one step.
void TestReportDocument::editsAreUndoneAndRedone() {
    QFETCH(Operation, operation);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("listado.QR2");
    QVERIFY(SaveReport(fixture(), path));
    ReportDocument document;
    // Opening from a file gives an unmodified starting point, to which undo has to return.
    QVERIFY(document.open(path));
    const QByteArray original = SerializeReport(document.report());
    QVERIFY(!document.isModified());

    operation(document);
    QCOMPARE(describe(document), expected);
    QVERIFY(document.isModified());
    const QByteArray changed = SerializeReport(document.report());

    document.undoStack()->undo();
    QCOMPARE(SerializeReport(document.report()), original);
    // Undoing back to the opened state also clears the modified mark, so closing would have
    // nothing to ask.
    QVERIFY(!document.isModified());
    document.undoStack()->redo();
    QCOMPARE(SerializeReport(document.report()), changed);
}

void TestReportDocument::clipboardFragmentIsReportXml() {
    ReportDocument document;
    QTemporaryDir dir;
    QVERIFY(SaveReport(fixture(), dir.filePath("a.QR2")));
    QVERIFY(document.open(dir.filePath("a.QR2")));
    const QByteArray fragment = document.copy({kB});
    // The fragment is a complete report that the normal parser reads, with only the copied element
    // in its detail.
    const std::optional<Report> parsed = ParseReport(fragment);
    QVERIFY(parsed && parsed->detail);
    QCOMPARE(parsed->detail->elements.size(), 1);
    QCOMPARE(parsed->detail->elements[0].text, QStringLiteral("B"));
    // What is not a fragment pastes nothing and changes nothing.
    QVERIFY(document.paste(kDetail, "<no/>").isEmpty());
    QVERIFY(!document.isModified());
}

// Builds the same report twice, once by filling in the structure and once through the document's
// edits, and then sends the second through a file. Both comparisons use the serialized text.
void TestReportDocument::saveAndReloadGiveTheSameReport() {
    Report report = fixture();
    report.page.size = PageSizeId::Custom;
    report.page.customSizeMm = {100, 150};
    report.dataSets.append({"cuotas", {}, "SELECT Codnin FROM aeat2018", {}});
    ReportGroup group;
    group.field = "Ano";
    group.newPage = true;
    // The bands are optional; assigning an empty ReportBand makes the header exist before its
    // fields are set. The footer is left unset.
    group.header = ReportBand{};
    group.header->heightMm = 7;
    group.header->script = "Etiqueta.text = 'x';";
    report.groups.append(group);
    report.summary = ReportBand{};
    report.summary->heightMm = 8;
    ReportElement sum;
    sum.kind = ElementKind::Expression;
    sum.expression = "Sum(total)";
    sum.format = "#,0.00";
    sum.geometryMm = {1, 1, 30, 5};
    sum.borders = Border::Top | Border::Bottom;
    report.summary->elements.append(sum);

    QTemporaryDir dir;
    const QString path = dir.filePath("informe.QR2");
    ReportDocument document;
    document.newReport(path);
    // Has to listen before the save, since a spy records only what is emitted after it is made.
    QSignalSpy saved(&document, &ReportDocument::saved);
    document.setTitle("x");
    // The document's report is replaced through the undoable edits a user makes.
    document.setPage(report.page);
    document.setTitle(report.title);
    document.addDataSet(report.dataSets[0]);
    const int g = document.addGroup("Ano");
    document.setGroup(g, "Ano", true);
    // addGroup() made a footer as well, which the expected report does not have.
    document.removeBand({BandSlot::GroupFooter, g});
    document.setBandHeight({BandSlot::GroupHeader, g}, 7);
    // Carries the header's script along with its height of 7, which setBandHeight() has already
    // given the band.
    ReportBand setup = *group.header;
    document.setBandSetup({BandSlot::GroupHeader, g}, setup);
    document.setBandHeight(kDetail, 20);
    // Inserting in the list's order gives the same stacking, because each element goes to the end.
    for (const ReportElement& e : report.detail->elements) {
        document.insertElement(kDetail, e);
    }
    document.addBand(BandSlot::Summary);
    document.setBandHeight({BandSlot::Summary}, 8);
    document.insertElement({BandSlot::Summary}, sum);
    QCOMPARE(SerializeReport(document.report()), SerializeReport(report));

    QVERIFY(document.save(path));
    // One save gives one signal, carrying the path that was written.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), path);
    QVERIFY(!document.isModified());
    ReportDocument reloaded;
    QVERIFY(reloaded.open(path));
    QCOMPARE(SerializeReport(reloaded.report()), SerializeReport(report));
    QCOMPARE(reloaded.fileName(), path);
}

void TestReportDocument::missingFileOpensAsEmptyNewReport() {
    QTemporaryDir dir;
    const QString path = dir.filePath("nuevo.QR2");
    ReportDocument document;
    // Puts something in the document first, to show that opening a missing file clears what was
    // there.
    document.insertElement(kDetail, label("x", {0, 0, 5, 5}));
    QVERIFY(document.open(path));
    QCOMPARE(document.fileName(), path);
    QCOMPARE(SerializeReport(document.report()), SerializeReport(ReportDocument::emptyReport()));
    QVERIFY(!document.isModified());
    // Opening only takes the name; the file appears with the first save.
    QVERIFY(!QFile::exists(path));
}

// A failed open must be harmless: the title typed before it stays, the document gets no name, and
// the error text says why.
void TestReportDocument::unreadableFileLeavesTheReportAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath("roto.QR2");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("esto no es un informe");
    file.close();
    ReportDocument document;
    document.setTitle("Sin guardar");
    QString error;
    QVERIFY(!document.open(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(document.report().title, QStringLiteral("Sin guardar"));
    QVERIFY(document.fileName().isEmpty());
}

// The document needs no windows, so a QCoreApplication is enough and the test runs without a
// screen.
QTEST_GUILESS_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
