// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/columnkeys.h"
#include "tabular/filter.h"
#include "tabular/summary.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QAbstractItemModel;

namespace tarsell {

struct SortKey {
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey&) const = default;
};

enum class RowKind { Data, Group, GroupFooter };

// How rows are to be arranged: filtered, grouped (outermost first, each group column in its
// own order) and sorted. Columns are the source model's columns.
struct RowArrangement {
    QList<SortKey> sortKeys;  // never a grouped column
    QList<int> groupColumns;
    QHash<int, Qt::SortOrder> groupOrders;
    GridFilter filter;
    bool filterActive = true;
    bool groupFooters = false;  // a footer row closes every expanded group
};

// The rows of a table model as a grid, a report or an export arranges them: the rows that pass
// the filter, in order, and when grouped, the tree of groups and the flat list of rows on show
// (group rows, the data rows of expanded groups, group footers). Widget-free: the grid's Qt
// model, the reports and the exports share it.
//
// Everything is computed from per-column keys read once from the source, and only for the
// columns the arrangement or a summary uses: sorting is a stable counting sort per key on
// dense ranks, grouping walks the sorted rows, filtering tests each row once per filtered
// column. No copy of the source's data is made.
class RowLayout {
public:
    struct Group {
        int level = 0;
        int parent = -1;
        int begin = 0;  // range in orderedRows()
        int end = 0;
        int subtreeEnd = 0;  // first group after this group's descendants
        bool expanded = false;
        QString path;
    };

    RowLayout();
    ~RowLayout();
    RowLayout(const RowLayout&) = delete;
    RowLayout& operator=(const RowLayout&) = delete;

    // The model is not owned and must outlive its use here; keys are dropped.
    void setSource(const QAbstractItemModel* model);
    const QAbstractItemModel* source() const { return source_; }
    int columnCount() const { return columns_; }
    bool validColumn(int column) const { return column >= 0 && column < columns_; }

    // The keys of a column, read from the source on first use.
    const ColumnKeys& keys(int column) const;
    // After the source changed shape: every key is read again when next needed.
    void dropKeys();
    // After values changed in place.
    void updateValues(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // Whether sorting, grouping or the filter reads the column.
    bool arrangementUses(int column) const;

    RowArrangement& arrangement() { return arrangement_; }
    const RowArrangement& arrangement() const { return arrangement_; }
    // Which groups are open, by their value path; kept across recomputations.
    void clearExpansion() { expandedPaths_.clear(); }

    // Filters, sorts, groups and lays out the rows on show.
    void compute();
    // Lays out the rows on show again, after footers were switched on or off.
    void relayRows();

    // Source rows that pass the filter, in order (inside collapsed groups too).
    const std::vector<int>& orderedRows() const;
    // Where a source row comes in orderedRows() (-1 when filtered out), without building the
    // list when the rows are on show as they come.
    int orderedPosition(int sourceRow) const;
    int passingRowCount() const {
        return identity_ ? identityRows_ : static_cast<int>(rows_.size());
    }
    const std::vector<Group>& groups() const { return groups_; }
    // The source rows of a group, in order.
    std::span<const int> groupRows(int group) const;

    // The rows on show.
    int rowCount() const { return identity_ ? identityRows_ : static_cast<int>(display_.size()); }
    RowKind rowKind(int row) const;
    int sourceRow(int row) const;          // -1 for group rows and footers
    int groupOfRow(int row) const;         // -1 for data rows
    int groupLevel(int row) const;         // data rows: the number of group columns
    int rowOfSourceRow(int source) const;  // -1 when filtered out or in a closed group
    int visibleRowContaining(int source) const;
    // Opens the groups around a source row; its row, or -1 when filtered out. beforeChange is
    // called once, just before the layout changes, if it does (views announce a reset there).
    int revealSourceRow(int source, const std::function<void()>& beforeChange = {});

    // Opening or closing a group row: how many rows appear or go right below it.
    int rowsBelowWhenExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void expandAll();
    void collapseAll();

    // A summary of a column over a group (group >= 0) or over every row that passes the filter.
    QVariant summarize(int column, SummaryKind kind, int group = -1) const;

    struct DistinctValue {
        QString text;
        QVariant value;
    };
    // The different values of a column, ascending, as shown and as compared.
    std::vector<DistinctValue> distinctValues(int column) const;

    // The first data row on show at or after `from` (wrapping round) whose shown text in the
    // column begins with `prefix`, ignoring case and accents; -1 when none.
    int findPrefix(int column, const QString& prefix, int from) const;

private:
    void filterRows();
    void sortRows();
    void buildGroups(int level, int begin, int end, int parent, QString parentPath);
    void flatten();
    // The group's rows as shown; asOpen: as if the group itself were open.
    void flattenGroup(int group, std::vector<int>& out, bool asOpen = false) const;
    void indexShownRows();

    const QAbstractItemModel* source_ = nullptr;
    int columns_ = 0;
    mutable std::vector<std::unique_ptr<ColumnKeys>> keys_;

    RowArrangement arrangement_;
    QSet<QString> expandedPaths_;

    // With nothing to filter, sort or group, the rows on show are the source's rows as they
    // are: nothing is computed or kept per row until someone asks for the ordered rows.
    bool identity_ = false;
    int identityRows_ = 0;

    mutable std::vector<int> rows_;
    std::vector<Group> groups_;  // preorder
    // >= 0: source row; < 0: -(2 * group + 1) group row, -(2 * group + 2) its footer
    std::vector<int> display_;
    std::vector<int> displayOfSource_;
};

}  // namespace tarsell
