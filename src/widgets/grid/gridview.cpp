// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridview.h"

#include "widgets/grid/datagrid.h"
#include "widgets/grid/filterbar.h"

#include <QSettings>
#include <algorithm>
#include <climits>

namespace tarsell {

// Turns the present setup of a grid into a plain state value, and sets a grid up again from such a
// value. Columns travel by name and not by index, so a view still fits after the grid's columns
// have been reordered or changed. Applying runs in a fixed order: names are resolved, the model
// gets grouping, sorting, summaries and filter in one batch, and then the columns are placed,
// sized and shown. The two free functions at the end connect this state to QSettings, and
// restoring turns any exception into a false result.
GridViewState GridViewBinding::capture(const DataGrid& grid) {
    const GridModel* model = grid.gridModel();
    GridViewState state;
    state.footerVisible = grid.isFooterVisible();
    state.groupByBoxVisible = grid.isGroupByBoxVisible();
    state.groupFootersVisible = grid.groupFootersVisible();
    state.newItemRowVisible = grid.isNewItemRowVisible();
    // The filter refers to columns by index, so the lambda supplies their names for the stored
    // text. No filter is stored as an empty string, which apply reads back as no filter.
    state.filter =
        model->filter().isEmpty()
            ? QString()
            : SerializeFilter(model->filter(), [&grid](int c) { return grid.columnName(c); });
    state.filterActive = model->isFilterActive();
    state.recentFilters = grid.recentFilters();
    const QList<int> groups = grid.groupColumns();
    for (int column = 0; column < grid.columnCount(); ++column) {
        GridColumnViewState c;
        c.name = grid.columnName(column);
        c.position = grid.visualIndex(column);
        c.width = grid.columnWidth(column);
        c.visible = grid.isColumnVisible(column);
        c.alignment = model->columnAlignment(column);
        c.sortOrder = model->sortOrder(column);
        c.sortIndex = model->sortIndex(column);
        // The place in the grouping order, or -1 when the column is not grouped. With groups {4,
        // 1}, column 4 gets 0, column 1 gets 1 and column 2 gets -1.
        c.groupIndex = static_cast<int>(groups.indexOf(column));
        // Grouping hides a column, so its present visibility says nothing about what the user had
        // before. The remembered value is used instead, or true if none was recorded.
        c.visibleBeforeGrouping =
            c.groupIndex >= 0 ? grid.visibleBeforeGrouping_.value(column, true) : c.visible;
        c.footerSummary = model->footerSummary(column);
        c.groupSummary = model->groupSummary(column);
        state.columns.push_back(std::move(c));
    }
    return state;
}

void GridViewBinding::apply(DataGrid& grid, const GridViewState& state) {
    GridModel* model = grid.gridModel();
    grid.setFooterVisible(state.footerVisible);
    grid.setGroupByBoxVisible(state.groupByBoxVisible);
    grid.setNewItemRowVisible(state.newItemRowVisible);

    // The columns the view records and this grid has; the rest stay out of sight.
    std::vector<std::pair<int, const GridColumnViewState*>> known;
    QList<int> seen;
    for (const GridColumnViewState& c : state.columns) {
        const int column = grid.columnByName(c.name);
        // When a view names the same column twice, the first entry wins. The list also serves
        // below to find the columns the view does not mention.
        if (column >= 0 && !seen.contains(column)) {
            seen << column;
            // Points into state.columns, so the state must stay alive and unchanged until this
            // method ends.
            known.emplace_back(column, &c);
        }
    }

    {
        // The braces end the batch once the model is set up, before the columns are placed.
        GridModel::Batch batch(*model);
        model->setGroupFootersVisible(state.groupFootersVisible);
        std::vector<std::pair<int, const GridColumnViewState*>> grouped;
        for (const auto& entry : known) {
            if (entry.second->groupIndex >= 0) {
                grouped.push_back(entry);
            }
        }
        // Only the order of the group indexes counts, so gaps left by missing columns close up:
        // indexes 0 and 5 become levels 0 and 1. Equal indexes keep the order of the view.
        std::stable_sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) {
            return a.second->groupIndex < b.second->groupIndex;
        });
        QList<int> groups;
        for (const auto& [column, c] : grouped) {
            groups << column;
        }
        model->setGroupColumns(groups);
        for (const auto& [column, c] : grouped) {
            model->setGroupOrder(column, c->sortOrder.value_or(Qt::AscendingOrder));
        }

