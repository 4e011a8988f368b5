// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportfixtures.h"
#include "reports/engine/reportfile.h"
#include "reports/preview/reportpreview.h"
#include "reportwindows/designer/designcanvas.h"
#include "reportwindows/designer/designerdialogs.h"
#include "reportwindows/designer/reportdesigner.h"
#include "testsupport.h"
#include "widgets/base/documentopener.h"
#include "widgets/base/messages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace tarsell;
using namespace tarsell::reports;

// Drives the designer window as a user would, through its actions, canvas and dialogs, and then
// reads the outcome back from the ReportDocument the window was built on. Tests that open a
// designer create the document first, so the document outlives the window. Closing a modified
// document asks a question, so those tests hold a ScopedMessageResponder while closing. Dialogs
// are handled by a callback that is armed before the step that opens them.
class TestReportDesigner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertFromThePaletteAndSave();
    void draggingABandEdgeAndArrowKeysEditTheReport();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void queryTestShowsRowsOrTheDatabaseError();
    void previewRunsTheReportOrKeepsItsError();
    void dataOfTheReportAndRemovingADataSet();
    void helpThatCannotBeOpenedIsReported();
    void propertiesFitTheirPanel_data();
    void propertiesFitTheirPanel();
    void opensWhollyOnASmallScreen();
};

// Follows one label from the palette to the file: the action arms the insertion, the click places
// the label, the dialog fills it in, and the saved file is loaded again to see what was really
// written.
void TestReportDesigner::insertFromThePaletteAndSave() {
    QTemporaryDir dir;
    const QString path = dir.filePath("saludo.QR2");
    ReportDocument document;
    QVERIFY(document.open(path));  // not there yet: a new report under that name
    DesignerSettings settings;
    settings.folder = dir.path();
    ReportDesigner designer(document, settings);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));

    // The palette's label, a click on the detail band: the element's editor opens at once.
    designer.findChild<QAction*>(QStringLiteral("paleta%1").arg(int(ElementKind::Label)))
        ->trigger();
    // Canvas positions are in pixels and report positions in millimetres; pixelsPerMm() converts
    // between them.
    DesignCanvas* canvas = designer.canvas();
    const QRectF detail = canvas->bandArea({BandSlot::Detail});
    QVERIFY(detail.isValid());
    bool edited = false;
    // Has to be armed before the click, because the dialog opens and is accepted inside
    // mouseClick(); the check of edited right after the click relies on that.
    testing::inspectNextDialog(
        [&edited](QDialog& dialog) {
            auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("texto"));
            // A failed QVERIFY here leaves only the lambda. The flag edited then stays false, so
            // the check after the click stops the test itself.
            QVERIFY(text);
            text->setPlainText(QStringLiteral("Hola"));
            edited = true;
        },
        QDialog::Accepted);
    // Clicks 20 mm from the band's left edge and 2 pixels below its top. Rounding to a whole pixel
    // can shift the point slightly, so the exact 20.0 expected later depends on the position
    // snapping to the grid.
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      (detail.topLeft() + QPointF(20 * canvas->pixelsPerMm(), 2)).toPoint());
    QVERIFY(edited);
    QCOMPARE(canvas->selection().size(), 1);

    // The document has had its path since open(), so saving needs no file name from the user.
    designer.action(QStringLiteral("guardar"))->trigger();
    QVERIFY(!document.isModified());
    const std::optional<Report> saved = LoadReport(path);
    QVERIFY(saved && saved->detail);
    QCOMPARE(saved->detail->elements.size(), 1);
    const ReportElement& label = saved->detail->elements[0];
    QCOMPARE(label.kind, ElementKind::Label);
    QCOMPARE(label.text, QStringLiteral("Hola"));
    QCOMPARE(label.geometryMm.x(), 20.0);  // on the grid
    // Nothing is unsaved at this point, so the window closes without a question and no responder
    // is needed.
    designer.close();
    QVERIFY(!designer.isVisible());
}

