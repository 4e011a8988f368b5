// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/gridmodel.h"

#include "tabular/rowprefetch.h"

#include <algorithm>

namespace tarsell {

// Presents a source model's rows to Qt views in the order a RowLayout arranges them, passing cell
// reads through to the source and answering group and footer rows itself. Changes of the source's
// shape open a reset that sourceReset() closes, while changes of the arrangement go through
// relayout(), which a live Batch puts off until the outermost one ends. Both ways meet in
// computeLayout(), which has to run between beginResetModel() and endResetModel(). After
// setSourceModel() the views may be given only the first rows, until showAllRows() inserts the
// rest.
GridModel::Batch::Batch(GridModel& model) : model_(model) {
    ++model_.batch_;
}

GridModel::Batch::~Batch() {
    // Nested batches only count down; the outermost one lays out, and only if something asked for
    // it. The count is already 0 here, so relayout() does its work instead of putting it off
    // again.
    if (--model_.batch_ == 0 && model_.dirty_) {
        model_.dirty_ = false;
        const int pending = model_.pending_;
        // The flags are cleared before relayout() because its signals may lead a listener to open
        // a batch of its own, which must start from a clean state.
        model_.pending_ = 0;
        model_.relayout(pending);
    }
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

void GridModel::setSourceModel(QAbstractItemModel* model, int shownRows) {
    beginResetModel();
    // The old source is disconnected before source_ changes, so that its later signals can't reset
    // a grid that no longer shows it.
    for (const QMetaObject::Connection& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
    source_ = model;
    arrangement() = RowArrangement{};
    layout_.clearExpansion();
    footerSummaries_.clear();
    groupSummaries_.clear();
    alignments_.clear();
    clearKeys();
    sourceColumns_ = source_ ? source_->columnCount() : 0;
    connectSource();
    computeLayout();
    // The hold comes after computeLayout(), which ends any hold. With 5000 rows and shownRows 200
    // the views see 200 rows; with 150 rows nothing is held, and a negative shownRows never holds.
    if (shownRows >= 0 && layout_.rowCount() > shownRows) {
        heldAfter_ = shownRows;
    }
    endResetModel();
}

void GridModel::showAllRows() {
    if (heldAfter_ < 0) {
        return;
    }
    const int shown = heldAfter_;
    const int all = layout_.rowCount();
    if (all > shown) {
        // rowCount() must still give the old count when the insertion is announced and the new one
        // when it ends, so the hold is lifted between the two calls. Holding at 200 of 5000 rows
        // announces rows 200 to 4999.
        beginInsertRows(QModelIndex(), shown, all - 1);
        heldAfter_ = -1;
        endInsertRows();
    } else {
        heldAfter_ = -1;
    }
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && holdsRows();
}

// The whole rest is handed over at once, not in portions, so one call is enough and canFetchMore()
// is false afterwards.
void GridModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) {
        showAllRows();
    }
}

void GridModel::connectSource() {
    if (!source_) {
        return;
    }
    QAbstractItemModel* m = source_;
    // Any change of the source's shape re-reads the keys and recomputes the layout; the
    // grid stays in a reset between the "about to" and the "done" signals so that no view
    // reads rows that are going away.
    const auto begin = [this] {
        // The flag lets only the first "about to" signal open a reset, since one change of the
        // source may announce itself more than once and Qt's resets must be paired.
        if (!sourceResetting_) {
            sourceResetting_ = true;
            beginResetModel();
        }
    };
    const auto end = [this] { sourceReset(); };
    connections_ << connect(m, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                 << connect(m, &QAbstractItemModel::modelReset, this, end)
                 << connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                 << connect(m, &QAbstractItemModel::layoutChanged, this, end)
                 << connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this, begin)
                 << connect(m, &QAbstractItemModel::rowsInserted, this, end)
                 << connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin)
                 << connect(m, &QAbstractItemModel::rowsRemoved, this, end)
                 << connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, begin)
                 << connect(m, &QAbstractItemModel::rowsMoved, this, end)
                 << connect(m, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                 << connect(m, &QAbstractItemModel::columnsInserted, this, end)
                 << connect(m, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                 << connect(m, &QAbstractItemModel::columnsRemoved, this, end)
                 << connect(m, &QAbstractItemModel::columnsAboutToBeMoved, this, begin)
                 << connect(m, &QAbstractItemModel::columnsMoved, this, end)
                 << connect(m, &QAbstractItemModel::dataChanged, this,
                            &GridModel::sourceDataChanged)
                 << connect(m, &QAbstractItemModel::headerDataChanged, this,
                            [this](Qt::Orientation orientation, int first, int last) {
                                // Only horizontal headers are passed on: a source row number is
                                // not a row of the grid.
                                if (orientation == Qt::Horizontal) {
                                    Q_EMIT headerDataChanged(orientation, first, last);
                                }
                            })
                 << connect(m, &QObject::destroyed, this, [this] {
                        // The source is already being destroyed, so nothing here may call it.
                        // source_ is nulled first because clearKeys() hands it to the layout and
                        // computeLayout() works from there.
                        beginResetModel();
                        source_ = nullptr;
                        connections_.clear();
                        clearKeys();
                        sourceColumns_ = 0;
                        computeLayout();
                        endResetModel();
                    });
}

void GridModel::sourceReset() {
    clearKeys();
    const int columns = source_ ? source_->columnCount() : 0;
    if (columns != sourceColumns_) {
        sourceColumns_ = columns;
        // Settings are held by column index, so those past the new end must go before the next
        // layout uses them. When 5 columns become 3, the sort keys, groups, filters, summaries and
        // alignments of columns 3 and 4 are dropped and those of 0 to 2 stay.
        const auto outside = [columns](int c) { return c < 0 || c >= columns; };
        RowArrangement& a = arrangement();
        a.sortKeys.removeIf([&](const GridSortKey& k) { return outside(k.column); });
        a.groupColumns.removeIf(outside);
        a.filter.columns.erase(
            std::remove_if(a.filter.columns.begin(), a.filter.columns.end(),
                           [&](const ColumnFilter& f) { return outside(f.column); }),
            a.filter.columns.end());
        footerSummaries_.removeIf([&](auto it) { return outside(it.key()); });
        groupSummaries_.removeIf([&](auto it) { return outside(it.key()); });
        alignments_.removeIf([&](auto it) { return outside(it.key()); });
    }
    if (sourceResetting_) {
        // The reset is already open, so the layout is computed directly: relayout() would open a
        // second one, or leave the work to a batch while the views wait.
        computeLayout();
        // Cleared before the reset ends, so that value changes made by whoever reacts to it are no
        // longer ignored.
        sourceResetting_ = false;
        endResetModel();
    } else {
        // A "done" signal without its "about to" has opened no reset, so relayout() brings its
        // own.
        relayout(0);
    }
}

// Drops what was derived from the source's values. The layout is given source_ as it is now, so
// callers that change source_ do it first.
void GridModel::clearKeys() {
    layout_.setSource(source_);
    decimals_.clear();
    groupTexts_.clear();
}

const ColumnKeys& GridModel::keys(int column) const {
    return layout_.keys(column);
}

// Tells whether new values in a column can move rows or change a summary. If not,
// sourceDataChanged() can repaint cells instead of laying out everything.
bool GridModel::columnUsed(int column) const {
    return layout_.arrangementUses(column) || footerSummary(column) != SummaryKind::None ||
           groupSummary(column) != SummaryKind::None;
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // During a reset of the source, single changes are skipped, because sourceReset() reads
    // everything anew at its end.
    if (!topLeft.isValid() || !bottomRight.isValid() || sourceResetting_) {
        return;
    }
    const int firstColumn = std::max(0, topLeft.column());
    const int lastColumn = std::min(sourceColumns_ - 1, bottomRight.column());
    // The layout gets the new values before any relayout(), which would otherwise arrange the rows
    // by the old ones.
    layout_.updateValues(topLeft.row(), bottomRight.row(), firstColumn, lastColumn);
    bool layoutAffected = false;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        decimals_.remove(column);
        layoutAffected = layoutAffected || columnUsed(column);
    }
    if (layoutAffected) {
        relayout(0);
        return;
    }
    // Neighbouring source rows may be far apart in the grid, so each is announced alone: source
    // rows 4 to 6 may be shown at 10, at 2 and not at all (-1). Rows still held back are skipped
    // too, as the views don't know them yet.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = rowOfSourceRow(row);
        if (shown >= 0 && shown < rowCount()) {
            Q_EMIT dataChanged(index(shown, firstColumn), index(shown, lastColumn));
        }
    }
}

