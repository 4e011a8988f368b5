// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/filter.h"
#include "widgets/grid/gridmodel.h"
#include "widgets/grid/gridnavigator.h"
#include "widgets/grid/gridstyle.h"
#include "widgets/grid/gridviewstate.h"

#include <QFrame>
#include <QHash>
#include <memory>
#include <optional>

class QMenu;
class QScrollBar;

namespace tarsell {

class GridLook;
class GridTableView;
class GroupByBox;
class GridFooter;
class FilterBar;
class FilterPopup;
class ColumnChooser;
class GridFilterControl;
class GridFocusKeeper;
class GridMenus;
class GridRecordNavigation;

// The data grid (`cxGrid1`) with its table view (`Grid1`) over any item model whose rows are
// records: read-only browsing with several rows selectable, sorting by header clicks, the
// header, footer and group-by box menus, grouping, footer and group summaries, incremental
// search, filtering with the filter bar, the record navigator, saved views and style sheets.
//
// Columns are addressed by the source model's column number; "visual" indexes count the
// columns in the order shown, hidden ones included.
class DataGrid : public QFrame {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The model is not owned; keyColumn identifies a record (bookmarks use it).
    void setSourceModel(QAbstractItemModel* model, int keyColumn = 0);
    QAbstractItemModel* sourceModel() const;
    int keyColumn() const { return keyColumn_; }

    GridModel* gridModel() const { return model_; }
    GridTableView* view() const { return view_; }
    GridNavigator* navigator() const { return navigator_; }
    GroupByBox* groupByBox() const { return groupByBox_; }
    GridFooter* footer() const { return footer_; }
    FilterBar* filterBar() const { return filterBar_; }
    GridLook* look() const { return look_; }

    // Columns.
    int columnCount() const;
    QString columnCaption(int column) const;
    QString columnName(int column) const;  // as saved views name it
    int columnByName(const QString& name) const;
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int visualIndex(int column) const;
    int columnAtVisualIndex(int visual) const;
    void moveColumn(int column, int visualIndex);
    std::optional<Qt::Alignment> columnAlignment(int column) const;
    void setColumnAlignment(int column, std::optional<Qt::Alignment> alignment);
    void bestFit(int column);
    void bestFitAll();

    // Focus and selection.
    int focusedColumn() const;
    void setFocusedColumn(int column);
    int focusedVisualColumn() const;
    void setFocusedVisualColumn(int visual);
    int focusedRow() const;
    int currentSourceRow() const;
    QList<int> selectedSourceRows() const;
    QString incrementalSearchText() const;

    // Sorting and grouping.
    void sortByColumn(int column, Qt::SortOrder order, bool addToSorting = false);
    void clearSorting(int column = -1);
    void groupByColumn(int column, int groupIndex = -1);
    void ungroupColumn(int column);
    void clearGrouping();
    QList<int> groupColumns() const;
    // Opens or closes every group; the focus stays on the focused record or its group.
    void expandAll();
    void collapseAll();

    // View options.
    bool isFooterVisible() const { return footerVisible_; }
    void setFooterVisible(bool visible);
    bool isGroupByBoxVisible() const { return groupByBoxVisible_; }
    void setGroupByBoxVisible(bool visible);
    bool groupFootersVisible() const;
    void setGroupFootersVisible(bool visible);
    // Kept with the view; these grids are read-only and never show the new-item row.
    bool isNewItemRowVisible() const { return newItemRowVisible_; }
    void setNewItemRowVisible(bool visible) { newItemRowVisible_ = visible; }

    // Filtering.
    const GridFilter& filter() const;
    void setFilter(const GridFilter& filter);
    void setColumnFilter(const ColumnFilter& filter);
    void clearFilter();
    bool isFilterActive() const;
    void setFilterActive(bool active);
    QString filterText() const;
    // Recently used filters, serialized, newest first.
    const QStringList& recentFilters() const;
    void setRecentFilters(const QStringList& filters);
    void applyRecentFilter(int index);

    // Summaries.
    SummaryKind footerSummary(int column) const;
    void setFooterSummary(int column, SummaryKind kind);
    SummaryKind groupSummary(int column) const;
    void setGroupSummary(int column, SummaryKind kind);

    // Style sheet (not owned); nothing for the grid's own look.
    void setGridStyleSheet(const GridStyleSheet* sheet);
    const GridStyleSheet* gridStyleSheet() const;

    // Saved views.
    GridViewState viewState() const;
    void applyViewState(const GridViewState& state);

    // The context menus, as the grid shows them on right clicks.
    std::unique_ptr<QMenu> createHeaderMenu(int column);
    std::unique_ptr<QMenu> createFooterMenu(int column, int groupFooterRow = -1);
    std::unique_ptr<QMenu> createGroupByBoxMenu(int column);

    // Windows of the grid.
    ColumnChooser* showColumnChooser();
    FilterPopup* showFilterPopup(int column);
    bool editCustomFilter(int column);
    bool showFilterBuilder();

    // Record navigation as the navigator does it.
    void navigate(NavigatorButton which);

public Q_SLOTS:
    // Focuses the row of a source row, opening its groups; nothing when filtered out.
    void setCurrentSourceRow(int sourceRow);

Q_SIGNALS:
    // The focused record changed (by the user or the grid); not sent for setCurrentSourceRow.
    void currentSourceRowChanged(int sourceRow);
    // A header was clicked with the left button, before the grid sorts by it.
    void columnHeaderClicked(int visualColumn);
    // The sorting changed, whatever the cause (grouping sorts too).
    void sortingChanged();
    void columnsChanged();
    void refreshRequested();
    void navigatorButtonClicked(tarsell::NavigatorButton which);
    void rowDoubleClicked(int sourceRow);
    void dataContextMenuRequested(const QPoint& globalPos);

private:
    // Reads and sets the visibility a grouped column had before it was grouped.
    friend class GridViewBinding;

    void buildLayout();
    void connectParts();
    void onSortClicked(int column, Qt::KeyboardModifiers modifiers);
    void onHeaderDrop(int column, int headerVisual, int origin);
    void onGroupBoxDrop(int column, int groupIndex, int origin);
    void onGroupingChanged();
    void onFilterChanged();
    void onViewContextMenu(const QPoint& pos);
    void updateIndentColumn();
    void updateNavigatorInfo();
    void fitColumnsToCaptions();

    GridModel* model_;
    GridLook* look_;
    GridTableView* view_;
    GroupByBox* groupByBox_;
    GridFooter* footer_;
    FilterBar* filterBar_;
    GridNavigator* navigator_;
    QScrollBar* hbar_;
    QWidget* bottom_;
    GridFocusKeeper* focus_;
    GridFilterControl* filters_;
    std::unique_ptr<GridMenus> menus_;
    GridRecordNavigation* navigation_;

    int keyColumn_ = 0;
    bool footerVisible_ = true;
    bool groupByBoxVisible_ = true;
    bool newItemRowVisible_ = false;
    QList<int> groupedBefore_;
    QHash<int, bool> visibleBeforeGrouping_;
};

}  // namespace tarsell
