// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/rowlayout.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace tarsell {

using GridRowKind = RowKind;
using GridSortKey = SortKey;

// The grid's Qt model over a source model: the rows a RowLayout arranges (filtered, sorted,
// grouped into expandable group rows, collapsed when first shown, with optional group
// footers), and the footer and group summaries as the grid shows them. Columns are the
// source's columns at the same index, plus one trailing column that holds the group
// indentation. Reading a cell reads the source's cell: nothing is computed or copied for rows
// that are not on screen.
class GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        RowKindRole = Qt::UserRole + 700,  // GridRowKind as int
        GroupLevelRole,                    // group and footer rows: their level (0 = outermost)
        GroupExpandedRole,
        GroupCountRole,      // data rows inside the group
        GroupColumnRole,     // the column the group row groups by
        GroupValueTextRole,  // the group's value as the grid shows it
        GroupSummaryTextRole,
        SourceRowRole,  // data rows: their source row
    };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // The model is not owned. Resets sorting, grouping, filter and summaries. With
    // `shownRows`, views are given only that many rows at first (see showAllRows()).
    void setSourceModel(QAbstractItemModel* model, int shownRows = -1);
    QAbstractItemModel* sourceModel() const { return source_; }
    int sourceColumnCount() const { return sourceColumns_; }
    int indentColumn() const { return sourceColumns_; }
    QString columnCaption(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows.
    GridRowKind rowKind(int row) const;
    int sourceRow(int row) const;          // -1 for group rows and footers
    int rowOfSourceRow(int source) const;  // -1 when filtered out or inside a collapsed group
    // The row of a source row, expanding the groups around it; -1 when filtered out.
    int revealSourceRow(int source);
    // The row that shows a source row: its own, or the row of the closed group around it;
    // -1 when filtered out.
    int visibleRowContaining(int source) const;
    int groupLevel(int row) const;
    // Lets the source read in one go the data rows among these rows (a view calls it before
    // painting them), when it reads rows from storage.
    void prepareRows(int first, int last) const;
    int filteredRowCount() const { return layout_.passingRowCount(); }

    // A view builds state for every row it is given before it paints the first; a large table
    // is given its first rows until it has been painted once (or a row beyond them is wanted),
    // then the rest in one insertion. Everything but rowCount() and index() answers for all
    // rows meanwhile; any change of the rows' arrangement gives them all.
    bool holdsRows() const { return heldAfter_ >= 0; }
    void showAllRows();
    // Qt's way of asking for more rows, used by views scrolled to their last row.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Source rows that pass the filter, in the grid's order (collapsed ones too).
    const std::vector<int>& orderedSourceRows() const { return layout_.orderedRows(); }
    int orderedPosition(int sourceRow) const { return layout_.orderedPosition(sourceRow); }
    // The arrangement itself, for reports and exports that lay rows out as the grid does.
    const RowLayout& layout() const { return layout_; }

    // Sorting (grouped columns are sorted first, by their own order). Sorting, grouping and
    // filtering are defined in gridmodelarrangement.cpp.
    const QList<GridSortKey>& sortKeys() const { return layout_.arrangement().sortKeys; }
    void setSortKeys(const QList<GridSortKey>& keys);
    // Sorts by the column; keepOthers adds or updates it as the last key instead.
    void sortByColumn(int column, Qt::SortOrder order, bool keepOthers = false);
    void removeSort(int column);
    void clearSorting();
    std::optional<Qt::SortOrder> sortOrder(int column) const;
    int sortIndex(int column) const;  // place among the sort keys, -1 when not sorted

    // Grouping.
    const QList<int>& groupColumns() const { return layout_.arrangement().groupColumns; }
    void setGroupColumns(const QList<int>& columns);
    void groupByColumn(int column, int position = -1);
    void ungroupColumn(int column);
    void setGroupOrder(int column, Qt::SortOrder order);
    int groupIndex(int column) const { return layout_.arrangement().groupColumns.indexOf(column); }
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    void expandAll();
    void collapseAll();
    bool groupFootersVisible() const { return layout_.arrangement().groupFooters; }
    void setGroupFootersVisible(bool visible);

    // Filtering.
    const GridFilter& filter() const { return layout_.arrangement().filter; }
    void setFilter(const GridFilter& filter);
    void setColumnFilter(const ColumnFilter& filter);
    bool isFilterActive() const { return layout_.arrangement().filterActive; }
    void setFilterActive(bool active);
    // The different values of a column, ascending, as shown and as compared.
    using DistinctValue = RowLayout::DistinctValue;
    std::vector<DistinctValue> distinctValues(int column) const;
    QVariant typedValue(int column, const QString& text) const;
    ColumnKeyType columnType(int column) const;

    // Summaries: one per column for the footer and one for the groups (gridmodelsummaries.cpp).
    SummaryKind footerSummary(int column) const;
    void setFooterSummary(int column, SummaryKind kind);
    SummaryKind groupSummary(int column) const;
    void setGroupSummary(int column, SummaryKind kind);
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    // Group footer rows: the summary of a column over the group (the group summary, or the
    // footer's kind when the column has none).
    QVariant groupFooterValue(int row, int column) const;
    QString groupFooterText(int row, int column) const;
    // "Suma: 1.234,50": the summary's name and its value as the column shows numbers.
    QString summaryText(int column, SummaryKind kind, const QVariant& value) const;
    // The value alone, for cells too narrow for the name.
    QString summaryValueText(int column, SummaryKind kind, const QVariant& value) const;

    std::optional<Qt::Alignment> columnAlignment(int column) const;
    void setColumnAlignment(int column, std::optional<Qt::Alignment> alignment);

    // The first data row at or after `from` (wrapping round) whose shown text in the column
    // begins with `prefix`, ignoring case and accents; -1 when none.
    int findPrefix(int column, const QString& prefix, int from) const;

    // Keeps the layout from being recomputed until the last batch ends.
    class Batch {
    public:
        explicit Batch(GridModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        GridModel& model_;
    };

    const ColumnKeys& keys(int column) const;

Q_SIGNALS:
    void sortingChanged();
    void groupingChanged();
    void filterChanged();
    void summariesChanged();
    void groupFootersVisibleChanged(bool visible);
    void columnAlignmentChanged(int column);

private:
    enum Pending {
        PendingSorting = 1,
        PendingGrouping = 2,
        PendingFilter = 4,
        PendingSummaries = 8
    };

    void connectSource();
    void sourceReset();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    bool columnUsed(int column) const;
    void relayout(int pendingSignals);
    void computeLayout();
    void computeFooters();
    void setAllGroupsOpen(bool open);
    void forgetGroupTexts();
    // Sets or clears one column's kind in a table of summaries; false when nothing changes.
    bool changeSummary(QHash<int, SummaryKind>& summaries, int column, SummaryKind kind);
    // Every row's summary texts are new.
    void announceSummaries();
    int columnDecimals(int column) const;
    QString groupSummaryText(int group) const;
    QString groupValueText(int group) const;
    void emitPending(int pendingSignals);
    void clearKeys();
    bool validColumn(int column) const { return column >= 0 && column < sourceColumns_; }
    RowArrangement& arrangement() { return layout_.arrangement(); }
    const RowArrangement& arrangement() const { return layout_.arrangement(); }

    QPointer<QAbstractItemModel> source_;
    QList<QMetaObject::Connection> connections_;
    int sourceColumns_ = 0;

    RowLayout layout_;
    int heldAfter_ = -1;  // rows given to views while the rest is held; -1 when all
    mutable QHash<int, int> decimals_;
    mutable QHash<int, QString> groupTexts_;  // summary text of a group, by group

    QHash<int, SummaryKind> footerSummaries_;
    QHash<int, SummaryKind> groupSummaries_;
    QHash<int, Qt::Alignment> alignments_;
    QHash<int, QVariant> footerValues_;

    int batch_ = 0;
    int pending_ = 0;
    bool dirty_ = false;
    bool sourceResetting_ = false;
};

}  // namespace tarsell
