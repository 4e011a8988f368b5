// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/datagrid.h"

#include "widgets/grid/filterbar.h"
#include "widgets/grid/gridfiltercontrol.h"
#include "widgets/grid/gridfocuskeeper.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridlook.h"
#include "widgets/grid/gridmenus.h"
#include "widgets/grid/gridmime.h"
#include "widgets/grid/gridrecordnavigation.h"
#include "widgets/grid/gridtableview.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/groupbybox.h"
#include "widgets/grid/textwidths.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tarsell {

// Puts together a data grid from a table view, group-by box, footer, filter bar and navigator, and
// passes work between them. GridModel holds sorting, grouping, filter and summaries; most public
// methods hand over to it or to a helper for focus, filters, menus or navigation. Changes come
// back as model signals, which connectParts turns into header updates, navigator updates and the
// grid's own signals. Construction runs in a fixed order: model and look, then the widgets built
// on them, then the helpers that hold references to those widgets, and last the connections. Two
// members, groupedBefore_ and visibleBeforeGrouping_, let a column regain its visibility when it
// is ungrouped.
DataGrid::DataGrid(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("cxGrid1"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    model_ = new GridModel(this);
    look_ = new GridLook(this);
    buildLayout();
    focus_ = new GridFocusKeeper(*model_, *view_, this);
    filters_ = new GridFilterControl(*model_, *view_, *filterBar_, this);
    menus_ = std::make_unique<GridMenus>(*this);
    navigation_ = new GridRecordNavigation(*model_, *view_, *navigator_, *focus_, this);
    connectParts();
    // Giving the grid the focus gives it to its table.
    setFocusProxy(view_);
}

// Defined here and not in the header, because menus_ is a unique_ptr to a class the header only
// declares, and deleting it needs the full type.
DataGrid::~DataGrid() {
    // Hidden while the grid is still whole: a grid that is a window is closed by its destruction
    // otherwise, and the table's scroll bars then change their range with the grid half gone.
    hide();
}

void DataGrid::buildLayout() {
    view_ = new GridTableView(model_, look_, this);
    view_->setObjectName(QStringLiteral("Grid1"));
    // The table's own horizontal bar stays out of sight but keeps working: hbar_, beside the
    // navigator, stands in for it, and connectParts keeps the two in step.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->gridHeader()->setDragOwner(this);

    groupByBox_ = new GroupByBox(model_, look_, this);
    groupByBox_->setDragOwner(this);
    footer_ = new GridFooter(view_, this);
    filterBar_ = new FilterBar(look_, this);
    filterBar_->hide();

    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("bottomBar"));
    auto* bottomLayout = new QHBoxLayout(bottom_);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    navigator_ = new GridNavigator(bottom_);
    // The grid is for browsing only, so the navigator's editing buttons are hidden.
    for (NavigatorButton hidden :
         {NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit,
          NavigatorButton::Post, NavigatorButton::Cancel}) {
        navigator_->setButtonVisible(hidden, false);
    }
    hbar_ = new QScrollBar(Qt::Horizontal, bottom_);
    hbar_->setObjectName(QStringLiteral("horizontalScrollBar"));
    // Hidden until the table reports a range that can be scrolled.
    hbar_->hide();
    bottomLayout->addWidget(navigator_);
    bottomLayout->addWidget(hbar_, 1);
    // Takes up the free width while the scroll bar is hidden.
    bottomLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupByBox_);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addWidget(filterBar_);
    layout->addWidget(bottom_);
}

