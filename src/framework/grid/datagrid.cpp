/*
 * Assembles a data grid from a table, group box, footer, filter bar and navigator around one
 * GridModel. Sorting, grouping and filtering go from a gesture to a setter to the model, whose
 * signals then bring the widgets up to date. Three numberings meet here: source rows of the
 * caller's model, rows as shown, and header sections, where section 0 is the group indentation.
 * Around a model reset the focus and selection are kept as source rows and then restored. syncing_
 * mutes the current-row signal while setSourceModel() or setCurrentSourceRow() moves the focus.
 */
#include "framework/grid/datagrid.h"

#include "framework/grid/columnchooser.h"
#include "framework/grid/customfilterdialog.h"
#include "framework/grid/filterbar.h"
#include "framework/grid/filterpopup.h"
#include "framework/grid/gridfooter.h"
#include "framework/grid/gridheader.h"
#include "framework/grid/gridlook.h"
#include "framework/grid/gridmime.h"
#include "framework/grid/gridtableview.h"
#include "framework/grid/gridtexts.h"
#include "framework/grid/groupbybox.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace tarsell {

namespace {

constexpr int kMaxRecentFilters = 10;
// Selections larger than this are not carried across a change of layout.
constexpr int kMaxKeptSelection = 20000;

}  // namespace

// The order matters: buildLayout() hands the model and the look to the parts it creates, and
// connectParts() uses the pointers buildLayout() has set.
DataGrid::DataGrid(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("cxGrid1"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    model_ = new GridModel(this);
    look_ = new GridLook(this);
    buildLayout();
    connectParts();
    // Giving the grid the focus gives it to its table.
    setFocusProxy(view_);
}

// The model, the look and the widgets have the grid or its bottom bar as parent, so Qt deletes
// them with it.
DataGrid::~DataGrid() = default;

void DataGrid::buildLayout() {
    view_ = new GridTableView(model_, look_, this);
    view_->setObjectName(QStringLiteral("Grid1"));
    // The table's own bar stays hidden but still does the scrolling; hbar_, beside the navigator,
    // mirrors it through the connections made in connectParts().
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
    // Buttons for editing records are hidden, and navigate() has no case for them.
    for (NavigatorButton hidden :
         {NavigatorButton::Insert, NavigatorButton::Delete, NavigatorButton::Edit,
          NavigatorButton::Post, NavigatorButton::Cancel}) {
        navigator_->setButtonVisible(hidden, false);
    }
    // There is nothing to go back to until SaveBookmark has stored a key; setSourceModel()
    // disables the button again.
    navigator_->button(NavigatorButton::GotoBookmark)->setEnabled(false);
    hbar_ = new QScrollBar(Qt::Horizontal, bottom_);
    hbar_->setObjectName(QStringLiteral("horizontalScrollBar"));
    hbar_->hide();
    bottomLayout->addWidget(navigator_);
    bottomLayout->addWidget(hbar_, 1);
    // While hbar_ is hidden this stretch takes up the free width, so the navigator stays at the
    // left edge.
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
    connect(header, &GridHeader::headerContextMenu, this,
            [this](int column, const QPoint& pos) { execMenu(createHeaderMenu(column), pos); });
    connect(header, &GridHeader::columnDropped, this, &DataGrid::onHeaderDrop);
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        // The group indentation stays the first section.
        GridHeader* h = view_->gridHeader();
        // Moving the indentation back fires sectionMoved again. The nested call finds it at 0 and
        // moves nothing, so the recursion ends there. An index of -1, when the header has no such
        // section, is left alone too.
        const int indent = h->visualIndex(model_->indentColumn());
        if (indent > 0) {
            h->moveSection(indent, 0);
        }
        Q_EMIT columnsChanged();
    });

    connect(footer_, &GridFooter::footerContextMenu, this,
            [this](int column, const QPoint& pos) { execMenu(createFooterMenu(column), pos); });
    connect(groupByBox_, &GroupByBox::columnDropped, this, &DataGrid::onGroupBoxDrop);
    connect(groupByBox_, &GroupByBox::columnDraggedAway, this, &DataGrid::ungroupColumn);
    connect(groupByBox_, &GroupByBox::groupOrderToggled, this, [this](int column) {
        // A group with no recorded order counts as ascending, so its first toggle makes it
        // descending.
        const auto order = model_->sortOrder(column).value_or(Qt::AscendingOrder);
        model_->setGroupOrder(
            column, order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(groupByBox_, &GroupByBox::groupByBoxContextMenu, this,
            [this](int column, const QPoint& pos) { execMenu(createGroupByBoxMenu(column), pos); });

    connect(filterBar_, &FilterBar::clearRequested, this, &DataGrid::clearFilter);
    connect(filterBar_, &FilterBar::activeToggled, this, &DataGrid::setFilterActive);
    connect(filterBar_, &FilterBar::recentFilterChosen, this, &DataGrid::applyRecentFilter);
    connect(filterBar_, &FilterBar::customizeRequested, this, [this] { showFilterBuilder(); });

    connect(navigator_, &GridNavigator::buttonClicked, this, [this](NavigatorButton which) {
        navigate(which);
        // The keyboard goes back to the table after a click on the navigator, so the arrow keys
        // move through the rows at once.
        view_->setFocus();
    });

    connect(view_, &GridTableView::currentRowChanged, this, &DataGrid::onCurrentRowChanged);
    connect(view_, &GridTableView::quickCustomizationRequested, this,
            &DataGrid::showQuickCustomization);
    connect(view_, &QWidget::customContextMenuRequested, this, &DataGrid::onViewContextMenu);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Rows that stand for no record give a negative source row, and a double click on them is
        // not reported.
        const int source = model_->sourceRow(index.row());
        if (source >= 0) {
            Q_EMIT rowDoubleClicked(source);
        }
    });

    QScrollBar* inner = view_->horizontalScrollBar();
    // The page and single steps are copied along with the range, so that a click in the trough of
    // hbar_ scrolls as far as the table's own bar would. With nothing to scroll, maximum equals
    // minimum and the bar disappears.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int minimum, int maximum) {
        hbar_->setRange(minimum, maximum);
        hbar_->setPageStep(inner->pageStep());
        hbar_->setSingleStep(inner->singleStep());
        hbar_->setVisible(maximum > minimum);
    });
    // The two bars drive each other. This does not loop, because a Qt slider emits valueChanged
    // only when its value really changes.
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    // The pair brackets a model reset: rememberCurrent() must run while the old rows can still be
    // read, and restoreCurrent() once the new ones are in place.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::rememberCurrent);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::restoreCurrent);
    connect(model_, &GridModel::sortingChanged, this, [this] {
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
    {
        // Swapping the model moves the current row, and the guard keeps those moves from being
        // reported as the user's choice of a record.
        QScopedValueRollback guard(syncing_, true);
        savedSource_ = -1;
        model_->setSourceModel(model);
    }
    keyColumn_ = keyColumn;
    // Recent filters, remembered visibility and the bookmark all refer to the columns or keys of
    // the previous model, so they are dropped here.
    recentFilters_.clear();
    groupedBefore_.clear();
    visibleBeforeGrouping_.clear();
    bookmark_ = QVariant();
    navigator_->button(NavigatorButton::GotoBookmark)->setEnabled(false);
    lastEmitted_ = -1;
    GridHeader* header = view_->gridHeader();
    // Sections hidden under the previous model would otherwise stay hidden for unrelated columns
    // of the new one.
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionHidden(column, false);
    }
    // The indentation must be section 0, since visualIndex(), columnAtVisualIndex() and
    // moveColumn() shift by exactly one for it. Its width is fixed because updateIndentColumn()
    // derives it from the number of groups.
    if (model_->indentColumn() < header->count()) {
        header->moveSection(header->visualIndex(model_->indentColumn()), 0);
        header->setSectionResizeMode(model_->indentColumn(), QHeaderView::Fixed);
    }
    updateIndentColumn();
    fitColumnsToCaptions();
    onFilterChanged();
    // The first row gets the focus without a signal. Its record goes into lastEmitted_, so coming
    // back to it later without visiting another record is not reported either.
    if (model_->rowCount() > 0) {
        QScopedValueRollback guard(syncing_, true);
        view_->focusRow(0);
        lastEmitted_ = model_->sourceRow(0);
    }
    updateNavigatorInfo();
    Q_EMIT columnsChanged();
}