// Edits the report directly on the canvas, first with the mouse on the lower edge of the detail
// band and then with the arrow keys on a selected label, and undoes the last key.
void TestReportDesigner::draggingABandEdgeAndArrowKeysEditTheReport() {
    ReportDocument document;
    ReportElement element = DesignCanvas::newElement(ElementKind::Label, {10, 1});
    const ElementRef ref = document.insertElement({BandSlot::Detail}, element);
    ReportDesigner designer(document, DesignerSettings{});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignCanvas* canvas = designer.canvas();
    const double ppm = canvas->pixelsPerMm();

    const QRectF detail = canvas->bandArea({BandSlot::Detail});
    // The lower edge of the band is the handle for its height, so the press must land exactly
    // there; the horizontal centre is just a point well inside the band.
    const QPoint edge(static_cast<int>(detail.center().x()), static_cast<int>(detail.bottom()));
    QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
    QTest::mouseMove(canvas, edge + QPoint(0, static_cast<int>(10 * ppm)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge + QPoint(0, static_cast<int>(10 * ppm)));
    // The band goes from 6 mm to 16 mm with a drag of 10 mm. The cast to int can lose a fraction
    // of a pixel, which must not show in the height.
    QCOMPARE(document.band({BandSlot::Detail})->heightMm, 16.0);

    canvas->setSelection({ref});
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    // Right moves the label 2 mm, from x 10 to 12, and Shift+Down makes it 2 mm taller, from 5 to
    // 7. The width of 30 and height of 5 come from newElement().
    QCOMPARE(document.element(ref)->geometryMm, QRectF(12, 1, 30, 7));
    designer.action(QStringLiteral("deshacer"))->trigger();
    // One undo takes back only the taller size. The move to x 12 stays, so each key press is an
    // undo step of its own.
    QCOMPARE(document.element(ref)->geometryMm, QRectF(12, 1, 30, 5));
    // The dragged band and the moved label are still unsaved, so closing asks; No drops them.
    ScopedMessageResponder answer(MessageButton::No);
    designer.close();
}

// Yes closes and writes the file, No closes without writing, and Cancel does neither. The button
// travels as an int and is cast back in the test.
void TestReportDesigner::closingWithChangesAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Sí") << int(MessageButton::Yes) << true << true;
    QTest::newRow("No") << int(MessageButton::No) << true << false;
    QTest::newRow("Cancelar") << int(MessageButton::Cancel) << false << false;
}

void TestReportDesigner::closingWithChangesAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    ReportDocument document;
    // The file does not exist yet, so the document gets a name but no file. Its existence after
    // closing therefore shows whether closing saved it.
    QVERIFY(document.open(dir.filePath("cambios.QR2")));
    // Makes the document modified; without a change there would be nothing to ask about.
    document.setTitle("Con cambios");
    ReportDesigner designer(document, DesignerSettings{});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    ScopedMessageResponder responder(static_cast<MessageButton>(answer));
    designer.close();
    QCOMPARE(responder.requests().size(), 1);
    QCOMPARE(responder.requests()[0].text, QStringLiteral("¿Guardar los cambios del informe?"));
    QCOMPARE(responder.requests()[0].buttons,
             MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    QCOMPARE(!designer.isVisible(), closed);
    QCOMPARE(QFile::exists(dir.filePath("cambios.QR2")), saved);
    // After Cancel the window is still open with its changes. The answer becomes No so that this
    // second close goes through without saving.
    if (designer.isVisible()) {
        responder.setAnswer(MessageButton::No);
        designer.close();
    }
}