void DataGrid::connectParts() {
    GridHeader* header = view_->gridHeader();
    connect(header, &GridHeader::sortClicked, this, &DataGrid::onSortClicked);
    connect(header, &GridHeader::filterButtonClicked, this,
            [this](int column) { showFilterPopup(column); });
    connect(header, &GridHeader::headerContextMenu, this, [this](int column, const QPoint& pos) {
        GridMenus::exec(menus_->headerMenu(column), pos);
    });
    connect(header, &GridHeader::columnDropped, this, &DataGrid::onHeaderDrop);
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        // The group indentation stays the first section.
        GridHeader* h = view_->gridHeader();
        // Dropping a column at the far left pushes the indentation from 0 to 1, and it is moved
        // back here. That move sends sectionMoved again, but the nested call finds the index at 0
        // and moves nothing, so the recursion ends there. Listeners get columnsChanged from both
        // calls.
        const int indent = h->visualIndex(model_->indentColumn());
        if (indent > 0) {
            h->moveSection(indent, 0);
        }
        Q_EMIT columnsChanged();
    });

    connect(footer_, &GridFooter::footerContextMenu, this, [this](int column, const QPoint& pos) {
        GridMenus::exec(menus_->footerMenu(column), pos);
    });
    connect(groupByBox_, &GroupByBox::columnDropped, this, &DataGrid::onGroupBoxDrop);
    connect(groupByBox_, &GroupByBox::columnDraggedAway, this, &DataGrid::ungroupColumn);
    connect(groupByBox_, &GroupByBox::groupOrderToggled, this, [this](int column) {
        // A group column without a sort order counts as ascending, so its first toggle makes it
        // descending.
        const auto order = model_->sortOrder(column).value_or(Qt::AscendingOrder);
        model_->setGroupOrder(
            column, order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(groupByBox_, &GroupByBox::groupByBoxContextMenu, this,
            [this](int column, const QPoint& pos) {
                GridMenus::exec(menus_->groupByBoxMenu(column), pos);
            });

    connect(filters_, &GridFilterControl::builderRequested, this, [this] { showFilterBuilder(); });

    connect(navigator_, &GridNavigator::buttonClicked, this, [this](NavigatorButton which) {
        navigate(which);
        // The click is followed by giving the focus back to the table, so that the keyboard goes
        // on working on the rows.
        view_->setFocus();
    });
    connect(navigation_, &GridRecordNavigation::refreshRequested, this,
            &DataGrid::refreshRequested);
    connect(navigation_, &GridRecordNavigation::filterRequested, this,
            [this] { showFilterBuilder(); });

    connect(view_, &GridTableView::currentRowChanged, this, [this](int row) {
        updateNavigatorInfo();
        focus_->currentRowChanged(row);
    });
    connect(focus_, &GridFocusKeeper::currentSourceRowChanged, this,
            &DataGrid::currentSourceRowChanged);
    connect(view_, &GridTableView::quickCustomizationRequested, this,
            [this] { menus_->showQuickCustomization(); });
    connect(view_, &QWidget::customContextMenuRequested, this, &DataGrid::onViewContextMenu);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A negative source row means the clicked row stands for no record, and no signal is sent.
        const int source = model_->sourceRow(index.row());
        if (source >= 0) {
            Q_EMIT rowDoubleClicked(source);
        }
    });

    QScrollBar* inner = view_->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int minimum, int maximum) {
        // Page and single step have no change signals of their own, so they are copied along with
        // the range. A range of 0 to 0 hides the bar, while 0 to 340 shows it.
        hbar_->setRange(minimum, maximum);
        hbar_->setPageStep(inner->pageStep());
        hbar_->setSingleStep(inner->singleStep());
        hbar_->setVisible(maximum > minimum);
    });
    // The two bars drive each other. This does not loop, because setValue sends valueChanged only
    // when the value really changes.
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // A reset clears the view's current index and selection. The focus keeper therefore notes the
    // current record before the reset and brings it back in the modelReset handler below.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, focus_,
            &GridFocusKeeper::rememberCurrent);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        updateNavigatorInfo();
        focus_->restoreCurrent();
    });
    connect(model_, &GridModel::sortingChanged, this, [this] {
        // Sorting also changes through menus, grouping and calls from code, so the header is
        // repainted from the model's signal and not from the click.
        view_->gridHeader()->viewport()->update();
        Q_EMIT sortingChanged();
    });
    connect(model_, &GridModel::groupingChanged, this, &DataGrid::onGroupingChanged);
    connect(model_, &GridModel::filterChanged, this, &DataGrid::onFilterChanged);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateNavigatorInfo);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateNavigatorInfo);

    connect(look_, &GridLook::changed, this, [this] {
        view_->applyLook();
        update();
    });
}

// ---- model ----------------------------------------------------------------------------------

void DataGrid::setSourceModel(QAbstractItemModel* model, int keyColumn) {
    // A table's first rows are enough for the first paint; the rest follow right after it.
    constexpr int kRowsFirstShown = 256;
    focus_->replaceRows([this, model] { model_->setSourceModel(model, kRowsFirstShown); });
    keyColumn_ = keyColumn;
    filters_->forgetRecentFilters();
    // Both members hold column numbers of the previous model. Left in place, they would make the
    // next grouping change show or hide unrelated columns of the new one.
    groupedBefore_.clear();
    visibleBeforeGrouping_.clear();
    navigation_->forgetBookmark();
    GridHeader* header = view_->gridHeader();
    // Sections may still be hidden from the previous model, by the user or by grouping, so each
    // one is shown again before the indentation is dealt with.
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionHidden(column, false);
    }
    if (model_->indentColumn() < header->count()) {
        // The indentation goes to the front, where the sectionMoved handler then keeps it. Fixed
        // mode stops the user from resizing it, while resizeSection in updateIndentColumn still
        // works.
        header->moveSection(header->visualIndex(model_->indentColumn()), 0);
        header->setSectionResizeMode(model_->indentColumn(), QHeaderView::Fixed);
    }
    updateIndentColumn();
    fitColumnsToCaptions();
    onFilterChanged();
    focus_->focusFirstRow();
    updateNavigatorInfo();
    // Sent last, when widths, filter, focus and navigator already belong to the new model.
    Q_EMIT columnsChanged();
}