QAbstractItemModel* DataGrid::sourceModel() const {
    return model_->sourceModel();
}

// Widths are an estimate from the caption and at most 20 rows, so the cost does not grow with the
// size of the model; bestFit() measures through the table instead.
void DataGrid::fitColumnsToCaptions() {
    const QFontMetrics header(look_->paint(GridStyleElement::Header).font);
    const QFontMetrics content(look_->content(true).font);
    const int sample = std::min(model_->rowCount(), 20);
    for (int column = 0; column < model_->sourceColumnCount(); ++column) {
        // With a caption 60 pixels wide the column starts at 104. A sampled cell of 150 raises
        // that to 166, and one of 300 would ask for 316, which the clamp below cuts to 260.
        int width = header.horizontalAdvance(columnCaption(column)) + 44;
        for (int row = 0; row < sample; ++row) {
            width = std::max(
                width,
                content.horizontalAdvance(model_->index(row, column).data().toString()) + 16);
        }
        view_->setColumnWidth(column, std::clamp(width, 48, 260));
    }
}

// ---- columns --------------------------------------------------------------------------------

int DataGrid::columnCount() const {
    return model_->sourceColumnCount();
}

QString DataGrid::columnCaption(int column) const {
    return model_->columnCaption(column);
}

QString DataGrid::columnName(int column) const {
    return columnCaption(column);
}

// The comparison ignores case and the first match wins, so of two columns with the same caption
// only the leftmost in model order can be found by name. Saved filters and views depend on this
// lookup.
int DataGrid::columnByName(const QString& name) const {
    for (int column = 0; column < columnCount(); ++column) {
        if (columnName(column).compare(name, Qt::CaseInsensitive) == 0) {
            return column;
        }
    }
    return -1;
}

bool DataGrid::isColumnVisible(int column) const {
    return column >= 0 && column < columnCount() && !view_->isColumnHidden(column);
}

void DataGrid::setColumnVisible(int column, bool visible) {
    // Asking for the state the column already has ends here, so columnsChanged is not emitted for
    // it.
    if (column < 0 || column >= columnCount() || isColumnVisible(column) == visible) {
        return;
    }
    // This has to be read before hiding, because afterwards the focus would be on a column that
    // cannot be seen; it then moves to the first visible one.
    const bool wasFocused = view_->focusedColumn() == column;
    view_->setColumnHidden(column, !visible);
    if (wasFocused && !visible) {
        view_->setFocusedColumn(view_->firstVisibleColumn());
    }
    footer_->update();
    Q_EMIT columnsChanged();
}

int DataGrid::columnWidth(int column) const {
    return view_->gridHeader()->sectionSize(column) > 0 ? view_->gridHeader()->sectionSize(column)
                                                        : view_->columnWidth(column);
}

void DataGrid::setColumnWidth(int column, int width) {
    if (column >= 0 && column < columnCount() && width > 0) {
        view_->setColumnWidth(column, width);
    }
}

int DataGrid::visualIndex(int column) const {
    if (column < 0 || column >= columnCount()) {
        return -1;
    }
    // The group indentation is the first section and no column of the grid.
    return view_->gridHeader()->visualIndex(column) - 1;
}

// The inverse of visualIndex(): position 0 is header section 1. Out-of-range positions give -1,
// which isColumnVisible() rejects, so setFocusedVisualColumn() ignores them.
int DataGrid::columnAtVisualIndex(int visual) const {
    if (visual < 0 || visual >= columnCount()) {
        return -1;
    }
    return view_->gridHeader()->logicalIndex(visual + 1);
}

void DataGrid::moveColumn(int column, int visual) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    GridHeader* header = view_->gridHeader();
    // The position is clamped before the indentation is added. In a grid of 5 columns, position 9
    // becomes 4 and so header section 5, the last one; a negative position becomes section 1.
    const int to = std::clamp(visual, 0, columnCount() - 1) + 1;
    const int from = header->visualIndex(column);
    if (from != to) {
        header->moveSection(from, to);
    }
}

