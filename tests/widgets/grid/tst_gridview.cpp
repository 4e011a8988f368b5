// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridview.h"

#include <QFile>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarsell;

namespace {

// The values are used as column indexes, so their order must match the header labels and the order
// in which makeModel() fills a row.
enum Column { Codigo, Nombre, Ano, Importe, Nota };

// Builds six rows, i from 0 to 5: codes 1 to 6, the years 2022, 2023, 2024 twice over, amounts
// from 10.5 to 63, and the note "sí" where i is odd. The filter checks depend on this mix: 2023
// falls on Álvaro (i = 1) and Nuria (i = 4), and of these two only Álvaro has a note.
std::unique_ptr<QStandardItemModel> makeModel() {
    auto model = std::make_unique<QStandardItemModel>(0, 5);
    model->setHorizontalHeaderLabels({"Codigo", "Nombre", "Ano", "Importe", "Nota"});
    const char* names[] = {"Marta", "Álvaro", "Beatriz", "Íñigo", "Nuria", "Alba"};
    for (int i = 0; i < 6; ++i) {
        QList<QStandardItem*> row;
        auto* code = new QStandardItem;
        // Stored as a number rather than as text, like the year and the amount below. The filter
        // on Ano is given the number 2023.0.
        code->setData(i + 1, Qt::EditRole);
        auto* year = new QStandardItem;
        year->setData(2022 + i % 3, Qt::EditRole);
        auto* amount = new QStandardItem;
        amount->setData(10.5 * (i + 1), Qt::EditRole);
        row << code << new QStandardItem(QString::fromUtf8(names[i])) << year << amount
            << new QStandardItem(i % 2 ? QStringLiteral("sí") : QString());
        model->appendRow(row);
    }
    return model;
}

}  // namespace