// Runs the query dialog's test against a small SQLite file, without showing the dialog: first a
// good query, then a statement that writes, then a table that does not exist.
void TestReportDesigner::queryTestShowsRowsOrTheDatabaseError() {
    QTemporaryDir dir;
    const QString file = dir.filePath("tarsell.sqlite");
    // The helper returns an error text, so an empty string means the database was written.
    QCOMPARE(
        testing::WriteSqliteDatabase(file, {"CREATE TABLE alumnos (nombre TEXT)",
                                            "INSERT INTO alumnos VALUES ('Lucía'), ('Mateo')"}),
        QString());

    ReportDataSet set{"ninos", {}, "SELECT nombre FROM alumnos ORDER BY nombre", {}};
    DataSetDialog dialog(DataSetDialog::Kind::Query, set, file);
    dialog.test();
    QCOMPARE(dialog.testError(), QString());
    QAbstractItemModel* rows = dialog.results()->model();
    // Both rows arrive in the order the query asks for, Lucía before Mateo.
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->data(rows->index(0, 0)).toString(), QStringLiteral("Lucía"));

    // Read only: a statement that writes gets the database's refusal.
    dialog.findChild<QPlainTextEdit*>("sql")->setPlainText("DELETE FROM alumnos");
    dialog.test();
    QVERIFY2(dialog.testError().contains("readonly") || dialog.testError().contains("read"),
             qPrintable(dialog.testError()));
    dialog.findChild<QPlainTextEdit*>("sql")->setPlainText("SELECT * FROM nada");
    dialog.test();
    // The dialog puts its own sentence first and the database's text after it; that text names the
    // missing table.
    QVERIFY(dialog.testError().startsWith("La base de datos dio este error:"));
    QVERIFY(dialog.testError().contains("nada"));
}

// Builds a grouped report by code and runs it twice over a model in memory: once as it should be,
// and once with a field the model does not have.
void TestReportDesigner::previewRunsTheReportOrKeepsItsError() {
    QStandardItemModel data(0, 3);
    // The report's fields are looked up by these column headers, so the names used below have to
    // match them.
    data.setHorizontalHeaderLabels({"Ano", "Nombre", "total"});
    for (const auto& [year, name, total] :
         {std::tuple{2025, "LUCÍA", 2300.5}, std::tuple{2025, "HUGO", 1990.0},
          std::tuple{2026, "MARTINA", 2100.0}}) {
        data.appendRow({new QStandardItem(QString::number(year)),
                        new QStandardItem(QString::fromUtf8(name)), new QStandardItem});
        // The total is stored as a number, not as text, so that it can be added up. The years give
        // two groups: 2300.5 + 1990.0 = 4290.5 for 2025, and 2100.0 for 2026.
        data.setData(data.index(data.rowCount() - 1, 2), total);
    }
    // Made from scratch: a title, a field, a group with the sum of its fees.
    ReportDocument document;
    document.insertElement({BandSlot::Title}, DesignCanvas::newElement(ElementKind::Label, {}));
    ReportElement name = DesignCanvas::newElement(ElementKind::Field, {0, 0});
    name.field = "Nombre";
    document.insertElement({BandSlot::Detail}, name);
    // The group's index is needed to address its footer, which exists as soon as the group is
    // added.
    const int group = document.addGroup("Ano");
    ReportElement sum = DesignCanvas::newElement(ElementKind::Field, {100, 0});
    sum.field = "total";
    sum.aggregate = SummaryKind::Sum;
    sum.format = "#,0.00";
    document.insertElement({BandSlot::GroupFooter, group}, sum);
    DesignerSettings settings;
    // The settings hold a pointer to the model, which is declared earlier and so outlives the
    // designer.
    settings.data = &data;
    ReportDesigner designer(document, settings);

    ReportPreview* preview = designer.preview();
    QVERIFY(preview);
    QCOMPARE(designer.lastRunError(), QString());
    preview->close();

    // Position 0 of the detail band is the Nombre field inserted above. It is copied, changed and
    // put back as a whole.
    ReportElement wrong = *document.element({{BandSlot::Detail}, 0});
    wrong.field = "Apellidos";
    document.setElement({{BandSlot::Detail}, 0}, wrong);
    ScopedMessageResponder answer;
    // A report that cannot run gives a null preview, one message to the user, and the same text in
    // lastRunError().
    QVERIFY(!designer.preview());
    QCOMPARE(answer.requests().size(), 1);
    QVERIFY(!designer.lastRunError().isEmpty());
    QCOMPARE(answer.requests()[0].text, designer.lastRunError());
}