std::optional<Qt::Alignment> DataGrid::columnAlignment(int column) const {
    return model_->columnAlignment(column);
}

void DataGrid::setColumnAlignment(int column, std::optional<Qt::Alignment> alignment) {
    model_->setColumnAlignment(column, alignment);
    footer_->update();
}

void DataGrid::bestFit(int column) {
    if (isColumnVisible(column)) {
        view_->resizeColumnToContents(column);
    }
}

void DataGrid::bestFitAll() {
    for (int column = 0; column < columnCount(); ++column) {
        bestFit(column);
    }
}

// ---- focus ----------------------------------------------------------------------------------

int DataGrid::focusedColumn() const {
    return view_->focusedColumn();
}

void DataGrid::setFocusedColumn(int column) {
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
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

// The result is negative when the focus is on no record, so callers test for that before using it.
int DataGrid::currentSourceRow() const {
    return model_->sourceRow(focusedRow());
}

// Source rows come in the order of the selection's ranges, not sorted, and rows that stand for no
// record are left out.
QList<int> DataGrid::selectedSourceRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int source = model_->sourceRow(row);
            // The contains() check keeps a row covered by two ranges from being listed twice. It
            // scans the list for each row, so the cost grows with the square of the selection;
            // rememberCurrent() limits the size for that reason among others it may meet.
            if (source >= 0 && !rows.contains(source)) {
                rows << source;
            }
        }
    }
    return rows;
}

QString DataGrid::incrementalSearchText() const {
    return view_->incSearchText();
}

// Moves the focus on behalf of code: the view follows, but currentSourceRowChanged is not emitted.
// Recording the row in lastEmitted_ also keeps a later event for that same record quiet.
void DataGrid::setCurrentSourceRow(int sourceRow) {
    if (sourceRow < 0 || sourceRow == currentSourceRow()) {
        if (sourceRow >= 0) {
            lastEmitted_ = sourceRow;
        }
        return;
    }
    QScopedValueRollback guard(syncing_, true);
    // Revealing comes first because the shown row number is known only once the record is in
    // sight. A negative result means it cannot be shown, and the focus stays where it was.
    const int row = model_->revealSourceRow(sourceRow);
    if (row < 0) {
        return;
    }
    view_->focusRow(row);
    lastEmitted_ = sourceRow;
    updateNavigatorInfo();
}

void DataGrid::onCurrentRowChanged(int row) {
    // The navigator is refreshed even when syncing_ mutes the signal below.
    updateNavigatorInfo();
    if (syncing_) {
        return;
    }
    const int source = model_->sourceRow(row);
    // Only a change of record is reported. Going from record 7 to a group row and back to record 7
    // emits nothing, since the group row has no source row and leaves lastEmitted_ at 7.
    if (source >= 0 && source != lastEmitted_) {
        lastEmitted_ = source;
        Q_EMIT currentSourceRowChanged(source);
    }
}

void DataGrid::rememberCurrent() {
    // A reset raised from within restoreCurrent() must not overwrite the state that is still being
    // restored.
    if (restoring_) {
        return;
    }
    // The shown row is kept as well as the source row: if the record is no longer shown,
    // restoreCurrent() looks for a neighbour near this position.
    savedRow_ = focusedRow();
    savedSource_ = currentSourceRow();
    savedColumn_ = view_->currentIndex().isValid() ? view_->currentIndex().column() : -1;
    savedSelection_.clear();
    const QItemSelection selection = view_->selectionModel()->selection();
    qsizetype selected = 0;
    for (const QItemSelectionRange& range : selection) {
        selected += range.height();
    }
    // A single selected row needs no saving, as restoring the focus selects its row anyway. Above
    // kMaxKeptSelection only the focused record is carried over.
    if (selected > 1 && selected <= kMaxKeptSelection) {
        savedSelection_ = selectedSourceRows();
    }
}