// Every change that needs a full layout comes through here. In a batch only the wish and its
// signals are kept, merged as bits: sorting (1) and filter (4) make 5, and each signal is sent
// once at the end.
void GridModel::relayout(int pendingSignals) {
    if (batch_ > 0) {
        dirty_ = true;
        pending_ |= pendingSignals;
        return;
    }
    beginResetModel();
    computeLayout();
    endResetModel();
    // Sent after the reset has ended, so that listeners read the new rows.
    emitPending(pendingSignals);
}

// The order is fixed whatever the order of the changes: filter, grouping, sorting, summaries.
void GridModel::emitPending(int pendingSignals) {
    if (pendingSignals & PendingFilter) {
        Q_EMIT filterChanged();
    }
    if (pendingSignals & PendingGrouping) {
        Q_EMIT groupingChanged();
    }
    if (pendingSignals & PendingSorting) {
        Q_EMIT sortingChanged();
    }
    if (pendingSignals & PendingSummaries) {
        Q_EMIT summariesChanged();
    }
}

void GridModel::computeLayout() {
    heldAfter_ = -1;  // always inside a reset: the views take every row anew
    // These texts are kept by group number, and after a new layout the same number may mean
    // another group.
    groupTexts_.clear();
    layout_.compute();
    computeFooters();
}