        std::vector<std::pair<int, const GridColumnViewState*>> sorted;
        for (const auto& entry : known) {
            // Grouped columns already got their direction through setGroupOrder, so they stay out
            // of the sort keys. A direction without a sort index is dropped as well, since its
            // rank is unknown.
            if (entry.second->sortOrder && entry.second->groupIndex < 0 &&
                entry.second->sortIndex >= 0) {
                sorted.push_back(entry);
            }
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.second->sortIndex < b.second->sortIndex;
        });
        QList<GridSortKey> keys;
        for (const auto& [column, c] : sorted) {
            keys.append({column, *c->sortOrder});
        }
        model->setSortKeys(keys);

        // Clears every column first, so that columns the view does not know lose their earlier
        // summaries and alignment.
        for (int column = 0; column < grid.columnCount(); ++column) {
            model->setFooterSummary(column, SummaryKind::None);
            model->setGroupSummary(column, SummaryKind::None);
            model->setColumnAlignment(column, std::nullopt);
        }
        for (const auto& [column, c] : known) {
            model->setFooterSummary(column, c->footerSummary);
            model->setGroupSummary(column, c->groupSummary);
            model->setColumnAlignment(column, c->alignment);
        }

        // Stays empty when the view has no filter or its text cannot be parsed; either way the
        // grid's previous filter is replaced.
        GridFilter filter;
        if (!state.filter.isEmpty()) {
            if (const auto parsed = ParseFilter(state.filter, [&grid](const QString& name) {
                    return grid.columnByName(name);
                })) {
                filter = *parsed;
            }
        }
        model->setFilter(filter);
        model->setFilterActive(state.filterActive);
    }

    // Order, widths and visibility after grouping, which hides grouped columns.
    std::vector<std::pair<int, const GridColumnViewState*>> placed = known;
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        // A missing position counts as the largest, so positions 2, -1, 0 are placed in the order
        // 0, 2, -1.
        const int pa = a.second->position < 0 ? INT_MAX : a.second->position;
        const int pb = b.second->position < 0 ? INT_MAX : b.second->position;
        return pa < pb;
    });
    int next = 0;
    for (const auto& [column, c] : placed) {
        // Filling the places from the left keeps the columns already placed where they are and
        // closes gaps: positions 0, 3, 7 become 0, 1, 2.
        grid.moveColumn(column, next++);
    }
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (!seen.contains(column)) {
            grid.setColumnVisible(column, false);
        }
    }
    for (const auto& [column, c] : known) {
        // A width of 0 or -1 leaves the column as wide as it is.
        if (c->width > 0) {
            grid.setColumnWidth(column, c->width);
        }
        // The grid is asked again, so a column counts as grouped only if the grouping really
        // contains it; otherwise the view's own visible flag applies.
        if (c->groupIndex >= 0 && grid.groupColumns().contains(column)) {
            grid.visibleBeforeGrouping_.insert(column, c->visibleBeforeGrouping);
            grid.setColumnVisible(column, false);
        } else {
            grid.setColumnVisible(column, c->visible);
        }
    }
    grid.setRecentFilters(state.recentFilters);
    grid.filterBar()->setFilter(grid.filterText(), model->isFilterActive());
    // Sent last, so listeners find the columns, filter and recent filters already in place.
    Q_EMIT grid.columnsChanged();
}

void SaveGridView(const DataGrid& grid, QSettings& settings, const QString& viewName) {
    WriteGridViewState(grid.viewState(), settings, viewName);
}

bool RestoreGridView(DataGrid& grid, QSettings& settings, const QString& viewName) {
    try {
        // Reading happens before the grid is touched, so a view that is not stored leaves the grid
        // as it was.
        const auto state = ReadGridViewState(settings, viewName);
        if (!state) {
            return false;
        }
        grid.applyViewState(*state);
        return true;
    } catch (...) {
        // A view that cannot be restored leaves the grid as far as it got.
        return false;
    }
}

}  // namespace tarsell