// Runs after each model reset and puts the focus, the column, the selection and the scroll
// position back, working from what rememberCurrent() stored.
void DataGrid::restoreCurrent() {
    if (restoring_) {
        return;
    }
    // Revealing a record can change the model again; the nested calls of this method and of
    // rememberCurrent() then return at once.
    QScopedValueRollback guard(restoring_, true);
    updateNavigatorInfo();
    if (model_->rowCount() == 0) {
        return;
    }
    // The focused record stays focused, its groups opened; when it is filtered out the focus
    // goes to the nearest row.
    int row = -1;
    if (savedSource_ >= 0) {
        // Revealing opens the groups around the record. collapseAll() turns that off, and the
        // focus then goes to the visible row that contains the record.
        row = revealOnRestore_ ? model_->revealSourceRow(savedSource_)
                               : model_->visibleRowContaining(savedSource_);
    }
    if (row < 0) {
        // The nearest record to where the focus was: below it, else above it.
        const int count = model_->rowCount();
        // If the focus was on row 9 and 6 rows remain, the search starts at row 5. With no earlier
        // focus, savedRow_ is -1 and the search starts at row 0.
        row = std::clamp(savedRow_, 0, count - 1);
        int record = row;
        while (record < count && model_->rowKind(record) != GridRowKind::Data) {
            ++record;
        }
        // No record was found down to the end, so the search turns upwards from the same start. If
        // that fails too, as when only group rows are shown, the clamped row itself takes the
        // focus.
        if (record >= count) {
            record = row;
            while (record >= 0 && model_->rowKind(record) != GridRowKind::Data) {
                --record;
            }
        }
        if (record >= 0) {
            row = record;
        }
    }
    // The column may have been hidden since it was saved, for instance by being grouped.
    const int column = savedColumn_ >= 0 && isColumnVisible(savedColumn_)
                           ? savedColumn_
                           : view_->firstVisibleColumn();
    QItemSelection selection;
    for (int source : savedSelection_) {
        // Records that now have no row of their own are left out of the selection; unlike the
        // focused one, they are not revealed.
        const int shown = model_->rowOfSourceRow(source);
        if (shown >= 0) {
            selection.select(model_->index(shown, 0), model_->index(shown, 0));
        }
    }
    const QModelIndex current = model_->index(row, std::max(column, 0));
    // This clears the selection and selects the current row, so the saved rows have to be added
    // after it. If the focus has landed on another record, the change is reported like a move by
    // the user.
    view_->selectionModel()->setCurrentIndex(
        current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!selection.isEmpty()) {
        view_->selectionModel()->select(selection,
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A row that went out of sight comes back in the middle, with rows around it, once the
    // table has laid out its new rows.
    const bool inSight = view_->viewport()->rect().contains(view_->visualRect(current).center());
    // Whether the row was in sight is measured just above, before this call scrolls it into view
    // and makes the answer useless.
    view_->scrollTo(current);
    if (!inSight) {
        // Another reset may come before the queued call runs. It invalidates the persistent index,
        // and the call then does nothing.
        const QPersistentModelIndex target(current);
        QMetaObject::invokeMethod(
            view_,
            [this, target] {
                if (target.isValid()) {
                    view_->scrollTo(target, QAbstractItemView::PositionAtCenter);
                }
            },
            Qt::QueuedConnection);
    }
    savedSelection_.clear();
}

// ---- sorting and grouping --------------------------------------------------------------------

void DataGrid::onSortClicked(int column, Qt::KeyboardModifiers modifiers) {
    Q_EMIT columnHeaderClicked(visualIndex(column));
    // Ctrl takes the column out of the sorting whatever its order is.
    if (modifiers & Qt::ControlModifier) {
        model_->removeSort(column);
        return;
    }
    // An unsorted or descending column becomes ascending and an ascending one descending. Shift
    // adds the column to the present sorting instead of replacing it.
    const auto order = model_->sortOrder(column);
    const Qt::SortOrder next =
        order && *order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    model_->sortByColumn(column, next, modifiers & Qt::ShiftModifier);
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order, bool addToSorting) {
    model_->sortByColumn(column, order, addToSorting);
}

void DataGrid::clearSorting(int column) {
    // A negative column stands for the whole sorting.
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
    // Without this, restoreCurrent() would reveal the focused record and open its groups again
    // straight after they were closed.
    QScopedValueRollback guard(revealOnRestore_, false);
    model_->collapseAll();
}

// Compares the new grouping with the last one. If it goes from column 2 to column 3, column 2 gets
// back the visibility it had, and column 3 has its own stored and is then hidden.
void DataGrid::onGroupingChanged() {
    const QList<int> now = model_->groupColumns();
    for (int column : groupedBefore_) {
        if (!now.contains(column)) {
            setColumnVisible(column, visibleBeforeGrouping_.take(column));
        }
    }
    // A grouped column leaves the header: its group shows it.
    for (int column : now) {
        if (!groupedBefore_.contains(column)) {
            // The visibility has to be stored before the next line hides the column. A column that
            // was hidden when it was grouped is therefore hidden again when it is ungrouped.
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
    // A header without the indentation section, as before a model is set, has nothing to resize.
    if (indent >= header->count()) {
        return;
    }
    // The section disappears without groups and otherwise takes one indentWidth() per level, so
    // three levels are three times as wide as one.
    header->setSectionHidden(indent, levels == 0);
    if (levels > 0) {
        header->resizeSection(indent, levels * view_->indentWidth());
    }
}

// Handles a column dropped on the header, whether it comes from the header itself, the group box
// or elsewhere. `headerVisual` counts header sections, including the indentation, and means the
// gap before that section.
void DataGrid::onHeaderDrop(int column, int headerVisual, int origin) {
    const auto from = static_cast<ColumnDragOrigin>(origin);
    if (from == ColumnDragOrigin::GroupByBox) {
        ungroupColumn(column);
    }
    // This follows the ungrouping on purpose: that step restores the earlier visibility, which may
    // be hidden, while a column dropped on the header has to show.
    if (from != ColumnDragOrigin::Header) {
        setColumnVisible(column, true);
    }
    GridHeader* header = view_->gridHeader();
    const int current = header->visualIndex(column);
    int target = headerVisual;
    // Taking the column out shifts the sections after it one to the left. A column at section 2
    // dropped before section 5 must therefore move to 4, and it ends up just before the old
    // section 5.
    if (current < target) {
        --target;
    }
    // Section 0 belongs to the indentation, so a drop at the far left lands on section 1.
    target = std::clamp(target, 1, header->count() - 1);
    if (current != target) {
        header->moveSection(current, target);
    }
}

void DataGrid::onGroupBoxDrop(int column, int groupIndex, int origin) {
    // A drag within the group box only reorders the groups. With groups 4, 7, 2, dropping column 4
    // at index 2 removes it from index 0, lowers the target to 1 and gives 7, 4, 2.
    if (static_cast<ColumnDragOrigin>(origin) == ColumnDragOrigin::GroupByBox) {
        QList<int> groups = model_->groupColumns();
        const qsizetype old = groups.indexOf(column);
        if (old < 0) {
            return;
        }
        groups.removeAt(old);
        if (old < groupIndex) {
            --groupIndex;
        }
        groups.insert(std::clamp<qsizetype>(groupIndex, 0, groups.size()), column);
        // The list is replaced in one step, so onGroupingChanged() finds the same columns in it
        // and leaves their stored visibility alone.
        model_->setGroupColumns(groups);
        return;
    }
    groupByColumn(column, groupIndex);
}

// ---- view options ----------------------------------------------------------------------------

void DataGrid::setFooterVisible(bool visible) {
    // The menus and viewState() read this flag rather than the widget, because a Qt widget reports
    // itself as not visible while its window is hidden.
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
    return model_->filter();
}

void DataGrid::setFilter(const GridFilter& filter) {
    model_->setFilter(filter);
}

void DataGrid::setColumnFilter(const ColumnFilter& filter) {
    model_->setColumnFilter(filter);
}

void DataGrid::clearFilter() {
    model_->setFilter(GridFilter{});
}

bool DataGrid::isFilterActive() const {
    return model_->isFilterActive();
}

// The filter itself is kept when it is switched off, so it can be switched on again from the bar.
void DataGrid::setFilterActive(bool active) {
    model_->setFilterActive(active);
    filterBar_->setFilter(filterText(), active);
}

QString DataGrid::filterText() const {
    return DescribeFilter(model_->filter(), [this](int column) { return columnCaption(column); });
}

// Filters are kept as text with column names, newest first. Removing an equal text before
// prepending means that using a listed filter again moves it to the front instead of repeating it;
// an eleventh one pushes out the oldest.
void DataGrid::pushRecentFilter() {
    if (model_->filter().isEmpty()) {
        return;
    }
    const QString serialized =
        SerializeFilter(model_->filter(), [this](int column) { return columnName(column); });
    recentFilters_.removeAll(serialized);
    recentFilters_.prepend(serialized);
    while (recentFilters_.size() > kMaxRecentFilters) {
        recentFilters_.removeLast();
    }
}

void DataGrid::setRecentFilters(const QStringList& filters) {
    recentFilters_.clear();
    for (const QString& filter : filters) {
        // Texts that do not parse against the present columns are dropped, as are empty filters,
        // repeats and whatever exceeds the limit. The order of the others is kept.
        const auto parsed =
            ParseFilter(filter, [this](const QString& name) { return columnByName(name); });
        if (parsed && !parsed->isEmpty() && !recentFilters_.contains(filter) &&
            recentFilters_.size() < kMaxRecentFilters) {
            recentFilters_ << filter;
        }
    }
    // Besides refreshing the bar, this puts the filter now in use at the front of the list, which
    // can push out the last entry.
    onFilterChanged();
}

void DataGrid::applyRecentFilter(int index) {
    if (index < 0 || index >= recentFilters_.size()) {
        return;
    }
    // The filter is parsed into a value of its own before it is applied, because setFilter() can
    // lead to pushRecentFilter(), which reorders the list that `index` refers to.
    const auto parsed = ParseFilter(recentFilters_[index],
                                    [this](const QString& name) { return columnByName(name); });
    if (parsed) {
        setFilterActive(true);
        setFilter(*parsed);
    }
}

// Every refresh of the filter's display meets here: the history, the bar, the header and the
// record count. The new filter is recorded first so that the descriptions built below include it.
void DataGrid::onFilterChanged() {
    pushRecentFilter();
    const bool empty = model_->filter().isEmpty();
    filterBar_->setFilter(filterText(), model_->isFilterActive());
    QStringList descriptions;
    for (const QString& recent : recentFilters_) {
        const auto parsed =
            ParseFilter(recent, [this](const QString& name) { return columnByName(name); });
        // A text that does not parse still yields an empty entry, so positions in this list match
        // those in recentFilters_, which applyRecentFilter() relies on.
        descriptions << (parsed
                             ? DescribeFilter(*parsed, [this](int c) { return columnCaption(c); })
                             : QString());
    }
    filterBar_->setRecentFilters(descriptions);
    // The bar depends on there being a filter, not on its being active: one that is switched off
    // still shows and can be switched on again.
    filterBar_->setVisible(!empty);
    view_->gridHeader()->viewport()->update();
    updateNavigatorInfo();
}

// Opens the drop-down of values and returns it, or null for a column out of range. It does not
// wait for a choice; that arrives later through the connected signals.
FilterPopup* DataGrid::showFilterPopup(int column) {
    if (column < 0 || column >= columnCount()) {
        return nullptr;
    }
    auto* popup = new FilterPopup(model_, column, this);
    connect(popup, &FilterPopup::filterChosen, this, &DataGrid::setColumnFilter);
    connect(popup, &FilterPopup::customRequested, this, [this](int c) {
        // After the drop-down has closed.
        QMetaObject::invokeMethod(
            this, [this, c] { editCustomFilter(c); }, Qt::QueuedConnection);
    });
    GridHeader* header = view_->gridHeader();
    // The section position is relative to the scrolled header, so the popup opens under the column
    // where it now appears on screen.
    const QPoint below = header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(column), header->height()));
    popup->move(below);
    popup->show();
    popup->list()->setFocus();
    return popup;
}

bool DataGrid::editCustomFilter(int column) {
    CustomFilterDialog dialog(model_, column, {}, this);
    // exec() blocks until the dialog closes, and cancelling leaves the filter untouched.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    setColumnFilter(dialog.columnFilter());
    return true;
}

bool DataGrid::showFilterBuilder() {
    QList<int> columns;
    // Columns are offered in the order they appear on screen. Hidden ones join in when they carry
    // a filter or are grouped, since a grouped column is hidden but still matters to the user.
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int column = columnAtVisualIndex(visual);
        if (isColumnVisible(column) || model_->filter().forColumn(column) ||
            groupColumns().contains(column)) {
            columns << column;
        }
    }
    if (columns.isEmpty()) {
        return false;
    }
    int column = focusedColumn();
    // With a filter in place the dialog opens on its first column, and otherwise on the focused
    // one.
    if (!model_->filter().isEmpty()) {
        column = model_->filter().columns.front().column;
    }
    CustomFilterDialog dialog(model_, column, columns, this);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Accepting the dialog also switches filtering on, so that the result takes effect even if the
    // filter had been switched off.
    setFilterActive(true);
    setColumnFilter(dialog.columnFilter());
    return true;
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

// ---- menus ----------------------------------------------------------------------------------

void DataGrid::execMenu(std::unique_ptr<QMenu> menu, const QPoint& globalPos) {
    if (menu) {
        // The menu runs until it is closed and is destroyed on return, so its actions can be used
        // only during this call.
        menu->exec(globalPos);
    }
}

// The menu is built afresh from the current state for each use. A column out of range, as from a
// click beyond the last one, still gives the full menu with the entries that need a column
// disabled.
std::unique_ptr<QMenu> DataGrid::createHeaderMenu(int column) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("headerMenu"));
    const bool valid = column >= 0 && column < columnCount();
    // Unsorted is no order at all, never a made-up value of Qt::SortOrder.
    const std::optional<Qt::SortOrder> sortOrder =
        valid ? model_->sortOrder(column) : std::optional<Qt::SortOrder>();
    const bool sorted = sortOrder.has_value();
    const Qt::SortOrder order = sortOrder.value_or(Qt::AscendingOrder);
    const bool grouped = valid && groupColumns().contains(column);

    QAction* ascending = menu->addAction(GridTexts::SortAscending, this, [this, column] {
        sortByColumn(column, Qt::AscendingOrder);
    });
    ascending->setCheckable(true);
    ascending->setChecked(sorted && order == Qt::AscendingOrder);
    ascending->setEnabled(valid);
    QAction* descending = menu->addAction(GridTexts::SortDescending, this, [this, column] {
        sortByColumn(column, Qt::DescendingOrder);
    });
    descending->setCheckable(true);
    descending->setChecked(sorted && order == Qt::DescendingOrder);
    descending->setEnabled(valid);
    // A grouped column keeps its order, because its groups are arranged by it; it has to leave the
    // grouping first.
    menu->addAction(GridTexts::ClearSorting, this, [this, column] { clearSorting(column); })
        ->setEnabled(sorted && !grouped);
    menu->addSeparator();
    menu->addAction(GridTexts::GroupByThisField, this, [this, column] { groupByColumn(column); })
        ->setEnabled(valid && !grouped);
    menu->addAction(GridTexts::RemoveFromGroup, this, [this, column] { ungroupColumn(column); })
        ->setEnabled(grouped);
    // The action is checkable, so the slot receives the new state and passes it straight to the
    // setter.
    QAction* box = menu->addAction(GridTexts::GroupByBox, this,
                                   [this](bool checked) { setGroupByBoxVisible(checked); });
    box->setCheckable(true);
    box->setChecked(groupByBoxVisible_);
    menu->addSeparator();
    QAction* footer = menu->addAction(GridTexts::Footer, this,
                                      [this](bool checked) { setFooterVisible(checked); });
    footer->setCheckable(true);
    footer->setChecked(footerVisible_);
    QAction* groupFooters = menu->addAction(
        GridTexts::GroupFooters, this, [this](bool checked) { setGroupFootersVisible(checked); });
    groupFooters->setCheckable(true);
    groupFooters->setChecked(groupFootersVisible());
    menu->addSeparator();
    // The count is there to keep the last visible column from being removed, which would leave no
    // header to open this menu on.
    int visibleColumns = 0;
    for (int c = 0; c < columnCount(); ++c) {
        visibleColumns += isColumnVisible(c) ? 1 : 0;
    }
    menu->addAction(GridTexts::RemoveThisColumn, this,
                    [this, column] { setColumnVisible(column, false); })
        ->setEnabled(valid && isColumnVisible(column) && visibleColumns > 1);
    menu->addAction(GridTexts::FieldChooser, this, [this] { showColumnChooser(); });
    menu->addSeparator();
    QMenu* alignment = menu->addMenu(GridTexts::Alignment);
    alignment->setEnabled(valid);
    auto* alignments = new QActionGroup(alignment);
    const auto current = valid ? model_->columnAlignment(column) : std::nullopt;
    for (const auto& [text, flag] : {std::pair{GridTexts::AlignLeft, Qt::AlignLeft},
                                     std::pair{GridTexts::AlignRight, Qt::AlignRight},
                                     std::pair{GridTexts::AlignCenter, Qt::AlignHCenter}}) {
        const Qt::Alignment value = flag;
        QAction* action = alignment->addAction(
            text, this, [this, column, value] { setColumnAlignment(column, value); });
        action->setCheckable(true);
        // No alignment is checked while the column has no explicit one and follows its default.
        action->setChecked(current && (*current & value));
        alignments->addAction(action);
    }
    menu->addSeparator();
    menu->addAction(GridTexts::BestFit, this, [this, column] { bestFit(column); })
        ->setEnabled(valid);
    menu->addAction(GridTexts::BestFitAllColumns, this, [this] { bestFitAll(); });
    return menu;
}

