// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/columnchooser.h"
#include "widgets/grid/customfilterdialog.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/filterbar.h"
#include "widgets/grid/filterpopup.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmime.h"
#include "widgets/grid/gridtableview.h"
#include "widgets/grid/gridtexts.h"
#include "widgets/grid/groupbybox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tarsell;

namespace {

// Works a DataGrid over a small fixed table with mouse, key and drag events, menus and direct
// calls, and checks the result in its GridModel, its widgets and at times its painted pixels.
// init() gives each test a new model and a grid already on screen; the grid keeps a plain pointer
// to the model, so cleanup() destroys the grid first. The helpers find header positions and menu
// entries, type text and imitate drops. Source rows count from 0 in the model's order and differ
// from view rows once the grid is sorted, grouped or filtered. The tests of held rows build a grid
// of their own and leave it unshown at first.
enum Column { Codigo, Nombre, Ano, Importe };

// Plain data for one record. The name is UTF-8 text, so it has to be read with fromUtf8() for the
// accents to survive.
struct Row {
    int code;
    const char* name;
    int year;
    double amount;  // 0 leaves the cell empty
};

// Many expected results rest on these values. The years are 2024 four times, 2023 twice and 2022
// twice. Six amounts are filled, adding up to 615.75, and those of Beatriz and Carmen are empty. A
// change here shifts counts, sums and sort results in the tests below.
const Row kRows[] = {
    {1, "Marta", 2024, 120.5}, {2, "Álvaro", 2023, 80}, {3, "Beatriz", 2024, 0},
    {4, "Íñigo", 2022, 40.25}, {5, "Nuria", 2024, 300}, {6, "Alba", 2023, 15},
    {7, "Óscar", 2024, 60},    {8, "Carmen", 2022, 0},
};

std::unique_ptr<QStandardItemModel> makeModel(int rows = 8) {
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    model->setHorizontalHeaderLabels({"Codigo", "Nombre", "Ano", "Importe"});
    for (int i = 0; i < rows; ++i) {
        // Beyond eight rows the records repeat while the code keeps growing: for row 950, 950 % 8
        // = 6 takes Óscar, and the code is 7 + 8 * 118 = 951. The code is thus the row number plus
        // one.
        const Row& r = kRows[i % 8];
        QList<QStandardItem*> items;
        auto* code = new QStandardItem;
        // Stored as a number and not as text, so that 10 sorts after 9.
        code->setData(r.code + 8 * (i / 8), Qt::EditRole);
        items << code << new QStandardItem(QString::fromUtf8(r.name));
        auto* year = new QStandardItem;
        year->setData(r.year, Qt::EditRole);
        items << year;
        auto* amount = new QStandardItem;
        // An item without data is an empty cell. A stored 0 would count in the minimum and the
        // average and would not match the filter for blanks.
        if (r.amount != 0) {
            amount->setData(r.amount, Qt::EditRole);
        }
        items << amount;
        model->appendRow(items);
    }
    return model;
}

// Takes a column's logical index and gives a point in the header viewport's coordinates: a third
// of the way into the section and half its height. It holds only until the column is moved,
// resized or scrolled, so the tests ask again for each click.
QPoint sectionCenter(const GridHeader* header, int column) {
    return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 3,
                  header->height() / 2);
}

// Lists the top level alone: a submenu appears as one entry with its title, and its own entries
// need a call of their own.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