// "Datos del informe" sets the data set the detail walks, its order and filter; taking that data
// set out (after confirming) leaves the detail on "hacienda", and one undo brings both back.
void TestReportDesigner::dataOfTheReportAndRemovingADataSet() {
    ReportDocument document;
    ReportDataSet set;
    set.name = QStringLiteral("alumnos");
    set.sql = QStringLiteral("SELECT 1");
    document.addDataSet(set);
    ReportDesigner designer(document, DesignerSettings{});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));

    testing::inspectNextDialog(
        [](QDialog& dialog) {
            auto* data = dialog.findChild<QComboBox*>(QStringLiteral("datos"));
            QVERIFY(data);
            QCOMPARE(data->currentText(), QStringLiteral("hacienda"));
            // The choices are the built-in «hacienda» plus the one data set added above.
            QCOMPARE(data->count(), 2);
            data->setCurrentText(QStringLiteral("alumnos"));
            dialog.findChild<QLineEdit*>(QStringLiteral("orden"))
                ->setText(QStringLiteral(" Nombre ,, Ano"));
            dialog.findChild<QLineEdit*>(QStringLiteral("filtro"))
                ->setText(QStringLiteral("Ano = 2024 "));
        },
        QDialog::Accepted);
    designer.action(QStringLiteral("datosinforme"))->trigger();
    QCOMPARE(document.report().dataSet, QStringLiteral("alumnos"));
    // The typed order is split at the commas, trimmed, and its blank parts dropped: " Nombre ,,
    // Ano" gives Nombre and Ano. The filter loses its trailing space too.
    QCOMPARE(document.report().sortFields, (QStringList{"Nombre", "Ano"}));
    QCOMPARE(document.report().filter, QStringLiteral("Ano = 2024"));

    // The data sets menu lists each of the report's sets when it opens.
    auto* menu = qobject_cast<QMenu*>(
        designer.action(QStringLiteral("datosinforme"))->associatedObjects().value(0));
    // value(0) gives null when the action belongs to no object, and the cast gives null when that
    // object is not a menu; both end here.
    QVERIFY(menu);
    // The entries are made when the menu is about to show, so the signal alone fills it without
    // opening it on screen.
    Q_EMIT menu->aboutToShow();
    // Finds an entry by its exact text and gives null when there is none, so the caller has to
    // check the result.
    const auto entry = [menu](const QString& text) -> QAction* {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    };
    QVERIFY(entry(QStringLiteral("Modificar «alumnos»...")));
    QAction* remove = entry(QStringLiteral("Quitar «alumnos»"));
    QVERIFY(remove);
    {
        // Lives in its own block so that this answer is gone before the next responder takes over.
        ScopedMessageResponder no(MessageButton::No);
        remove->trigger();
        QCOMPARE(no.requests().size(), 1);
        QCOMPARE(no.requests()[0].text,
                 QStringLiteral("¿Quitar el conjunto de datos «alumnos» del informe?"));
    }
    QCOMPARE(document.report().dataSets.size(), 1);
    {
        ScopedMessageResponder yes(MessageButton::Yes);
        remove->trigger();
    }
    QVERIFY(document.report().dataSets.isEmpty());
    // An empty name stands for «hacienda». The order is kept, although the data set it was typed
    // for is gone.
    QVERIFY(document.report().dataSet.isEmpty());
    QCOMPARE(document.report().sortFields, (QStringList{"Nombre", "Ano"}));

    designer.action(QStringLiteral("deshacer"))->trigger();
    QCOMPARE(document.report().dataSets.size(), 1);
    QCOMPARE(document.report().dataSet, QStringLiteral("alumnos"));
    // The undo took back only the removal; the earlier edits are still unsaved, so closing asks.
    ScopedMessageResponder answer(MessageButton::No);
    designer.close();
}