// Serves both the grid footer and the footers of groups. `groupFooterRow` only tells them apart: a
// kind chosen on one group footer is set for the column, and so applies to that column in the
// other groups too.
std::unique_ptr<QMenu> DataGrid::createFooterMenu(int column, int groupFooterRow) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("footerMenu"));
    if (column < 0 || column >= columnCount()) {
        return menu;
    }
    const bool group = groupFooterRow >= 0;
    const SummaryKind current = group ? groupSummary(column) : footerSummary(column);
    // Sum and average need numbers and are disabled for other types; minimum, maximum and count
    // stay available for them.
    const bool numeric = model_->columnType(column) == ColumnKeyType::Number;
    auto* kinds = new QActionGroup(menu.get());
    const auto add = [&](SummaryKind kind, bool enabled) {
        QAction* action =
            menu->addAction(SummaryKindMenuText(kind), this, [this, column, kind, group] {
                if (group) {
                    setGroupSummary(column, kind);
                } else {
                    setFooterSummary(column, kind);
                }
            });
        action->setCheckable(true);
        action->setChecked(current == kind);
        action->setEnabled(enabled);
        kinds->addAction(action);
    };
    add(SummaryKind::Sum, numeric);
    add(SummaryKind::Min, true);
    add(SummaryKind::Max, true);
    add(SummaryKind::Count, true);
    add(SummaryKind::Average, numeric);
    menu->addSeparator();
    add(SummaryKind::None, true);
    return menu;
}

