// SPDX-License-Identifier: GPL-3.0-or-later
// The grid model's arrangement of rows: sorting, grouping (with the groups' expansion and
// footers) and filtering, each handed to the RowLayout and laid out anew.
#include "widgets/grid/gridmodel.h"

#include <algorithm>

namespace tarsell {

// Turns requests to sort, group and filter into a checked arrangement and has it laid out. Each
// setter drops invalid columns or leaves early when nothing changes, so views aren't reset for
// nothing, then stores the result and calls relayout() with the signals to send. A column is
// either sorted or grouped: grouping takes it out of the sort keys and keeps its direction in
// groupOrders. Expansion and group footers skip relayout() and tell the views directly, so a Batch
// doesn't delay them.
void GridModel::setSortKeys(const QList<GridSortKey>& keys) {
    QList<GridSortKey> valid;
    for (const GridSortKey& key : keys) {
        // The first key of a column wins, so column 2 ascending followed by column 2 descending
        // stays ascending.
        const bool seen = std::any_of(valid.begin(), valid.end(),
                                      [&](const GridSortKey& k) { return k.column == key.column; });
        if (validColumn(key.column) && !seen && !groupColumns().contains(key.column)) {
            valid.append(key);
        }
    }
    if (valid == sortKeys()) {
        return;
    }
    arrangement().sortKeys = valid;
    relayout(PendingSorting);
}

void GridModel::sortByColumn(int column, Qt::SortOrder order, bool keepOthers) {
    if (!validColumn(column)) {
        return;
    }
    // A grouped column can't be a sort key, as setSortKeys() would drop it, so its group order is
    // changed instead, whatever keepOthers says.
    if (groupColumns().contains(column)) {
        setGroupOrder(column, order);
        return;
    }
    QList<GridSortKey> keys;
    if (keepOthers) {
        keys = sortKeys();
        const auto found = std::find_if(keys.begin(), keys.end(), [column](const GridSortKey& k) {
            return k.column == column;
        });
        if (found != keys.end()) {
            // A column already sorted keeps its place and only changes direction: keys 1, 4 with 1
            // reversed stay 1, 4, while a new column 6 gives 1, 4, 6.
            found->order = order;
        } else {
            keys.append({column, order});
        }
    } else {
        keys.append({column, order});
    }
    setSortKeys(keys);
}

void GridModel::removeSort(int column) {
    QList<GridSortKey> keys = sortKeys();
    keys.removeIf([column](const GridSortKey& k) { return k.column == column; });
    setSortKeys(keys);
}

void GridModel::clearSorting() {
    setSortKeys({});
}

// Grouped columns are sorted too, ascending unless groupOrders says otherwise. For them this gives
// an order although sortIndex() gives -1.
std::optional<Qt::SortOrder> GridModel::sortOrder(int column) const {
    if (groupColumns().contains(column)) {
        return arrangement().groupOrders.value(column, Qt::AscendingOrder);
    }
    for (const GridSortKey& key : sortKeys()) {
        if (key.column == column) {
            return key.order;
        }
    }
    return std::nullopt;
}

int GridModel::sortIndex(int column) const {
    const QList<GridSortKey>& keys = sortKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].column == column) {
            return i;
        }
    }
    return -1;
}

void GridModel::setGroupColumns(const QList<int>& columns) {
    QList<int> valid;
    for (int column : columns) {
        if (validColumn(column) && !valid.contains(column)) {
            valid.append(column);
        }
    }
    RowArrangement& a = arrangement();
    if (valid == a.groupColumns) {
        return;
    }
    // Both loops compare the new columns with the old ones, so a.groupColumns is replaced only
    // after them. With keys 3 descending and 1 ascending, grouping by 3 stores descending as its
    // group order and leaves 1 as the only key.
    for (int column : valid) {
        if (!a.groupColumns.contains(column)) {
            // A sorted column keeps its direction as the group's order.
            const auto found =
                std::find_if(a.sortKeys.begin(), a.sortKeys.end(),
                             [column](const GridSortKey& k) { return k.column == column; });
            if (found != a.sortKeys.end()) {
                a.groupOrders.insert(column, found->order);
                a.sortKeys.erase(found);
            }
        }
    }
    for (int column : a.groupColumns) {
        if (!valid.contains(column)) {
            // The direction is forgotten, not returned to the sort keys: a column ungrouped and
            // grouped again starts ascending, unless it was sorted in between.
            a.groupOrders.remove(column);
        }
    }
    a.groupColumns = valid;
    layout_.clearExpansion();
    // Sorting is announced as well, because columns may have left the sort keys above.
    relayout(PendingGrouping | PendingSorting);
}