// The model is a flat table even when grouped: group rows are ordinary top-level rows, so no index
// has children.
int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return heldAfter_ >= 0 ? std::min(heldAfter_, layout_.rowCount()) : layout_.rowCount();
}

// The extra column has the index sourceColumns_, which validColumn() rejects; it therefore has no
// caption, header data, filter or sort key.
int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !source_ ? 0 : sourceColumns_ + 1;
}

QString GridModel::columnCaption(int column) const {
    if (!source_ || !validColumn(column)) {
        return {};
    }
    return source_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

GridRowKind GridModel::rowKind(int row) const {
    return layout_.rowKind(row);
}

int GridModel::sourceRow(int row) const {
    return layout_.sourceRow(row);
}

int GridModel::rowOfSourceRow(int source) const {
    return layout_.rowOfSourceRow(source);
}

int GridModel::revealSourceRow(int source) {
    // A row already shown, or filtered out, changes nothing: the view keeps its rows.
    bool resetting = false;
    // The layout calls back before it changes the rows, so the reset opens only when groups really
    // have to be expanded.
    const int row = layout_.revealSourceRow(source, [&] {
        beginResetModel();
        resetting = true;
    });
    if (resetting) {
        endResetModel();
    }
    // Runs after the reset has ended, since showAllRows() may announce an insertion. A
    // filtered-out row gives -1 and leaves the hold alone.
    if (row >= rowCount()) {
        showAllRows();
    }
    return row;
}

int GridModel::visibleRowContaining(int source) const {
    return layout_.visibleRowContaining(source);
}

void GridModel::prepareRows(int first, int last) const {
    // A source that doesn't implement RowPrefetch is left alone; its cells are simply read one by
    // one through data().
    const auto* prefetch = dynamic_cast<const RowPrefetch*>(source_.data());
    if (!prefetch) {
        return;
    }
    std::vector<int> rows;
    for (int row = std::max(0, first); row <= last && row < rowCount(); ++row) {
        const int source = layout_.sourceRow(row);
        if (source >= 0) {
            rows.push_back(source);
        }
    }
    prefetch->prefetchRows(rows);
}

int GridModel::groupLevel(int row) const {
    return layout_.groupLevel(row);
}

// Answers in two halves. Record rows give the row roles themselves and pass the rest to the
// source; group and group footer rows have no source row and are answered from their group.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_ || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    const int sourceRow = layout_.sourceRow(row);
    if (sourceRow >= 0) {
        switch (role) {
            case RowKindRole:
                return static_cast<int>(GridRowKind::Data);
            case SourceRowRole:
                return sourceRow;
            case GroupLevelRole:
                // A record counts as one level deeper than its innermost group: grouped by two
                // columns, the groups have levels 0 and 1 and the record 2.
                return static_cast<int>(groupColumns().size());
            default:
                break;
        }
        // The indentation column answers the row roles above but has no cell in the source to ask.
        if (column >= sourceColumns_) {
            return {};
        }
        if (role == Qt::TextAlignmentRole) {
            const auto found = alignments_.constFind(column);
            if (found != alignments_.cend()) {
                // Only the horizontal part is stored, so the vertical centring is added here.
                // Without an entry the source's own alignment applies.
                return QVariant::fromValue(*found | Qt::AlignVCenter);
            }
        }
        return source_->data(source_->index(sourceRow, column), role);
    }
    const int group = layout_.groupOfRow(row);
    const bool footer = layout_.rowKind(row) == GridRowKind::GroupFooter;
    const RowLayout::Group& g = layout_.groups()[static_cast<std::size_t>(group)];
    switch (role) {
        case RowKindRole:
            return static_cast<int>(footer ? GridRowKind::GroupFooter : GridRowKind::Group);
        case GroupLevelRole:
            return g.level;
        case GroupExpandedRole:
            return g.expanded;
        case GroupCountRole:
            // The group covers the half-open range from begin to end in the ordered rows: 10 to 14
            // makes 4 records.
            return g.end - g.begin;
        case GroupColumnRole:
            return groupColumns()[g.level];
        case GroupValueTextRole:
            return groupValueText(group);
        case GroupSummaryTextRole:
            return groupSummaryText(group);
        case SourceRowRole:
            return -1;
        default:
            break;
    }
    if (footer) {
        if (column >= sourceColumns_) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return groupFooterText(row, column);
        }
        if (role == Qt::TextAlignmentRole) {
            const auto found = alignments_.constFind(column);
            if (found != alignments_.cend()) {
                return QVariant::fromValue(*found | Qt::AlignVCenter);
            }
            // A footer cell without an alignment of its own lines up with the records above it by
            // asking the source about the group's first one. This relies on a group holding at
            // least one record.
            const int first = layout_.orderedRows()[static_cast<std::size_t>(g.begin)];
            return source_->data(source_->index(first, column), role);
        }
        return {};
    }
    // The text doesn't depend on the column, so every cell of the group row gives the same one:
    // caption "City", value "Rome" and summary "3" make "City : Rome (3)".
    if (role == Qt::DisplayRole) {
        return columnCaption(groupColumns()[g.level]) + QStringLiteral(" : ") +
               groupValueText(group) + QStringLiteral(" (") + groupSummaryText(group) +
               QLatin1Char(')');
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!source_ || orientation != Qt::Horizontal || !validColumn(section)) {
        return {};
    }
    // The source's alignment is withheld from headers, so the header view uses its default.
    if (role == Qt::TextAlignmentRole) {
        return {};
    }
    return source_->headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::optional<Qt::Alignment> GridModel::columnAlignment(int column) const {
    const auto found = alignments_.constFind(column);
    if (found == alignments_.cend()) {
        return std::nullopt;
    }
    return *found;
}

// Passing no alignment removes the column's own one, and its cells follow the source again.
void GridModel::setColumnAlignment(int column, std::optional<Qt::Alignment> alignment) {
    if (!validColumn(column) || columnAlignment(column) == alignment) {
        return;
    }
    if (alignment) {
        alignments_.insert(column, *alignment & Qt::AlignHorizontal_Mask);
    } else {
        alignments_.remove(column);
    }
    // Without rows the last index would be row -1, so there is nothing to repaint;
    // columnAlignmentChanged is still sent.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
    }
    Q_EMIT columnAlignmentChanged(column);
}

int GridModel::findPrefix(int column, const QString& prefix, int from) const {
    return layout_.findPrefix(column, prefix, from);
}

}  // namespace tarsell