// A column that is not grouped, or a negative one, gets the general entries alone. The sort
// entries set the group's order and leave the rest of the sorting as it is.
std::unique_ptr<QMenu> DataGrid::createGroupByBoxMenu(int column) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("groupByBoxMenu"));
    if (column >= 0 && groupColumns().contains(column)) {
        const Qt::SortOrder order = model_->sortOrder(column).value_or(Qt::AscendingOrder);
        QAction* ascending = menu->addAction(GridTexts::SortAscending, this, [this, column] {
            model_->setGroupOrder(column, Qt::AscendingOrder);
        });
        ascending->setCheckable(true);
        ascending->setChecked(order == Qt::AscendingOrder);
        QAction* descending = menu->addAction(GridTexts::SortDescending, this, [this, column] {
            model_->setGroupOrder(column, Qt::DescendingOrder);
        });
        descending->setCheckable(true);
        descending->setChecked(order == Qt::DescendingOrder);
        menu->addAction(GridTexts::RemoveFromGroup, this,
                        [this, column] { ungroupColumn(column); });
        menu->addSeparator();
    }
    const bool grouped = !groupColumns().isEmpty();
    menu->addAction(GridTexts::ExpandAll, this, [this] { expandAll(); })->setEnabled(grouped);
    menu->addAction(GridTexts::CollapseAll, this, [this] { collapseAll(); })->setEnabled(grouped);
    menu->addAction(GridTexts::ClearGrouping, this, [this] { clearGrouping(); })
        ->setEnabled(grouped);
    menu->addSeparator();
    QAction* box = menu->addAction(GridTexts::GroupByBox, this,
                                   [this](bool checked) { setGroupByBoxVisible(checked); });
    box->setCheckable(true);
    box->setChecked(groupByBoxVisible_);
    return menu;
}