QAbstractItemModel* DataGrid::sourceModel() const {
    return model_->sourceModel();
}

void DataGrid::fitColumnsToCaptions() {
    TextWidths header(look_->paint(GridStyleElement::Header).font);
    TextWidths content(look_->content(true).font);
    // Only the first rows are measured, 20 at most, so the cost does not grow with the table.
    const int sample = std::min(model_->rowCount(), 20);
    for (int column = 0; column < model_->sourceColumnCount(); ++column) {
        // The column gets the widest of its caption and sampled cells, each with its extra room. A
        // caption of 60 gives 104 and a cell text of 120 gives 136, so the column becomes 136
        // wide.
        int width = header.of(columnCaption(column)) + 44;
        for (int row = 0; row < sample; ++row) {
            width = std::max(width, content.of(model_->index(row, column).data().toString()) + 16);
        }
        // The limits keep a column usable whatever it holds: one long text of 400 would ask for
        // 416 and gets 260, and a narrow column gets at least 48.
        view_->setColumnWidth(column, std::clamp(width, 48, 260));
    }
}

// ---- focus ----------------------------------------------------------------------------------

int DataGrid::focusedColumn() const {
    return view_->focusedColumn();
}

void DataGrid::setFocusedColumn(int column) {
    // A hidden column cannot take the focus; the request is ignored and the focus stays where it
    // was.
    if (isColumnVisible(column)) {
        view_->setFocusedColumn(column);
    }
}

int DataGrid::focusedVisualColumn() const {
    return visualIndex(focusedColumn());
}

void DataGrid::setFocusedVisualColumn(int visual) {
    setFocusedColumn(columnAtVisualIndex(visual));
}

int DataGrid::focusedRow() const {
    return focus_->focusedRow();
}

int DataGrid::currentSourceRow() const {
    return focus_->currentSourceRow();
}

QList<int> DataGrid::selectedSourceRows() const {
    return focus_->selectedSourceRows();
}

QString DataGrid::incrementalSearchText() const {
    return view_->incSearchText();
}

void DataGrid::setCurrentSourceRow(int sourceRow) {
    if (focus_->focusSourceRow(sourceRow)) {
        updateNavigatorInfo();
    }
}

// ---- sorting and grouping --------------------------------------------------------------------

void DataGrid::onSortClicked(int column, Qt::KeyboardModifiers modifiers) {
    // Listeners get the position in the header, not the source column number used in the rest of
    // this method.
    Q_EMIT columnHeaderClicked(visualIndex(column));
    // Ctrl takes the column out of the sorting and is tested first, so it wins when Shift is held
    // too.
    if (modifiers & Qt::ControlModifier) {
        model_->removeSort(column);
        return;
    }
    // An unsorted column becomes ascending, an ascending one descending, and a descending one
    // ascending again. Plain clicks thus never return to unsorted; that takes Ctrl. With Shift the
    // column is added to the present sorting.
    const auto order = model_->sortOrder(column);
    const Qt::SortOrder next =
        order && *order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    model_->sortByColumn(column, next, modifiers & Qt::ShiftModifier);
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order, bool addToSorting) {
    model_->sortByColumn(column, order, addToSorting);
}

void DataGrid::clearSorting(int column) {
    // A negative column, the default, stands for all columns.
    if (column < 0) {
        model_->clearSorting();
    } else {
        model_->removeSort(column);
    }
}

void DataGrid::groupByColumn(int column, int groupIndex) {
    model_->groupByColumn(column, groupIndex);
}

void DataGrid::ungroupColumn(int column) {
    model_->ungroupColumn(column);
}

void DataGrid::clearGrouping() {
    model_->setGroupColumns({});
}

QList<int> DataGrid::groupColumns() const {
    return model_->groupColumns();
}

void DataGrid::expandAll() {
    model_->expandAll();
}

void DataGrid::collapseAll() {
    // Revealing the focused record means opening its groups, which would undo part of the
    // collapse, so it is held back while this runs.
    focus_->withoutRevealing([this] { model_->collapseAll(); });
}