void GridModel::groupByColumn(int column, int position) {
    QList<int> columns = groupColumns();
    // The position counts among the columns left after the removal: moving 4 to position 2 in 4,
    // 7, 9 first leaves 7, 9 and then gives 7, 9, 4. A position out of range means the end.
    columns.removeAll(column);
    if (position < 0 || position > columns.size()) {
        position = static_cast<int>(columns.size());
    }
    columns.insert(position, column);
    setGroupColumns(columns);
}

void GridModel::ungroupColumn(int column) {
    QList<int> columns = groupColumns();
    columns.removeAll(column);
    setGroupColumns(columns);
}

void GridModel::setGroupOrder(int column, Qt::SortOrder order) {
    RowArrangement& a = arrangement();
    if (!a.groupColumns.contains(column) ||
        a.groupOrders.value(column, Qt::AscendingOrder) == order) {
        return;
    }
    // Expansion is not cleared here, unlike in setGroupColumns(), since the groups stay the same
    // and only their order changes.
    a.groupOrders.insert(column, order);
    relayout(PendingSorting);
}

bool GridModel::isExpanded(int row) const {
    const int group = layout_.groupOfRow(row);
    return group >= 0 && layout_.groups()[static_cast<std::size_t>(group)].expanded;
}

void GridModel::setExpanded(int row, bool expanded) {
    if (layout_.rowKind(row) != GridRowKind::Group || isExpanded(row) == expanded) {
        return;
    }
    // Only the rows right below the group row come or go, so the view keeps its selection.
    const int count = layout_.rowsBelowWhenExpanded(row);
    // Qt needs the range before the rows change, so the count is taken ahead of the layout's
    // change; 3 rows below row 4 are announced as 5 to 7. A count of 0 would make an empty range,
    // which Qt doesn't accept.
    if (count > 0) {
        if (expanded) {
            beginInsertRows(QModelIndex(), row + 1, row + count);
        } else {
            beginRemoveRows(QModelIndex(), row + 1, row + count);
        }
    }
    layout_.setExpanded(row, expanded);
    if (count > 0) {
        if (expanded) {
            endInsertRows();
        } else {
            endRemoveRows();
        }
    }
    // The group row itself stays but its GroupExpandedRole has changed, so it is repainted across
    // all columns.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::expandAll() {
    setAllGroupsOpen(true);
}

void GridModel::collapseAll() {
    setAllGroupsOpen(false);
}

void GridModel::setAllGroupsOpen(bool open) {
    if (layout_.groups().empty()) {
        return;
    }
    // Rows come or go in many places at once, so one reset replaces an insertion or removal for
    // each group.
    beginResetModel();
    open ? layout_.expandAll() : layout_.collapseAll();
    endResetModel();
}

void GridModel::setGroupFootersVisible(bool visible) {
    if (groupFootersVisible() == visible) {
        return;
    }
    arrangement().groupFooters = visible;
    // The setting is stored even without groups, for a later grouping to use; there are just no
    // rows to lay again yet.
    if (!layout_.groups().empty()) {
        beginResetModel();
        layout_.relayRows();
        endResetModel();
    }
    Q_EMIT groupFootersVisibleChanged(visible);
}

void GridModel::setFilter(const GridFilter& filter) {
    GridFilter valid;
    for (const ColumnFilter& f : filter.columns) {
        if (validColumn(f.column)) {
            valid.setColumnFilter(f);
        }
    }
    if (valid == this->filter()) {
        return;
    }
    arrangement().filter = valid;
    relayout(PendingFilter);
}

void GridModel::setColumnFilter(const ColumnFilter& filter) {
    // Works on a copy, because setFilter() compares with the current filter and would see no
    // change if that had been edited in place.
    GridFilter changed = this->filter();
    changed.setColumnFilter(filter);
    setFilter(changed);
}

// The conditions stay stored while the filter is off, so switching it on again brings them back.
void GridModel::setFilterActive(bool active) {
    if (isFilterActive() == active) {
        return;
    }
    arrangement().filterActive = active;
    relayout(PendingFilter);
}

std::vector<GridModel::DistinctValue> GridModel::distinctValues(int column) const {
    return layout_.distinctValues(column);
}

QVariant GridModel::typedValue(int column, const QString& text) const {
    if (!source_ || !validColumn(column)) {
        return {};
    }
    return keys(column).typedValue(text);
}

ColumnKeyType GridModel::columnType(int column) const {
    if (!source_ || !validColumn(column)) {
        // Without a source or a valid column there are no keys to ask, so text is the neutral
        // answer.
        return ColumnKeyType::Text;
    }
    return keys(column).type();
}

}  // namespace tarsell