void DataGrid::onViewContextMenu(const QPoint& pos) {
    const QModelIndex index = view_->indexAt(pos);
    // A scroll area gives the position in viewport coordinates, so the viewport has to do the
    // mapping and not the table, whose origin includes the header.
    const QPoint global = view_->viewport()->mapToGlobal(pos);
    if (!index.isValid()) {
        return;
    }
    switch (model_->rowKind(index.row())) {
        case GridRowKind::GroupFooter:
            execMenu(createFooterMenu(index.column(), index.row()), global);
            break;
        case GridRowKind::Group:
            // The column under the mouse says nothing on a group row, which spans the table. The
            // row's first cell carries the column it groups by.
            execMenu(createGroupByBoxMenu(
                         model_->index(index.row(), 0).data(GridModel::GroupColumnRole).toInt()),
                     global);
            break;
        case GridRowKind::Data:
            Q_EMIT dataContextMenuRequested(global);
            break;
    }
}

// ---- windows --------------------------------------------------------------------------------

ColumnChooser* DataGrid::showColumnChooser() {
    // The window is created and placed once, then shown again where the user left it. In a grid
    // 900 wide, a chooser 200 wide starts at x 676, 24 pixels from the right edge.
    if (!chooser_) {
        chooser_ = new ColumnChooser(this, this);
        const QPoint corner = mapToGlobal(QPoint(width() - chooser_->width() - 24, 40));
        chooser_->move(corner);
    }
    chooser_->show();
    chooser_->raise();
    return chooser_;
}

void DataGrid::showQuickCustomization() {
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("quickCustomizationPopup"));
    // A new popup is made on each call and deletes itself on closing, so nothing keeps a pointer
    // to it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* list = new ColumnListWidget(this, popup);
    list->setDragEnabled(false);
    layout->addWidget(list);
    // The height follows the number of columns up to a limit: 10 columns give 244 pixels, while 16
    // would give 376 and are cut to 360, leaving the list to scroll.
    popup->resize(200, std::min(360, 24 + columnCount() * 22));
    QToolButton* button = view_->quickCustomizeButton();
    popup->move(button->mapToGlobal(QPoint(0, button->height())));
    popup->show();
}

// ---- navigation ------------------------------------------------------------------------------

int DataGrid::pageRows() const {
    // A page is one row less than fits, so that one row stays in view as a landmark: 400 pixels
    // with rows of 20 give 19. The inner max avoids a division by zero and the outer one makes a
    // page move at least one row.
    return std::max(1, view_->viewport()->height() / std::max(1, view_->rowHeight()) - 1);
}

// Moves count shown rows, group rows included, and are not muted by syncing_, so a move to another
// record is reported like a click on it.
void DataGrid::navigate(NavigatorButton which) {
    const int rows = model_->rowCount();
    const int row = focusedRow();
    switch (which) {
        case NavigatorButton::First:
            view_->focusRow(0);
            break;
        case NavigatorButton::Last:
            view_->focusRow(rows - 1);
            break;
        case NavigatorButton::Prior:
            view_->focusRow(std::max(0, row - 1));
            break;
        case NavigatorButton::Next:
            view_->focusRow(std::min(rows - 1, row + 1));
            break;
        case NavigatorButton::PriorPage:
            view_->focusRow(std::max(0, row - pageRows()));
            break;
        case NavigatorButton::NextPage:
            view_->focusRow(std::min(rows - 1, row + pageRows()));
            break;
        case NavigatorButton::Refresh:
            Q_EMIT refreshRequested();
            break;
        case NavigatorButton::SaveBookmark: {
            const int source = currentSourceRow();
            if (source >= 0 && sourceModel()) {
                // The bookmark holds the record's key and not its row number, so it still finds
                // the record after sorting, filtering or a refresh. An invalid key leaves the
                // button disabled.
                bookmark_ =
                    sourceModel()->data(sourceModel()->index(source, keyColumn_), Qt::EditRole);
                navigator_->button(NavigatorButton::GotoBookmark)->setEnabled(bookmark_.isValid());
            }
            break;
        }
        case NavigatorButton::GotoBookmark:
            if (bookmark_.isValid() && sourceModel()) {
                QAbstractItemModel* source = sourceModel();
                // The source model is searched from the top and the first equal key wins. If the
                // record cannot be revealed, the focus stays where it is.
                for (int r = 0; r < source->rowCount(); ++r) {
                    if (source->data(source->index(r, keyColumn_), Qt::EditRole) == bookmark_) {
                        const int shown = model_->revealSourceRow(r);
                        if (shown >= 0) {
                            view_->focusRow(shown);
                        }
                        break;
                    }
                }
            }
            break;
        case NavigatorButton::Filter:
            showFilterBuilder();
            break;
        default:
            break;
    }
    // Sent after the action has run, also for buttons without a case above, so that listeners see
    // the resulting state.
    Q_EMIT navigatorButtonClicked(which);
}

void DataGrid::updateNavigatorInfo() {
    const int source = currentSourceRow();
    int position = 0;
    if (source >= 0) {
        // The position is the record's place among the records in display order, counted from 1.
        // With source rows 5, 2, 9 in that order, record 2 is number 2. It is 0 when no record is
        // focused or the record is not in the list.
        const std::vector<int>& rows = model_->orderedSourceRows();
        const auto found = std::find(rows.begin(), rows.end(), source);
        position = found == rows.end() ? 0 : static_cast<int>(found - rows.begin()) + 1;
    }
    navigator_->setRecordInfo(position, model_->filteredRowCount());
}

// ---- views ----------------------------------------------------------------------------------