QAction* findAction(const QMenu& menu, const QString& text) {
    // Searches the menu's children at all depths, so entries of submenus are found too. The text
    // must match exactly, accents and quotes included; null means there is no such entry.
    for (QAction* action : menu.findChildren<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Types text, accented letters included, into a widget.
void typeText(QWidget* widget, const QString& text) {
    // The key code is left unknown, so the event's text alone says which letter was typed. Each
    // letter is pressed and released like a real one.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Drops a column dragged from `origin` at a point of a widget, as a drag and drop does.
void dropColumn(QWidget* target, const QPoint& pos, const DataGrid& grid, int column,
                ColumnDragOrigin origin) {
    // The events hold plain pointers to this data, so it must live until the drop has been
    // handled.
    const auto mime = MakeColumnDrag(&grid, column, origin);
    // All three events are sent whatever the target answers. In a real drag a refused entry would
    // bring no drop; here the target must turn down the drop itself as well.
    QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Saves what the grid looks like when TARSELL_GRID_SHOTS names a folder.
void shoot(QWidget& widget, const QString& name) {
    // Unset or empty, the variable switches the pictures off, and an ordinary run writes no files.
    const QString folder = qEnvironmentVariable("TARSELL_GRID_SHOTS");
    if (!folder.isEmpty()) {
        // Handles pending layout and paint events first, so the picture shows the final state.
        QCoreApplication::processEvents();
        QDir().mkpath(folder);
        widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

}  // namespace

class TestDataGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The default locale decides how numbers are written, such as the decimal comma in "615,75".
    // It is set once, before the first grid is made.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

    void init() {
        model_ = makeModel();
        grid_ = std::make_unique<DataGrid>();
        grid_->resize(760, 420);
        grid_->setSourceModel(model_.get(), Codigo);
        grid_->show();
        // Many tests click on or measure cells and headers, which need a window that is laid out
        // and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
    }

    void cleanup() {
        grid_.reset();
        model_.reset();
    }

    // Pins the starting state the other tests build on: whole rows selected, no editing in the
    // cells, the footer shown and the first record focused.
    void namesAndDefaults() {
        QCOMPARE(grid_->objectName(), QStringLiteral("cxGrid1"));
        QCOMPARE(grid_->view()->objectName(), QStringLiteral("Grid1"));
        QCOMPARE(grid_->view()->horizontalHeader()->height(), 25);
        QVERIFY(grid_->view()->verticalHeader()->isVisible());  // record indicator
        QVERIFY(!grid_->view()->showGrid());                    // vertical lines are the delegate's
        QCOMPARE(grid_->view()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid_->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(grid_->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(grid_->footer()->isVisible());
        QCOMPARE(grid_->currentSourceRow(), 0);
        QCOMPARE(grid_->view()->quickCustomizeButton()->toolTip(),
                 QStringLiteral("Haga click aquí para seleccionar las columas visibles"));
        shoot(*grid_, QStringLiteral("plain"));
    }

    void emptyGridShowsItsText() {
        // A model on the stack. The grid is given no model before the test ends, so it does not
        // keep a pointer to this one.
        QStandardItemModel empty(0, 3);
        grid_->setSourceModel(&empty);
        const QImage image = grid_->view()->viewport()->grab().toImage();
        // Counts the pixels darker than grey 160 between two heights, over the full width.
        const auto darkPixels = [&image](int top, int bottom) {
            int dark = 0;
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
                }
            }
            return dark;
        };
        const int row = grid_->view()->rowHeight();
        QVERIFY(darkPixels(6, 12 + row) > 20);  // "<No hay datos a mostrar>"
        // From the third row height down nothing dark may appear: an empty grid draws no lines or
        // cells below its text.
        QCOMPARE(darkPixels(3 * row, image.height()), 0);
        shoot(*grid_, QStringLiteral("empty"));

        // No model at all is an empty grid too.
        grid_->setSourceModel(nullptr);
        // Without a model there are no columns, and -1 stands for no current record.
        QCOMPARE(grid_->columnCount(), 0);
        QCOMPARE(grid_->currentSourceRow(), -1);
    }

    // A plain click selects row 1, Ctrl adds row 3, and Shift extends from there to row 5 without
    // dropping row 1: {1}, {1, 3}, {1, 3, 4, 5}.
    void severalRowsSelectable() {
        GridTableView* view = grid_->view();
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, Nombre)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(view->model()->index(3, Nombre)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          view->visualRect(view->model()->index(5, Nombre)).center());
        // Sorted because the grid is not asked to give the rows in any order.
        QList<int> selected = grid_->selectedSourceRows();
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selected, QList<int>({1, 3, 4, 5}));
        // Whole rows are selected, yet the clicked column still becomes the focused one.
        QCOMPARE(grid_->focusedColumn(), int(Nombre));
    }

    void currentRowBindsBothWays() {
        QSignalSpy moved(grid_.get(), &DataGrid::currentSourceRowChanged);
        grid_->setCurrentSourceRow(4);
        QCOMPARE(grid_->currentSourceRow(), 4);
        QCOMPARE(moved.count(), 0);  // the caller's own move is not echoed

        grid_->view()->setFocus();
        // Nothing is sorted yet, so one step down in the view is one step in the source: 4 to 5.
        QTest::keyClick(grid_->view(), Qt::Key_Down);
        QCOMPARE(moved.count(), 1);
        // takeFirst() also removes the entry, so the following counts start again from zero.
        QCOMPARE(moved.takeFirst().at(0).toInt(), 5);

        // Sorting keeps the same record focused, without telling anyone it moved.
        grid_->sortByColumn(Nombre, Qt::AscendingOrder);
        QCOMPARE(grid_->currentSourceRow(), 5);
        QCOMPARE(moved.count(), 0);

        // A filter that hides the focused record moves the focus, and says so.
        grid_->setColumnFilter(
            {Ano, false, {{FilterOperator::Equal, 2024.0, QStringLiteral("2024")}}});
        // The focused record is Alba, of 2023, and the filter keeps 2024. The focus has to go to a
        // record that is left, and the signal carries that same row.
        QCOMPARE(moved.count(), 1);
        QVERIFY(grid_->currentSourceRow() >= 0);
        QCOMPARE(moved.takeFirst().at(0).toInt(), grid_->currentSourceRow());
        grid_->clearFilter();

        // A record inside a collapsed group is brought into sight.
        grid_->groupByColumn(Ano);
        grid_->collapseAll();
        // Collapsed, the three years are the only rows.
        QCOMPARE(grid_->gridModel()->rowCount(), 3);
        grid_->setCurrentSourceRow(3);
        QCOMPARE(grid_->currentSourceRow(), 3);
        QVERIFY(grid_->gridModel()->isExpanded(0));  // 2022 opened: Carmen, Íñigo
        // The sorting by name still holds inside the group: row 0 is the 2022 group, row 1 Carmen
        // and row 2 Íñigo, the record asked for.
        QCOMPARE(grid_->focusedRow(), 2);
    }

    void headerClicksSort() {
        GridHeader* header = grid_->view()->gridHeader();
        // Both signals write to one list, so their order is checked as well as their number.
        QStringList events;
        connect(grid_.get(), &DataGrid::columnHeaderClicked, this,
                [&](int visual) { events << QStringLiteral("click %1").arg(visual); });
        connect(grid_.get(), &DataGrid::sortingChanged, this,
                [&] { events << QStringLiteral("sorted"); });

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCenter(header, Nombre));
        // The click is announced before the sorting. Code that notes the clicked column and uses
        // it when the sorting changes depends on this order.
        QCOMPARE(events, QStringList({"click 1", "sorted"}));
        QCOMPARE(grid_->gridModel()->sortOrder(Nombre), Qt::AscendingOrder);
        // The accent does not decide: Alba comes before Álvaro because "b" comes before "v".
        QCOMPARE(grid_->gridModel()->index(0, Nombre).data().toString(), QStringLiteral("Alba"));

        // A second click on the same header turns the order round.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCenter(header, Nombre));
        QCOMPARE(grid_->gridModel()->sortOrder(Nombre), Qt::DescendingOrder);
        QCOMPARE(grid_->gridModel()->index(0, Nombre).data().toString(), QStringLiteral("Óscar"));

        // Shift adds a second key; a plain click replaces them all.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCenter(header, Ano));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          sectionCenter(header, Nombre));
        QCOMPARE(grid_->gridModel()->sortKeys().size(), 2);
        // The year is the first key and the name the second: 2022 comes first, and in it Carmen
        // before Íñigo.
        QCOMPARE(grid_->gridModel()->index(0, Nombre).data().toString(), QStringLiteral("Carmen"));
        shoot(*grid_, QStringLiteral("sorted"));
        // With Ctrl the click takes its column out of the sort keys and leaves the others: of two
        // keys, one stays.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          sectionCenter(header, Nombre));
        QCOMPARE(grid_->gridModel()->sortKeys().size(), 1);
    }

    void sortAndSearchRuleCanBeBuiltOnTheSignals() {
        // The browsers focus the clicked column once the sorting has changed.
        int clicked = -1;
        // Filled by the click signal, which comes first, so the second handler finds the new
        // column and not the -1 it starts with.
        connect(grid_.get(), &DataGrid::columnHeaderClicked, this,
                [&](int visual) { clicked = visual; });
        connect(grid_.get(), &DataGrid::sortingChanged, this,
                [&] { grid_->setFocusedVisualColumn(clicked); });
        GridHeader* header = grid_->view()->gridHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCenter(header, Ano));
        QCOMPARE(grid_->focusedColumn(), int(Ano));
        grid_->view()->setFocus();
        // The search looks in the focused column. These digits can only be found because the click
        // moved the focus to the year.
        QTest::keyClicks(grid_->view(), QStringLiteral("2023"));
        QCOMPARE(grid_->gridModel()->index(grid_->focusedRow(), Ano).data().toInt(), 2023);
    }

    void incrementalSearchFindsAndHighlights() {
        GridTableView* view = grid_->view();
        // The search runs over the focused column, so the column is set before any letter is
        // typed.
        grid_->setFocusedColumn(Nombre);
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("al"));
        QCOMPARE(grid_->incrementalSearchText(), QStringLiteral("al"));
        // Álvaro and Alba both begin with "al"; the search stops at the first one down the list,
        // source row 1. The "b" that follows rules him out and moves on to row 5.
        QCOMPARE(grid_->currentSourceRow(), 1);  // "Álvaro": accents do not count
        QTest::keyClick(view, Qt::Key_B);
        QCOMPARE(grid_->currentSourceRow(), 5);  // "Alba"
        shoot(*grid_, QStringLiteral("incsearch"));

        // The typed part is painted in the incremental search look.
        const QRect cell = view->visualRect(view->model()->index(grid_->focusedRow(), Nombre));
        const QImage image = view->viewport()->grab().toImage();
        // The expected colour is read from the grid's own look, so the test does not depend on a
        // fixed one.
        const QColor inc = grid_->look()->paint(GridStyleElement::IncSearch).background.color();
        int highlighted = 0;
        // Scans 20 pixels from the cell's left edge along a line three pixels below its top. More
        // than five of them must have exactly the search background.
        for (int x = cell.left(); x < cell.left() + 20; ++x) {
            highlighted += QColor(image.pixel(x, cell.top() + 3)) == inc ? 1 : 0;
        }
        QVERIFY(highlighted > 5);

        QTest::keyClick(view, Qt::Key_X);  // nothing begins "albx": not taken
        QCOMPARE(grid_->incrementalSearchText(), QStringLiteral("alb"));
        // Takes back one letter of the three accepted; the refused "x" was not kept.
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(grid_->incrementalSearchText(), QStringLiteral("al"));
        // Escape ends the search altogether and empties its text.
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(grid_->incrementalSearchText(), QString());
        typeText(view, QStringLiteral("ñ"));
        QCOMPARE(grid_->incrementalSearchText(), QString());  // "Íñigo" begins with "i"
        typeText(view, QStringLiteral("IÑ"));
        // Capitals and accents are ignored, so "IÑ" finds Íñigo in source row 3.
        QCOMPARE(grid_->currentSourceRow(), 3);
        QTest::keyClick(view, Qt::Key_Down);  // moving elsewhere ends the search
        QCOMPARE(grid_->incrementalSearchText(), QString());
    }

    // A capital letter, AltGr or an accent's dead key comes with a key of its own that types
    // nothing: the search goes on with the letter that follows.
    void searchGoesOnPastKeysThatTypeNothing_data() {
        // Each row gives a key that types no text and the modifiers held while the next letter is
        // pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("held");
        QTest::newRow("Shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("AltGr") << int(Qt::Key_AltGr)
                               << Qt::KeyboardModifiers(Qt::GroupSwitchModifier);
        QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << Qt::KeyboardModifiers();
        QTest::newRow("dead acute") << int(Qt::Key_Dead_Acute) << Qt::KeyboardModifiers();
    }
    void searchGoesOnPastKeysThatTypeNothing() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, held);
        GridTableView* view = grid_->view();
        grid_->setFocusedColumn(Nombre);
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("al"));
        // Sent with empty text, as such a key arrives. It must neither add to the search nor end
        // it.
        QTest::sendKeyEvent(QTest::Press, view, Qt::Key(key), QString(), held);
        QCOMPARE(grid_->incrementalSearchText(), QStringLiteral("al"));
        // The letter comes while the first key is still down, with the same modifiers.
        QTest::sendKeyEvent(QTest::Press, view, Qt::Key_B, QStringLiteral("B"), held);
        QTest::sendKeyEvent(QTest::Release, view, Qt::Key_B, QStringLiteral("B"), held);
        QTest::sendKeyEvent(QTest::Release, view, Qt::Key(key), QString(), Qt::NoModifier);
        // The search text keeps the capital as typed, although matching ignores it and still finds
        // Alba.
        QCOMPARE(grid_->incrementalSearchText(), QStringLiteral("alB"));
        QCOMPARE(grid_->currentSourceRow(), 5);  // "Alba"
        // A key that does something else still ends the search.
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(grid_->incrementalSearchText(), QString());
    }

    void headerMenuHasEveryEntry() {
        // Used for the list of entries and the first command. Later steps create a new menu each,
        // which then reflects the state the step before it left.
        auto menu = grid_->createHeaderMenu(Nombre);
        // Compares texts and order together. "Alineación" counts as one entry here, and its
        // submenu is checked next.
        QCOMPARE(actionTexts(*menu),
                 QStringList({"Ordenar Ascendente", "Ordenar Descendente", "Eliminar Ordenación",
                              "Agrupar por este campo", "Remover del grupo",
                              "Panel \"Agrupar por\"", "Pie", "Pies de grupo",
                              "Remover esta columna", "Selector de campos", "Alineación",
                              "Mejor distribución", "Mejor distribución (Todas las columnas)"}));
        QMenu* alignment = findAction(*menu, QStringLiteral("Alineación"))->menu();
        QCOMPARE(actionTexts(*alignment), QStringList({"Alineación Izquierda", "Alineación Derecha",
                                                       "Alineación Centrada"}));

        findAction(*menu, QStringLiteral("Ordenar Descendente"))->trigger();
        QCOMPARE(grid_->gridModel()->sortOrder(Nombre), Qt::DescendingOrder);
        findAction(*grid_->createHeaderMenu(Nombre), QStringLiteral("Eliminar Ordenación"))
            ->trigger();
        // No value at all means that the column is not sorted, as opposed to either order.
        QCOMPARE(grid_->gridModel()->sortOrder(Nombre), std::nullopt);

        findAction(*grid_->createHeaderMenu(Importe), QStringLiteral("Alineación Centrada"))
            ->trigger();
        // The header entry changes the whole column; the expected flag is wrapped in Qt::Alignment
        // to match the type returned.
        QCOMPARE(grid_->columnAlignment(Importe), Qt::Alignment(Qt::AlignHCenter));

        findAction(*grid_->createHeaderMenu(Importe), QStringLiteral("Remover esta columna"))
            ->trigger();
        QVERIFY(!grid_->isColumnVisible(Importe));

        // The footer is on by default, so this entry works as a switch and turns it off. The same
        // goes for the panel below.
        findAction(*grid_->createHeaderMenu(Nombre), QStringLiteral("Pie"))->trigger();
        QVERIFY(!grid_->isFooterVisible());
        QVERIFY(grid_->footer()->isHidden());
        findAction(*grid_->createHeaderMenu(Nombre), QStringLiteral("Panel \"Agrupar por\""))
            ->trigger();
        QVERIFY(grid_->groupByBox()->isHidden());

        // Twenty pixels are too narrow for any of the names, so the best fit has to widen the
        // column.
        grid_->setColumnWidth(Nombre, 20);
        findAction(*grid_->createHeaderMenu(Nombre), QStringLiteral("Mejor distribución"))
            ->trigger();
        QVERIFY(grid_->columnWidth(Nombre) > 40);
    }

    void groupingByMenuAndExpanding() {
        findAction(*grid_->createHeaderMenu(Ano), QStringLiteral("Agrupar por este campo"))
            ->trigger();
        GridModel* model = grid_->gridModel();
        QCOMPARE(grid_->groupColumns(), QList<int>({Ano}));
        // Grouping takes the column out of the row of headers; leaving the group brings it back,
        // as checked further down.
        QVERIFY(!grid_->isColumnVisible(Ano));  // the group shows it
        // The focused record's group opens; the others stay closed.
        QCOMPARE(model->rowKind(0), GridRowKind::Group);
        // Row 0 is the 2022 group, the lowest year, and holds two records.
        QCOMPARE(model->index(0, 0).data(GridModel::GroupCountRole).toInt(), 2);
        QCOMPARE(grid_->currentSourceRow(), 0);

        grid_->groupByColumn(Nombre);  // nested
        grid_->collapseAll();
        // Nested groups do not count while their parents are closed: only the three years are
        // left.
        QCOMPARE(model->rowCount(), 3);
        grid_->view()->setFocus();
        // View row 2 is the group of 2024, the third year.
        grid_->view()->focusRow(2);
        QTest::keyClick(grid_->view(), Qt::Key_Right);  // 2024 opens on its names
        // The four records of 2024 have four different names, so opening it adds four groups of
        // the second level and no records: 3 + 4 = 7 rows.
        QCOMPARE(model->rowCount(), 3 + 4);
        // Levels count from 0, so a name inside a year is level 1.
        QCOMPARE(model->groupLevel(3), 1);
        QTest::keyClick(grid_->view(), Qt::Key_Left);
        QCOMPARE(model->rowCount(), 3);
        // Plus opens a group just as the right arrow does.
        QTest::keyClick(grid_->view(), Qt::Key_Plus);
        // Group footers and their sums are set for the picture; expanding everything makes them
        // show.
        grid_->setGroupFootersVisible(true);
        grid_->setGroupSummary(Importe, SummaryKind::Sum);
        grid_->expandAll();
        shoot(*grid_, QStringLiteral("grouped"));

        // Takes the outer group away and leaves the inner one, which the next step removes through
        // the menu of the panel.
        findAction(*grid_->createHeaderMenu(Ano), QStringLiteral("Remover del grupo"))->trigger();
        QVERIFY(grid_->isColumnVisible(Ano));
        findAction(*grid_->createGroupByBoxMenu(Nombre), QStringLiteral("Eliminar agrupación"))
            ->trigger();
        QVERIFY(grid_->groupColumns().isEmpty());
        // Without groups there are only the eight records.
        QCOMPARE(model->rowCount(), 8);
    }

    void footerSummariesFromTheMenu_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        // The empty cells of Beatriz and Carmen are left out of every figure. That gives a sum of
        // 615.75, a minimum of 15 and not 0, a count of 6 and not 8, and an average of 615.75 / 6
        // = 102.625, shown rounded as 102,63.
        QTest::newRow("Sumar") << "Sumar"
                               << "Suma: 615,75";
        QTest::newRow("Mínimo") << "Mínimo"
                                << "Mín: 15,00";
        QTest::newRow("Máximo") << "Máximo"
                                << "Máx: 300,00";
        QTest::newRow("Contar") << "Contar"
                                << "Cuenta: 6";
        QTest::newRow("Promedio") << "Promedio"
                                  << "Promedio: 102,63";
        QTest::newRow("Ninguno") << "Ninguno"
                                 << "";
    }

    void footerSummariesFromTheMenu() {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        // Begins with a count, so that "Ninguno" has something to remove. It also means that
        // "Contar" picks the summary already set, which must stay and not be switched off.
        grid_->setFooterSummary(Importe, SummaryKind::Count);
        auto menu = grid_->createFooterMenu(Importe);
        QCOMPARE(actionTexts(*menu),
                 QStringList({"Sumar", "Mínimo", "Máximo", "Contar", "Promedio", "Ninguno"}));
        findAction(*menu, entry)->trigger();
        QCOMPARE(grid_->gridModel()->footerText(Importe), text);
        shoot(*grid_, QStringLiteral("footer"));
    }

    void sumIsOfferedOnlyForNumbers() {
        // The names are text: they can be counted but not added up, so the entry is there but
        // disabled.
        auto menu = grid_->createFooterMenu(Nombre);
        QVERIFY(!findAction(*menu, QStringLiteral("Sumar"))->isEnabled());
        QVERIFY(findAction(*menu, QStringLiteral("Contar"))->isEnabled());
    }

    void filterDropDownAndBar() {
        FilterPopup* popup = grid_->showFilterPopup(Ano);
        QVERIFY(popup);
        // Four fixed entries come first, then the different values of the column, each once and in
        // ascending order.
        QCOMPARE(popup->entries(), QStringList({"(Todos)", "(Personalizado...)", "(Vacíos)",
                                                "(NoVacíos)", "2022", "2023", "2024"}));
        // Values start at kFirstValue: 2022 is +0, 2023 is +1 and 2024 is +2, which has four
        // records.
        popup->choose(FilterPopup::kFirstValue + 2);
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 4);
        QVERIFY(grid_->filterBar()->isVisible());
        QCOMPARE(grid_->filterBar()->shownText(), QStringLiteral("Ano = 2024"));
        shoot(*grid_, QStringLiteral("filtered"));

        // The check box switches the filter off and on again.
        grid_->filterBar()->activeCheck()->click();
        // Switched off, the filter is kept and not cleared, so the next click brings the same four
        // rows back.
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 8);
        grid_->filterBar()->activeCheck()->click();
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 4);

        // The new condition joins the one on the year, since both columns must match: of the four
        // records of 2024, only Beatriz has no amount.
        grid_->showFilterPopup(Importe)->choose(FilterPopup::kBlanks);
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 1);  // Beatriz
        grid_->showFilterPopup(Importe)->choose(FilterPopup::kNonBlanks);
        // The other three of the four. The choice replaces the column's earlier condition and is
        // not added to it.
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 3);
        // Clears the condition on this column alone; the one on the year stays, hence four rows
        // and not eight.
        grid_->showFilterPopup(Importe)->choose(FilterPopup::kAll);
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 4);

        // The recently used filters come back from the bar's list.
        QVERIFY(grid_->recentFilters().size() >= 3);
        // Clearing removes the filter itself, so the bar disappears, unlike with the check box.
        grid_->filterBar()->clearButton()->click();
        QVERIFY(grid_->filter().isEmpty());
        QVERIFY(grid_->filterBar()->isHidden());
        grid_->applyRecentFilter(0);
        QCOMPARE(grid_->filterText(), QStringLiteral("Ano = 2024"));
    }

    void customFilterDialog() {
        // The dialog is not shown: its conditions are set from code and columnFilter() reads them
        // back.
        CustomFilterDialog dialog(grid_->gridModel(), Importe);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Filtro Personalizado"));
        dialog.setCondition(0, FilterOperator::GreaterEqual, QStringLiteral("60"));
        dialog.setCondition(1, FilterOperator::Less, QStringLiteral("150"));
        const ColumnFilter filter = dialog.columnFilter();
        QCOMPARE(filter.conditions.size(), std::size_t(2));
        // The text typed becomes a number, because the column holds numbers. Compared as text,
        // "120,5" would come before "60".
        QCOMPARE(filter.conditions[0].value, QVariant(60.0));
        grid_->setColumnFilter(filter);
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 3);  // 120,5 80 60
        // The two conditions are joined by "y", so a value must meet both. The limit with the
        // equals sign, 60, is let in.
        QCOMPARE(grid_->filterText(), QStringLiteral("Importe >= 60 y Importe < 150"));

        // "(Personalizado...)" opens the dialog with the column's conditions.
        grid_->clearFilter();
        // Queued before editCustomFilter(), which does not return until the dialog is closed. The
        // timer fires inside the dialog's own event loop and finds it as the active modal widget.
        QTimer::singleShot(0, this, [] {
            auto* open = qobject_cast<CustomFilterDialog*>(QApplication::activeModalWidget());
            QVERIFY(open);
            open->setCondition(0, FilterOperator::BeginsWith, QStringLiteral("ma"));
            open->setCondition(1, FilterOperator::Contains, QStringLiteral("en"));
            // Either condition is enough. If both were required, no name would pass: Marta has no
            // "en" and Carmen does not begin with "ma".
            open->setMatchAny(true);
            open->accept();
        });
        // True says that the dialog was accepted.
        QVERIFY(grid_->editCustomFilter(Nombre));
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 2);  // Marta, Carmen
    }

    void navigatorHintsAndMoves() {
        GridNavigator* navigator = grid_->navigator();
        // Pairs each button with its hint, also those that stay hidden, since hidden buttons exist
        // and can be asked for.
        const QList<std::pair<NavigatorButton, QString>> hints = {
            {NavigatorButton::First, "Primer registro"},
            {NavigatorButton::Prior, "Registro anterior"},
            {NavigatorButton::PriorPage, "Página anterior"},
            {NavigatorButton::Next, "Siguiente registro"},
            {NavigatorButton::NextPage, "Siguiente página"},
            {NavigatorButton::Last, "Último registro"},
            {NavigatorButton::Refresh, "Actualizar datos"},
            {NavigatorButton::SaveBookmark, "Guardar Marca"},
            {NavigatorButton::GotoBookmark, "Volver a Marca"},
            {NavigatorButton::Filter, "Filtrar datos"},
            {NavigatorButton::Insert, "Insertar registro"},
            {NavigatorButton::Delete, "Borrar registro"},
            {NavigatorButton::Edit, "Editar registro"},
            {NavigatorButton::Post, "Grabar edición"},
            {NavigatorButton::Cancel, "Cancelar edición"}};
        for (const auto& [which, hint] : hints) {
            QCOMPARE(navigator->button(which)->toolTip(), hint);
        }
        // The grid is not edited in its cells, so the editing buttons are not shown.
        for (NavigatorButton hidden :
             {NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit,
              NavigatorButton::Post, NavigatorButton::Cancel}) {
            QVERIFY(navigator->button(hidden)->isHidden());
        }
        // Created before the first press, as it counts the moves of the whole sequence.
        QSignalSpy moved(grid_.get(), &DataGrid::currentSourceRowChanged);
        navigator->button(NavigatorButton::Last)->click();
        QCOMPARE(grid_->currentSourceRow(), 7);
        // Marks record 7. The marker must survive the two moves that follow for the return to
        // work.
        navigator->button(NavigatorButton::SaveBookmark)->click();
        navigator->button(NavigatorButton::First)->click();
        navigator->button(NavigatorButton::Next)->click();
        QCOMPARE(grid_->currentSourceRow(), 1);
        // The text counts from 1, so source row 1 reads as the second record.
        QCOMPARE(navigator->recordInfo(), QStringLiteral("Registro 2 de 8"));
        navigator->button(NavigatorButton::GotoBookmark)->click();
        QCOMPARE(grid_->currentSourceRow(), 7);
        // Last, First, Next and the return to the marker each moved the focus; saving the marker
        // did not. Moves by a button are announced, unlike those made with setCurrentSourceRow().
        QCOMPARE(moved.count(), 4);
        QSignalSpy refresh(grid_.get(), &DataGrid::refreshRequested);
        // The button only asks: the grid emits a signal, and whoever owns the data has to reload
        // it.
        navigator->button(NavigatorButton::Refresh)->click();
        QCOMPARE(refresh.count(), 1);
    }

    // The navigator's glyphs are drawn at the size and pixel ratio they are shown at, and look
    // greyed on a button that cannot be pressed.
    void navigatorIconsAtAnyRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("1.5x") << 1.5;
    }
    void navigatorIconsAtAnyRatio() {
        QFETCH(qreal, ratio);
        const QIcon icon = grid_->navigator()->button(NavigatorButton::Next)->icon();
        // The size in logical pixels; the image must have 14, 28 and 21 real ones for the ratios
        // 1, 2 and 1.5.
        const QSize logical(14, 14);
        const QImage normal = icon.pixmap(logical, ratio).toImage();
        QCOMPARE(normal.size(), logical * ratio);
        QCOMPARE(normal.devicePixelRatio(), ratio);
        int inked = 0;
        for (int y = 0; y < normal.height(); ++y) {
            for (int x = 0; x < normal.width(); ++x) {
                // Counts the pixels more than half opaque, so soft edges do not blur the figure.
                inked += qAlpha(normal.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        // The arrow covers the same part of the square at every ratio (a twelfth or so).
        const double covered = double(inked) / (normal.width() * normal.height());
        // At 14 x 14, or 196 pixels, the limits allow from 10 to 29 inked ones. An empty icon or a
        // filled square falls outside, and the number is printed on failure.
        QVERIFY2(covered > 0.05 && covered < 0.15, qPrintable(QString::number(covered)));
        const QImage disabled = icon.pixmap(logical, ratio, QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), normal.size());
        QVERIFY(disabled != normal);
    }

    void columnChooser() {
        ColumnChooser* chooser = grid_->showColumnChooser();
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Personalización"));
        auto* tabs = chooser->findChild<QTabWidget*>();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Columnas"));
        ColumnListWidget* list = chooser->list();
        QCOMPARE(list->count(), 4);
        // No column has been moved yet, so the list's row is the same as the column number.
        // Clearing the check hides the column in the grid.
        list->item(Ano)->setCheckState(Qt::Unchecked);
        QVERIFY(!grid_->isColumnVisible(Ano));
        grid_->setColumnVisible(Ano, true);
        // It works the other way as well: a change made in the grid reaches the open list.
        QCOMPARE(list->item(Ano)->checkState(), Qt::Checked);
        grid_->moveColumn(Importe, 0);
        // The list follows the order on screen, so after the move its rows no longer match the
        // column numbers.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Importe"));
        QCOMPARE(grid_->visualIndex(Importe), 0);
        // Moving Importe to the front pushes Codigo from place 0 to place 1.
        QCOMPARE(grid_->columnAtVisualIndex(1), int(Codigo));
    }

    void columnsDraggedAndDropped() {
        GroupByBox* box = grid_->groupByBox();
        // The box is still empty, so any point in it starts the first group.
        dropColumn(box, QPoint(box->width() / 2, box->height() / 2), *grid_, Ano,
                   ColumnDragOrigin::Header);
        QCOMPARE(grid_->groupColumns(), QList<int>({Ano}));
        // Two pixels from the left edge lies before the group already there, so the new one goes
        // in front and becomes the outer level.
        dropColumn(box, QPoint(2, box->height() / 2), *grid_, Importe, ColumnDragOrigin::Header);
        QCOMPARE(grid_->groupColumns(), QList<int>({Importe, Ano}));

        // A group dropped back on the header leaves the groups and takes that place.
        GridHeader* header = grid_->view()->gridHeader();
        // Just inside the left edge of Codigo, which means before it. The drag says that it began
        // in the panel, so the column also has to leave the groups.
        dropColumn(header->viewport(), QPoint(header->sectionViewportPosition(Codigo) + 2, 5),
                   *grid_, Ano, ColumnDragOrigin::GroupByBox);
        QCOMPARE(grid_->groupColumns(), QList<int>({Importe}));
        QCOMPARE(grid_->visualIndex(Ano), 0);
        QVERIFY(grid_->isColumnVisible(Ano));

        // A header dropped on the column chooser leaves the grid; dragged back it returns.
        ColumnChooser* chooser = grid_->showColumnChooser();
        dropColumn(chooser->list()->viewport(), QPoint(10, 10), *grid_, Nombre,
                   ColumnDragOrigin::Header);
        QVERIFY(!grid_->isColumnVisible(Nombre));
        // Ano stands first by now, so a drop at its left edge puts the returning column at place
        // 0.
        dropColumn(header->viewport(), QPoint(header->sectionViewportPosition(Ano) + 2, 5), *grid_,
                   Nombre, ColumnDragOrigin::Chooser);
        QVERIFY(grid_->isColumnVisible(Nombre));
        QCOMPARE(grid_->visualIndex(Nombre), 0);

        // Drags of another grid are not taken.
        DataGrid other;
        // The same kind of drop that grouped a column above. Only the grid named in the drag data
        // differs, so the groups must stay as they are.
        dropColumn(box, QPoint(2, 5), other, Codigo, ColumnDragOrigin::Header);
        QCOMPARE(grid_->groupColumns(), QList<int>({Importe}));
    }

    void styleSheetPaintsTheRows() {
        const QColor even(200, 30, 30);
        const QColor odd(30, 30, 200);
        // The test owns the sheet; the grid only refers to it, as the end of the test shows by
        // destroying it.
        auto sheet = std::make_unique<GridStyleSheet>(QStringLiteral("Prueba"));
        GridStyle style;
        style.color = even;
        sheet->setStyle(GridStyleElement::ContentEven, style);
        style.color = odd;
        sheet->setStyle(GridStyleElement::ContentOdd, style);
        grid_->setGridStyleSheet(sheet.get());
        QCOMPARE(grid_->gridStyleSheet(), sheet.get());

        GridTableView* view = grid_->view();
        // Focused and selected rows have looks of their own, which would hide the colours of even
        // and odd rows.
        view->clearFocus();
        view->clearSelection();
        const auto pixel = [view](int row) {
            const QRect cell = view->visualRect(view->model()->index(row, Nombre));
            // Three pixels from the right edge and half way down, clear of the short names, so
            // that the background is what is read. Each call paints the view anew.
            return QColor(
                view->viewport()->grab().toImage().pixel(cell.right() - 3, cell.center().y()));
        };
        // Rows count from 0: the third row is even and the fourth odd.
        QCOMPARE(pixel(2), even);
        QCOMPARE(pixel(3), odd);
        shoot(*grid_, QStringLiteral("styled"));

        // Edits of the sheet repaint at once.
        style.color = QColor(20, 160, 20);
        // Nothing is said to the grid: the change of the sheet alone must reach it.
        sheet->setStyle(GridStyleElement::ContentEven, style);
        QCOMPARE(pixel(2), QColor(20, 160, 20));

        // A destroyed sheet leaves the grid with its own look.
        sheet.reset();
        QCOMPARE(grid_->gridStyleSheet(), nullptr);
        // The look for even rows, which row 2 is, comes from the grid itself once no sheet is set.
        QCOMPARE(pixel(2), grid_->look()->content(true).background.color());
    }

    // A value wider than its cell is shown cut, ending in "…"; one that fits is shown whole, also
    // when it only just fits. Each is compared with the cell painted with the text expected.
    void valuesFitTheirCells_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("spare");  // pixels the column has beyond the value's width
        QTest::addColumn<bool>("whole");
        const QString name = QStringLiteral("MARÍA DE LOS ÁNGELES FERNÁNDEZ DE CÓRDOBA");
        // Pairs such as "AV" are drawn closer together than their letters measured one by one, so
        // a width added up by letter would be wrong.
        const QString kerned = QStringLiteral("AVATAR WAVE TYPO Yo");
        // The text needs its own width plus 11 pixels of margin: 8 spare ones are too few, and 12
        // leave one over.
        QTest::newRow("a little too wide") << name << 8 << false;
        QTest::newRow("fits just") << name << 12 << true;
        QTest::newRow("fits by far") << name << 200 << true;
        QTest::newRow("kerned, too wide") << kerned << 6 << false;
        QTest::newRow("kerned, fits just") << kerned << 12 << true;
    }
    void valuesFitTheirCells() {
        QFETCH(QString, value);
        QFETCH(int, spare);
        QFETCH(bool, whole);
        GridTableView* view = grid_->view();
        view->clearFocus();
        view->clearSelection();
        // Data cells keep 11 pixels of margin beside their text.
        const QFont font = grid_->look()->content(false).font;
        const int width = QFontMetrics(font).horizontalAdvance(value);
        grid_->setColumnWidth(Nombre, width + spare);
        // Puts a text in the model and returns the cell as painted with it. It changes the model
        // each time, so the picture of the full value is kept before the shorter ones are tried.
        const auto cellWith = [&](const QString& text) {
            model_->item(1, Nombre)->setText(text);
            const QRect cell = view->visualRect(view->model()->index(1, Nombre));
            return view->viewport()->grab().toImage().copy(cell);
        };
        const QImage shown = cellWith(value);
        bool cut = false;
        // Tries each shortened form, from one letter less down to the "…" alone, until a picture
        // is identical. If none is, the value was not cut, which is what "whole" expects.
        for (qsizetype kept = value.size() - 1; kept >= 0 && !cut; --kept) {
            cut = shown == cellWith(value.left(kept) + u'…');
        }
        QCOMPARE(cut, !whole);
    }

    // A large table's view is given its first rows until it has been painted; whatever needs
    // a row beyond them, or all of them, gets every row first.
    void rowsHeldUntilFirstPaint_data() {
        QTest::addColumn<QString>("action");
        // The last of 1000 records is source row 999.
        QTest::addColumn<int>("expectedCurrent");  // source row; -1: not checked
        QTest::newRow("painted") << "paint" << -1;
        QTest::newRow("last record button") << "last" << 999;
        QTest::newRow("record set from outside") << "focus" << 900;
        QTest::newRow("Ctrl+End") << "ctrlEnd" << 999;
        QTest::newRow("select all") << "selectAll" << -1;
        QTest::newRow("sorted") << "sort" << -1;
        QTest::newRow("typed search") << "search" << -1;
        QTest::newRow("scrolled to the end") << "scroll" << -1;
        QTest::newRow("asked for more, as Qt does") << "fetchMore" << -1;
    }
    void rowsHeldUntilFirstPaint() {
        QFETCH(QString, action);
        QFETCH(int, expectedCurrent);
        // The grid from init() goes before its model is replaced. The new grid is not shown, so
        // nothing paints it and its rows stay held back.
        grid_.reset();
        model_ = makeModel(1000);
        // Placed far beyond the first 256 rows and last in the alphabet, so sorting and searching
        // can reach it only with all the rows there.
        model_->item(997, Nombre)->setText(QStringLiteral("Zacarías"));
        grid_ = std::make_unique<DataGrid>();
        grid_->resize(760, 420);
        grid_->setSourceModel(model_.get(), Codigo);
        GridModel* rows = grid_->gridModel();
        QCOMPARE(rows->rowCount(), 256);
        // The model knows all its records although it hands out 256: this count is not cut down.
        QCOMPARE(rows->filteredRowCount(), 1000);
        QCOMPARE(grid_->view()->verticalHeader()->count(), 256);

        if (action == QLatin1String("paint")) {
            grid_->show();
            QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        } else if (action == QLatin1String("last")) {
            grid_->navigate(NavigatorButton::Last);
        } else if (action == QLatin1String("focus")) {
            // Row 900 is among those held back, so setting it as current must release them first.
            grid_->setCurrentSourceRow(900);
        } else if (action == QLatin1String("ctrlEnd")) {
            QTest::keyClick(grid_->view(), Qt::Key_End, Qt::ControlModifier);
        } else if (action == QLatin1String("selectAll")) {
            grid_->view()->selectAll();
            // Selecting all means all 1000 records, not just the 256 the view had.
            QCOMPARE(grid_->selectedSourceRows().size(), 1000);
        } else if (action == QLatin1String("sort")) {
            grid_->sortByColumn(Nombre, Qt::DescendingOrder);
            // The name from row 997 now leads, so the held rows took part in the sorting.
            QCOMPARE(rows->index(0, Nombre).data().toString(), QStringLiteral("Zacarías"));
        } else if (action == QLatin1String("search")) {
            grid_->view()->setFocusedColumn(Nombre);
            typeText(grid_->view(), QStringLiteral("Zac"));
            // Found in a row that the view did not have when the typing began.
            QCOMPARE(grid_->currentSourceRow(), 997);
        } else if (action == QLatin1String("fetchMore")) {
            // The tester asks for more rows and checks the insertion that follows.
            QAbstractItemModelTester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        } else if (action == QLatin1String("scroll")) {
            grid_->show();
            QScrollBar* bar = grid_->view()->verticalScrollBar();
            // The end of the bar may be that of the first 256 rows; what counts is that the rest
            // arrives.
            bar->setValue(bar->maximum());
        }
        // Waits, because in some cases the rows are released by a paint event that comes after the
        // action.
        QTRY_COMPARE(rows->rowCount(), 1000);
        QCOMPARE(grid_->view()->verticalHeader()->count(), 1000);
        // A temporary object: it checks the model's consistency while it is constructed and is
        // gone at the end of the line.
        QAbstractItemModelTester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (expectedCurrent >= 0) {
            QCOMPARE(grid_->currentSourceRow(), expectedCurrent);
            // These cases do not sort or filter, so the row in the view equals the source row.
            QCOMPARE(grid_->view()->currentIndex().row(), expectedCurrent);
        }
    }

    // While rows are held, a change to one of them is announced to nobody (no view has it), a
    // change to a shown one is, and a record added to the source gives the views every row.
    void heldRowsFollowTheSource() {
        // Same start as in the test above, with a grid that is not shown, so 256 of the 1000 rows
        // are given out.
        grid_.reset();
        model_ = makeModel(1000);
        grid_ = std::make_unique<DataGrid>();
        grid_->setSourceModel(model_.get(), Codigo);
        GridModel* rows = grid_->gridModel();
        // Qt's model tester would ask for the held rows at once, so it comes at the end.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);

        // Row 950 is one of the held rows. The new text stays in the source and is read from there
        // later on.
        model_->item(950, Nombre)->setText(QStringLiteral("Cambiado"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rows->rowCount(), 256);
        model_->item(10, Nombre)->setText(QStringLiteral("Cambiado"));
        QCOMPARE(changed.count(), 1);
        // The first argument of the signal is the top left index of what changed.
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 10);

        // A row with two items for four columns: the year and the amount stay empty. The model
        // takes ownership of both items.
        model_->appendRow({new QStandardItem(QStringLiteral("2000")),
                           new QStandardItem(QStringLiteral("Nuevo"))});
        QCOMPARE(rows->rowCount(), 1001);
        // The change nobody was told about shows up once its row has been handed out.
        QCOMPARE(rows->index(950, Nombre).data().toString(), QStringLiteral("Cambiado"));
        QCOMPARE(rows->index(1000, Nombre).data().toString(), QStringLiteral("Nuevo"));
        QAbstractItemModelTester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void horizontalScrollReachesTheLastColumn_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("grouped");
        // With and without a vertical scroll bar, which takes width from the rows, and with
        // groups, which take a column away.
        QTest::newRow("few rows") << 8 << false;
        QTest::newRow("rows to scroll") << 200 << false;
        QTest::newRow("grouped") << 200 << true;
    }
    void horizontalScrollReachesTheLastColumn() {
        QFETCH(int, rows);
        QFETCH(bool, grouped);
        model_ = makeModel(rows);
        grid_->setSourceModel(model_.get(), Codigo);
        for (int column = 0; column < grid_->columnCount(); ++column) {
            // Four columns of 260 make 1040 pixels, and three, once the year is grouped, still
            // make 780. Both are more than the 600 of the window, so there is always something to
            // scroll.
            grid_->setColumnWidth(column, 260);
        }
        if (grouped) {
            grid_->groupByColumn(Ano);
        }
        grid_->resize(600, 300);
        QApplication::processEvents();
        // Found by its object name; visible means that the grid saw the need for it.
        auto* bar = grid_->findChild<QScrollBar*>(QStringLiteral("horizontalScrollBar"));
        QVERIFY(bar->isVisible());
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        GridHeader* header = grid_->view()->gridHeader();
        // The last place on screen is turned into a column number, since the position and size
        // below are asked for by number.
        const int last = header->logicalIndex(header->count() - 1);
        const int right = header->sectionViewportPosition(last) + header->sectionSize(last);
        // The last column ends exactly at the right edge of the rows.
        QCOMPARE(right, grid_->view()->viewport()->width());
        shoot(*grid_, QStringLiteral("scrolled-right"));
    }

    void firstColumnStaysInSight() {
        for (int column = 0; column < grid_->columnCount(); ++column) {
            grid_->setColumnWidth(column, 260);
        }
        grid_->resize(600, 300);
        QApplication::processEvents();
        QScrollBar* bar = grid_->view()->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);

        // Opening the header menu on the last column shown, and closing it.
        GridHeader* header = grid_->view()->gridHeader();
        // Queued before the right click, which may not return until the menu is closed. After 50
        // ms the menu is up and gets closed from within.
        QTimer::singleShot(50, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, sectionCenter(header, Nombre));
        QApplication::processEvents();
        // The click on the header must not scroll the column into full view.
        QCOMPARE(bar->value(), 0);

        grid_->setFocusedColumn(Nombre);
        grid_->groupByColumn(Ano);
        QApplication::processEvents();
        // Grouping takes out a column and rebuilds the rows with the focus on the name. None of
        // this may shift the view sideways either.
        QCOMPARE(bar->value(), 0);
        const int first = grid_->view()->firstVisibleColumn();
        // A negative position would mean that the first column is partly scrolled out on the left.
        QVERIFY(header->sectionViewportPosition(first) >= 0);
    }

    // How fast it goes is the benchmark's business (bench/grid_bench.sh); here, that a large
    // model comes out arranged.
    void largeModelIsArranged() {
        // The eight records repeat 2500 times, and six of each eight have an amount: 6 * 2500 =
        // 15000 rows pass the filter for values that are not blank.
        auto big = makeModel(20000);
        grid_->setSourceModel(big.get(), Codigo);
        grid_->sortByColumn(Nombre, Qt::AscendingOrder);
        grid_->groupByColumn(Ano);
        grid_->setColumnFilter({Importe, false, {{FilterOperator::NonBlank, {}, {}}}});
        QCOMPARE(grid_->gridModel()->filteredRowCount(), 15000);
        // The large model is local to this test, so the grid goes back to model_ before it is
        // destroyed.
        grid_->setSourceModel(model_.get(), Codigo);
    }

private:
    // Declared before the grid so that it outlives it: members are destroyed in reverse order, as
    // cleanup() does by hand.
    std::unique_ptr<QStandardItemModel> model_;
    std::unique_ptr<DataGrid> grid_;
};

// Needs a QApplication, which this macro creates, because the tests use widgets.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