void TestReportDesigner::helpThatCannotBeOpenedIsReported() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QTemporaryDir dir;
    DesignerSettings settings;
    settings.helpFile = dir.filePath(QStringLiteral("generador-informes.html"));
    QFile help(settings.helpFile);
    // Creates an empty file, so that the help document exists and the failure comes from opening
    // it.
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    const testing::DesktopOpener desktop(3);  // no program for the document
    ReportDocument document;
    ReportDesigner designer(document, settings);
    ScopedMessageResponder answer;
    designer.findChild<QAction*>(QStringLiteral("ayuda"))->trigger();
    // The opener's failure arrives later through the event loop, so the check waits for the
    // message instead of reading it at once.
    QTRY_COMPARE(answer.texts().size(), 1);
    QCOMPARE(answer.texts().constFirst(), DocumentOpener::noProgramText(settings.helpFile));
    QCOMPARE(answer.requests().constFirst().caption, QStringLiteral("Generador de informes"));
#else
    QSKIP("xdg-open is the opener of X11 desktops only");
#endif
}

void TestReportDesigner::propertiesFitTheirPanel_data() {
    QTest::addColumn<QSize>("window");
    // Leaves 28 pixels of the named screen height outside the window; the next row leaves 30.
    QTest::newRow("1366x768") << QSize(1366, 740);
    QTest::newRow("1600x1000") << QSize(1600, 970);
}

void TestReportDesigner::propertiesFitTheirPanel() {
    QFETCH(QSize, window);
    ReportDocument document;
    const ElementRef ref = document.insertElement(
        {BandSlot::Detail}, DesignCanvas::newElement(ElementKind::Label, {10, 1}));
    ReportDesigner designer(document, DesignerSettings{});
    designer.resize(window);
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    designer.canvas()->setSelection({ref});
    // Selecting fills the panel, and the pending layout events must run before sizes can be
    // measured.
    QApplication::processEvents();
    auto* editor = designer.findChild<QWidget*>(QStringLiteral("propiedades"));
    QVERIFY(editor && editor->isVisible());
    QScrollArea* scroller = nullptr;
    // Climbs from the editor to the nearest scroll area around it; scroller stays null if there is
    // none.
    for (QWidget* up = editor->parentWidget(); up && !scroller; up = up->parentWidget()) {
        scroller = qobject_cast<QScrollArea*>(up);
    }
    QVERIFY(scroller);
    // Every property is seen whole without scrolling sideways.
    QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
    QVERIFY(editor->width() <= scroller->viewport()->width());
    const QList<QWidget*> controls = editor->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // Only direct children are compared, because geometry() is relative to the parent and a
        // nested control would be measured from another origin. right() is x + width - 1, so it
        // must be below the width.
        if (control->isVisible() && control->parentWidget() == editor) {
            QVERIFY2(control->geometry().right() < editor->width(),
                     qPrintable(control->metaObject()->className()));
        }
    }
    ScopedMessageResponder answer(MessageButton::No);
    designer.close();
}

// Designed for 1200×820, the designer opens whole (frame and buttons) on a screen smaller than
// that, such as this test's screen or a 1366×768 laptop's.
void TestReportDesigner::opensWhollyOnASmallScreen() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The test means something only on a screen lower than the designer's 820 pixels, so a taller
    // one fails here with an explanation.
    QVERIFY2(area.height() < 820, "la pantalla de la prueba no es menor que el diseñador");
    ReportDocument document;
    ReportDesigner designer(document, DesignerSettings{});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QVERIFY2(area.contains(designer.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(designer.x())
                                                                     .arg(designer.y())
                                                                     .arg(designer.width())
                                                                     .arg(designer.height())));
    // The width is 1200 or the available width less 16, whichever is smaller: 1366 gives 1200, and
    // 1024 gives 1008.
    QCOMPARE(designer.width(), std::min(1200, area.width() - 16));
}
// Makes a QApplication, which the windows and dialogs need.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