GridViewState DataGrid::viewState() const {
    // Columns are recorded by name, so that applyViewState() can match them in a grid whose
    // columns have another order.
    GridViewState state;
    state.footerVisible = footerVisible_;
    state.groupByBoxVisible = groupByBoxVisible_;
    state.groupFootersVisible = groupFootersVisible();
    state.newItemRowVisible = newItemRowVisible_;
    state.filter = model_->filter().isEmpty()
                       ? QString()
                       : SerializeFilter(model_->filter(), [this](int c) { return columnName(c); });
    state.filterActive = model_->isFilterActive();
    state.recentFilters = recentFilters_;
    const QList<int> groups = groupColumns();
    for (int column = 0; column < columnCount(); ++column) {
        GridColumnViewState c;
        c.name = columnName(column);
        c.position = visualIndex(column);
        c.width = columnWidth(column);
        c.visible = isColumnVisible(column);
        c.alignment = model_->columnAlignment(column);
        c.sortOrder = model_->sortOrder(column);
        c.sortIndex = model_->sortIndex(column);
        c.groupIndex = static_cast<int>(groups.indexOf(column));
        // A grouped column is hidden, so its `visible` is false and would lose what the user had
        // chosen. The stored visibility is saved beside it for the time when it is ungrouped.
        c.visibleBeforeGrouping =
            c.groupIndex >= 0 ? visibleBeforeGrouping_.value(column, true) : c.visible;
        c.footerSummary = model_->footerSummary(column);
        c.groupSummary = model_->groupSummary(column);
        state.columns.push_back(std::move(c));
    }
    return state;
}

// Applies a view in a fixed order: model settings first, then column order, widths and visibility,
// and the recent filters last. Grouping hides columns as a side effect, so visibility set before
// it would be undone.
void DataGrid::applyViewState(const GridViewState& state) {
    setFooterVisible(state.footerVisible);
    setGroupByBoxVisible(state.groupByBoxVisible);
    setNewItemRowVisible(state.newItemRowVisible);

    // The columns the view records and this grid has; the rest stay out of sight.
    std::vector<std::pair<int, const GridColumnViewState*>> known;
    QList<int> seen;
    for (const GridColumnViewState& c : state.columns) {
        const int column = columnByName(c.name);
        // Names this grid lacks are skipped, and if two entries resolve to the same column the
        // first one counts. The stored pointers refer into `state`, which outlives this call.
        if (column >= 0 && !seen.contains(column)) {
            seen << column;
            known.emplace_back(column, &c);
        }
    }

    {
        // The model's changes are made inside one batch, and the block closes it before the
        // columns are placed below.
        GridModel::Batch batch(*model_);
        model_->setGroupFootersVisible(state.groupFootersVisible);
        std::vector<std::pair<int, const GridColumnViewState*>> grouped;
        for (const auto& entry : known) {
            if (entry.second->groupIndex >= 0) {
                grouped.push_back(entry);
            }
        }
        // Only the order of the group indexes counts. If a column is missing and 0, 2 and 5
        // remain, they become levels 0, 1 and 2.
        std::stable_sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) {
            return a.second->groupIndex < b.second->groupIndex;
        });
        QList<int> groups;
        for (const auto& [column, c] : grouped) {
            groups << column;
        }
        model_->setGroupColumns(groups);
        // The orders follow setGroupColumns() because setGroupOrder() works on columns that are
        // already grouped.
        for (const auto& [column, c] : grouped) {
            model_->setGroupOrder(column, c->sortOrder.value_or(Qt::AscendingOrder));
        }

        std::vector<std::pair<int, const GridColumnViewState*>> sorted;
        for (const auto& entry : known) {
            // Grouped columns have just been given their order, so only the others go into the
            // sort keys.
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
        model_->setSortKeys(keys);

        // Everything is reset first, so that columns the view does not mention do not keep
        // summaries or alignments from the previous one.
        for (int column = 0; column < columnCount(); ++column) {
            model_->setFooterSummary(column, SummaryKind::None);
            model_->setGroupSummary(column, SummaryKind::None);
            model_->setColumnAlignment(column, std::nullopt);
        }
        for (const auto& [column, c] : known) {
            model_->setFooterSummary(column, c->footerSummary);
            model_->setGroupSummary(column, c->groupSummary);
            model_->setColumnAlignment(column, c->alignment);
        }

        // A view whose filter is empty or does not parse clears the present filter instead of
        // leaving it in place.
        GridFilter filter;
        if (!state.filter.isEmpty()) {
            if (const auto parsed = ParseFilter(
                    state.filter, [this](const QString& name) { return columnByName(name); })) {
                filter = *parsed;
            }
        }
        model_->setFilter(filter);
        model_->setFilterActive(state.filterActive);
    }

    // Order, widths and visibility after grouping, which hides grouped columns.
    std::vector<std::pair<int, const GridColumnViewState*>> placed = known;
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        // Columns without a position go last: positions 3, -1 and 0 are placed in the order 0, 3,
        // -1.
        const int pa = a.second->position < 0 ? INT_MAX : a.second->position;
        const int pb = b.second->position < 0 ? INT_MAX : b.second->position;
        return pa < pb;
    });
    int next = 0;
    // Filling positions from the left never disturbs a column already placed, because each move
    // takes a column from further right. Columns the view does not mention end up after the
    // others.
    for (const auto& [column, c] : placed) {
        moveColumn(column, next++);
    }
    for (int column = 0; column < columnCount(); ++column) {
        if (!seen.contains(column)) {
            setColumnVisible(column, false);
        }
    }
    for (const auto& [column, c] : known) {
        if (c->width > 0) {
            setColumnWidth(column, c->width);
        }
        if (c->groupIndex >= 0 && groupColumns().contains(column)) {
            // Replaces the value onGroupingChanged() stored from the state before this view, so
            // that ungrouping later restores what the view recorded.
            visibleBeforeGrouping_.insert(column, c->visibleBeforeGrouping);
            setColumnVisible(column, false);
        } else {
            setColumnVisible(column, c->visible);
        }
    }
    // Done once the view's own filter is set, because this call puts the filter in use at the
    // front of the list.
    setRecentFilters(state.recentFilters);
    filterBar_->setFilter(filterText(), model_->isFilterActive());
    Q_EMIT columnsChanged();
}

}  // namespace tarsell