// Checks that a grid's view state survives a trip through an INI file, and that missing or damaged
// settings do as little harm as possible. The usual path is grid, SaveGridView(), file,
// RestoreGridView(), second grid, with viewState() as the snapshot to compare. The tests share one
// file path and one model, which init() renews, so none depends on what another left behind.
class TestGridView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function. Removing the file matters because dir_ lives
    // as long as the test object: a view saved by one test would otherwise be found by the next,
    // and noStoredViewChangesNothing() needs the file to be absent.
    void init() {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("brwprueba_vistas.ini"));
        QFile::remove(file_);
        model_ = makeModel();
    }

    void roundTripKeepsEveryItem() {
        DataGrid grid;
        grid.setSourceModel(model_.get());
        // Every item a view keeps, away from its default.
        grid.setFooterVisible(false);
        grid.setGroupByBoxVisible(false);
        grid.setGroupFootersVisible(true);
        grid.setNewItemRowVisible(true);
        grid.setColumnFilter({Nota, false, {{FilterOperator::NonBlank, {}, {}}}});
        grid.setColumnFilter(
            {Ano, false, {{FilterOperator::Equal, 2023.0, QStringLiteral("2023")}}});
        // The conditions stay set while filtering is switched off, so the saved view has to carry
        // the filter and its switch as two separate items.
        grid.setFilterActive(false);
        grid.setFooterSummary(Importe, SummaryKind::Sum);
        grid.setFooterSummary(Nombre, SummaryKind::Count);
        grid.setGroupSummary(Importe, SummaryKind::Average);
        grid.moveColumn(Importe, 0);
        grid.setColumnWidth(Nombre, 173);
        grid.setColumnVisible(Codigo, false);
        grid.setColumnAlignment(Nombre, Qt::AlignHCenter);
        grid.sortByColumn(Importe, Qt::DescendingOrder);
        grid.sortByColumn(Nombre, Qt::AscendingOrder, true);
        grid.setColumnVisible(Nota, false);
        grid.groupByColumn(Nota);  // hidden before grouping: stays so after
        // Ano is still visible when it is grouped, unlike Nota. The two grouped columns therefore
        // differ in visibleBeforeGrouping, and the checks after ungrouping can tell a restored
        // value from a constant one.
        grid.groupByColumn(Ano);
        grid.gridModel()->setGroupOrder(Ano, Qt::DescendingOrder);
        const GridViewState saved = grid.viewState();
        // The two setColumnFilter() calls leave two entries in the recent list; switching the
        // filter off adds none.
        QCOMPARE(saved.recentFilters.size(), 2);

        {
            // The block ends the life of this QSettings, whose destructor writes pending changes
            // to the file before the next object opens it.
            QSettings settings(file_, QSettings::IniFormat);
            SaveGridView(grid, settings);
        }
        QSettings check(file_, QSettings::IniFormat);
        // No group name is passed when saving, so the view lands in "Grid1", the same group that
        // damagedViewRestoresWhatItCan() writes by hand.
        QVERIFY(check.childGroups().contains(QStringLiteral("Grid1")));

        DataGrid restored;
        restored.setSourceModel(model_.get());
        QSettings settings(file_, QSettings::IniFormat);
        QVERIFY(RestoreGridView(restored, settings));
        const GridViewState state = restored.viewState();
        QCOMPARE(state.footerVisible, saved.footerVisible);
        QCOMPARE(state.groupByBoxVisible, saved.groupByBoxVisible);
        QCOMPARE(state.groupFootersVisible, saved.groupFootersVisible);
        QCOMPARE(state.newItemRowVisible, saved.newItemRowVisible);
        QCOMPARE(state.filter, saved.filter);
        QCOMPARE(state.filterActive, saved.filterActive);
        QCOMPARE(state.recentFilters, saved.recentFilters);
        QCOMPARE(state.columns.size(), saved.columns.size());
        // Comparing member by member makes a failure name the value that differs, which the single
        // comparison of whole states after the loop cannot do. The size check above keeps the
        // index within both lists.
        for (std::size_t i = 0; i < saved.columns.size(); ++i) {
            QCOMPARE(state.columns[i].name, saved.columns[i].name);
            QCOMPARE(state.columns[i].position, saved.columns[i].position);
            QCOMPARE(state.columns[i].width, saved.columns[i].width);
            QCOMPARE(state.columns[i].visible, saved.columns[i].visible);
            QCOMPARE(state.columns[i].alignment, saved.columns[i].alignment);
            QCOMPARE(state.columns[i].sortOrder, saved.columns[i].sortOrder);
            QCOMPARE(state.columns[i].sortIndex, saved.columns[i].sortIndex);
            QCOMPARE(state.columns[i].groupIndex, saved.columns[i].groupIndex);
            QCOMPARE(state.columns[i].visibleBeforeGrouping,
                     saved.columns[i].visibleBeforeGrouping);
            QCOMPARE(state.columns[i].footerSummary, saved.columns[i].footerSummary);
            QCOMPARE(state.columns[i].groupSummary, saved.columns[i].groupSummary);
        }
        QVERIFY(state == saved);

        // Ungrouping gives each column back the visibility it had before.
        restored.ungroupColumn(Nota);
        restored.ungroupColumn(Ano);
        QVERIFY(!restored.isColumnVisible(Nota));
        QVERIFY(restored.isColumnVisible(Ano));
        QVERIFY(restored.isFilterActive() == false);
        // The filter came back switched off, so the row count means something only after switching
        // it on. It proves that the restored conditions really filter, not just that they compare
        // equal.
        restored.setFilterActive(true);
        QCOMPARE(restored.gridModel()->filteredRowCount(), 1);  // 2023 with a note: Álvaro
    }

    // Saves twice to the same group, first with a sort and then without. A save that only wrote
    // the present items would leave the first sort order in the file, and reading would bring it
    // back.
    void savingReplacesTheStoredView() {
        DataGrid grid;
        grid.setSourceModel(model_.get());
        QSettings settings(file_, QSettings::IniFormat);
        grid.sortByColumn(Nombre, Qt::AscendingOrder);
        SaveGridView(grid, settings);
        grid.clearSorting();
        SaveGridView(grid, settings);
        const auto state = ReadGridViewState(settings);
        QVERIFY(state);
        QVERIFY(std::none_of(state->columns.begin(), state->columns.end(),
                             [](const GridColumnViewState& c) { return c.sortOrder.has_value(); }));
    }

    void noStoredViewChangesNothing() {
        DataGrid grid;
        grid.setSourceModel(model_.get());
        // Moves the grid away from its defaults, so a failed restore that reset the grid would
        // show up as a difference.
        grid.sortByColumn(Nombre, Qt::AscendingOrder);
        const GridViewState before = grid.viewState();
        QSettings settings(file_, QSettings::IniFormat);
        QVERIFY(!RestoreGridView(grid, settings));
        QVERIFY(grid.viewState() == before);
    }

    // Mixes readable and unreadable items to show that each is judged by itself: a bad value costs
    // that one item, not its column or the whole view.
    void damagedViewRestoresWhatItCan() {
        {
            // Written as raw text because SaveGridView() would not produce such values. The keys
            // follow the QSettings array layout: a size entry, then elements counted from 1.
            // Column 2 names no column of the model and column 4 has no name at all.
            QFile file(file_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "[Grid1]\n"
                "Footer=maybe\n"
                "GroupByBox=false\n"
                "Filter={not json\n"
                "FilterActive=1\n"
                "RecentFilters\\size=2\n"
                "RecentFilters\\1\\Filter=garbage\n"
                "RecentFilters\\2\\Filter=\"[{\\\"column\\\":\\\"Ano\\\",\\\"any\\\":false,"
                "\\\"conditions\\\":[{\\\"op\\\":\\\"blank\\\",\\\"text\\\":\\\"\\\"}]}]\"\n"
                "Columns\\size=5\n"
                "Columns\\1\\Name=Importe\n"
                "Columns\\1\\Position=0\n"
                "Columns\\1\\Width=-40\n"
                "Columns\\1\\SortOrder=sideways\n"
                "Columns\\1\\FooterSummary=sum\n"
                "Columns\\2\\Name=Desconocida\n"
                "Columns\\2\\Position=1\n"
                "Columns\\3\\Name=Nombre\n"
                "Columns\\3\\Position=x\n"
                "Columns\\3\\Width=150\n"
                "Columns\\3\\SortOrder=descending\n"
                "Columns\\3\\SortIndex=0\n"
                "Columns\\3\\GroupIndex=nine\n"
                "Columns\\4\\Position=2\n"
                "Columns\\5\\Name=Ano\n"
                "Columns\\5\\Visible=false\n"
                "Columns\\5\\Alignment=diagonal\n"
                "Junk\n");
        }
        DataGrid grid;
        grid.setSourceModel(model_.get());
        // A width set beforehand shows that the stored -40 is refused and the grid's own value
        // kept.
        grid.setColumnWidth(Importe, 90);
        QSettings settings(file_, QSettings::IniFormat);
        QVERIFY(RestoreGridView(grid, settings));
        QVERIFY(grid.isFooterVisible());       // unreadable: kept
        QVERIFY(!grid.isGroupByBoxVisible());  // readable: restored
        QVERIFY(grid.filter().isEmpty());      // a filter that is no filter
        // Two filters are stored; the first is garbage and is dropped, the second is readable.
        QCOMPARE(grid.recentFilters().size(), 1);
        QCOMPARE(grid.visualIndex(Importe), 0);
        QCOMPARE(grid.columnWidth(Importe), 90);
        QCOMPARE(grid.footerSummary(Importe), SummaryKind::Sum);
        QCOMPARE(grid.columnWidth(Nombre), 150);
        // The sort order is applied although the same column's position "x" and group index "nine"
        // cannot be read.
        QCOMPARE(grid.gridModel()->sortOrder(Nombre), Qt::DescendingOrder);
        QVERIFY(grid.groupColumns().isEmpty());
        QVERIFY(!grid.isColumnVisible(Ano));
        QCOMPARE(grid.columnAlignment(Ano), std::nullopt);
        // Columns the view does not record leave the grid's sight.
        QVERIFY(!grid.isColumnVisible(Codigo));
        QVERIFY(!grid.isColumnVisible(Nota));
        // Nombre is recorded without a Visible entry, and that counts as visible; only columns
        // absent from the list are hidden.
        QVERIFY(grid.isColumnVisible(Nombre));
    }

    void fileThatIsNoIniFile() {
        {
            QFile file(file_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\x00\x01\xff[[[Grid1\n=\n\x7f", 14));
        }
        DataGrid grid;
        grid.setSourceModel(model_.get());
        const GridViewState before = grid.viewState();
        QSettings settings(file_, QSettings::IniFormat);
        // The result is left unchecked on purpose of scope: the test asks only that the call
        // returns and that the grid still has its five columns.
        RestoreGridView(grid, settings);
        QCOMPARE(grid.columnCount(), 5);
        QCOMPARE(grid.viewState().columns.size(), before.columns.size());
    }

private:
    QTemporaryDir dir_;
    QString file_;
    // Grids get only the raw pointer. They are local to the test functions, so they are gone
    // before init() replaces the model.
    std::unique_ptr<QStandardItemModel> model_;
};

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