void DataGrid::onGroupingChanged() {
    // Compares the grouping with the one seen last time and touches only the columns that differ.
    // Going from {2, 4} to {4, 1}, column 2 gets its earlier visibility back, column 1 has its
    // visibility stored and is hidden, and column 4 is left alone.
    const QList<int> now = model_->groupColumns();
    for (int column : groupedBefore_) {
        if (!now.contains(column)) {
            // A column that was hidden before it was grouped stays hidden afterwards. Taking the
            // entry out lets the next grouping store the visibility of that moment.
            setColumnVisible(column, visibleBeforeGrouping_.take(column));
        }
    }
    // A grouped column leaves the header: its group shows it.
    for (int column : now) {
        // A column that was already grouped is hidden by now; storing its state again would
        // overwrite the visibility it had before.
        if (!groupedBefore_.contains(column)) {
            visibleBeforeGrouping_.insert(column, isColumnVisible(column));
            setColumnVisible(column, false);
        }
    }
    groupedBefore_ = now;
    updateIndentColumn();
    Q_EMIT columnsChanged();
}

void DataGrid::updateIndentColumn() {
    const int levels = static_cast<int>(model_->groupColumns().size());
    GridHeader* header = view_->gridHeader();
    const int indent = model_->indentColumn();
    // The header may not have a section for the indentation, and then there is nothing to size.
    if (indent >= header->count()) {
        return;
    }
    // Without groups the indentation disappears. Otherwise it is one indent width per level: at a
    // width of 20, two levels give 40.
    header->setSectionHidden(indent, levels == 0);
    if (levels > 0) {
        header->resizeSection(indent, levels * view_->indentWidth());
    }
}

void DataGrid::onHeaderDrop(int column, int headerVisual, int origin) {
    const auto from = static_cast<ColumnDragOrigin>(origin);
    // Ungrouping comes before showing. It makes onGroupingChanged restore the earlier visibility,
    // which may be hidden, and the drop on the header has to end with the column shown.
    if (from == ColumnDragOrigin::GroupByBox) {
        ungroupColumn(column);
    }
    if (from != ColumnDragOrigin::Header) {
        setColumnVisible(column, true);
    }
    GridHeader* header = view_->gridHeader();
    const int current = header->visualIndex(column);
    int target = headerVisual;
    // The drop position counts the sections with the dragged one still in place. Taking a column
    // out from the left of it shifts the rest by one: from 2 to drop position 5 the target is 4,
    // while from 5 to drop position 2 it stays 2.
    if (current < target) {
        --target;
    }
    // Position 0 belongs to the group indentation, so a column goes to 1 at the earliest.
    target = std::clamp(target, 1, header->count() - 1);
    if (current != target) {
        header->moveSection(current, target);
    }
}

void DataGrid::onGroupBoxDrop(int column, int groupIndex, int origin) {
    // A drag within the box only reorders the groups. It is done with a single setGroupColumns, so
    // onGroupingChanged finds the same set of columns and leaves their visibility alone.
    if (static_cast<ColumnDragOrigin>(origin) == ColumnDragOrigin::GroupByBox) {
        QList<int> groups = model_->groupColumns();
        const qsizetype old = groups.indexOf(column);
        if (old < 0) {
            return;
        }
        groups.removeAt(old);
        // Removing the column shifts the groups after it. With {3, 5, 7}, dragging 3 to index 2
        // leaves {5, 7}, lowers the index to 1 and gives {5, 3, 7}.
        if (old < groupIndex) {
            --groupIndex;
        }
        groups.insert(std::clamp<qsizetype>(groupIndex, 0, groups.size()), column);
        model_->setGroupColumns(groups);
        return;
    }
    groupByColumn(column, groupIndex);
}

// ---- view options ----------------------------------------------------------------------------

void DataGrid::setFooterVisible(bool visible) {
    // The choice is kept in a member because a widget's isVisible is also false while the window
    // around it is hidden.
    footerVisible_ = visible;
    footer_->setVisible(visible);
}

void DataGrid::setGroupByBoxVisible(bool visible) {
    groupByBoxVisible_ = visible;
    groupByBox_->setVisible(visible);
}

bool DataGrid::groupFootersVisible() const {
    return model_->groupFootersVisible();
}

void DataGrid::setGroupFootersVisible(bool visible) {
    model_->setGroupFootersVisible(visible);
}

// ---- filter ---------------------------------------------------------------------------------

const GridFilter& DataGrid::filter() const {
    // The filter is read straight from the model, but changes to it go through filters_, which
    // also keeps the recent filters.
    return model_->filter();
}

void DataGrid::setFilter(const GridFilter& filter) {
    filters_->setFilter(filter);
}

void DataGrid::setColumnFilter(const ColumnFilter& filter) {
    filters_->setColumnFilter(filter);
}

void DataGrid::clearFilter() {
    filters_->setFilter(GridFilter{});
}

bool DataGrid::isFilterActive() const {
    return model_->isFilterActive();
}

void DataGrid::setFilterActive(bool active) {
    filters_->setActive(active);
}

QString DataGrid::filterText() const {
    return filters_->text();
}

const QStringList& DataGrid::recentFilters() const {
    return filters_->recentFilters();
}

void DataGrid::setRecentFilters(const QStringList& filters) {
    filters_->setRecentFilters(filters);
    updateNavigatorInfo();
}

void DataGrid::applyRecentFilter(int index) {
    filters_->applyRecentFilter(index);
}

void DataGrid::onFilterChanged() {
    // Runs on the model's filterChanged and is also called directly by setSourceModel, so the
    // filter control and the record info are brought up to date for new rows even without that
    // signal.
    filters_->filterChanged();
    updateNavigatorInfo();
}

FilterPopup* DataGrid::showFilterPopup(int column) {
    return filters_->showPopup(column);
}

bool DataGrid::editCustomFilter(int column) {
    return filters_->editCustomFilter(column);
}

bool DataGrid::showFilterBuilder() {
    // The columns in sight, and the ones out of sight that filter or group the rows.
    QList<int> columns;
    // Walking by visual index lists the columns in the order the header shows them. A grouped
    // column is normally hidden, so it needs the separate test to be offered.
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int column = columnAtVisualIndex(visual);
        if (isColumnVisible(column) || model_->filter().forColumn(column) ||
            groupColumns().contains(column)) {
            columns << column;
        }
    }
    return filters_->showBuilder(columns, focusedColumn());
}

// ---- summaries and styles ---------------------------------------------------------------------

SummaryKind DataGrid::footerSummary(int column) const {
    return model_->footerSummary(column);
}

void DataGrid::setFooterSummary(int column, SummaryKind kind) {
    model_->setFooterSummary(column, kind);
}

SummaryKind DataGrid::groupSummary(int column) const {
    return model_->groupSummary(column);
}

void DataGrid::setGroupSummary(int column, SummaryKind kind) {
    model_->setGroupSummary(column, kind);
}

void DataGrid::setGridStyleSheet(const GridStyleSheet* sheet) {
    look_->setStyleSheet(sheet);
}

const GridStyleSheet* DataGrid::gridStyleSheet() const {
    return look_->styleSheet();
}

// ---- menus and windows ---------------------------------------------------------------------

std::unique_ptr<QMenu> DataGrid::createHeaderMenu(int column) {
    return menus_->headerMenu(column);
}

std::unique_ptr<QMenu> DataGrid::createFooterMenu(int column, int groupFooterRow) {
    return menus_->footerMenu(column, groupFooterRow);
}

std::unique_ptr<QMenu> DataGrid::createGroupByBoxMenu(int column) {
    return menus_->groupByBoxMenu(column);
}

void DataGrid::onViewContextMenu(const QPoint& pos) {
    const QModelIndex index = view_->indexAt(pos);
    // The position of a context menu request on a scroll area is relative to its viewport, not to
    // the view with its header, so it is mapped from there.
    const QPoint global = view_->viewport()->mapToGlobal(pos);
    // The grid's own menu for the cell comes first; only when it shows none is the owner asked for
    // one. A click below the last row has no valid index and does neither.
    if (index.isValid() && !menus_->showForCell(index, global)) {
        Q_EMIT dataContextMenuRequested(global);
    }
}

ColumnChooser* DataGrid::showColumnChooser() {
    return menus_->showColumnChooser();
}

// ---- navigation ------------------------------------------------------------------------------

void DataGrid::navigate(NavigatorButton which) {
    // The key column is passed on each call, since setSourceModel can change it.
    navigation_->navigate(which, keyColumn_);
    // Sent after the step is done, for clicks on the navigator and for calls from code alike.
    Q_EMIT navigatorButtonClicked(which);
}

void DataGrid::updateNavigatorInfo() {
    navigation_->updateRecordInfo();
}

// ---- views ----------------------------------------------------------------------------------

GridViewState DataGrid::viewState() const {
    // Capturing and applying a view goes through a friend class, because the header shows a
    // grouped column as hidden and the visibility to save is in visibleBeforeGrouping_.
    return GridViewBinding::capture(*this);
}

void DataGrid::applyViewState(const GridViewState& state) {
    GridViewBinding::apply(*this, state);
}

}  // namespace tarsell
