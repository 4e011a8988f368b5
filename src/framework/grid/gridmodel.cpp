/*
 * Rearranges a flat source model into grid rows: sorted, filtered and grouped data rows, with
 * group rows and group footers among them. Setters for sorting, grouping and filtering clean their
 * input, store it in the arrangement and call relayout(), which recomputes the RowLayout inside a
 * model reset and then emits the matching signals; an open Batch postpones that work. Changes in
 * the source lead to the same recomputation through sourceReset() or sourceDataChanged(). data()
 * maps a grid row back to a source row or a group, and the cached group texts, decimals and
 * footers must be dropped whenever the values under them change.
 */
#include "framework/grid/gridmodel.h"

#include "data/numeric.h"

#include "framework/grid/gridtexts.h"
#include "tabular/rowprefetch.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarsell {

// Batches nest by counting. With two open, batch_ goes 1, 2, 1, 0, and only the step to 0
// recomputes the layout, once for all the changes made in between.
GridModel::Batch::Batch(GridModel& model) : model_(model) {
    ++model_.batch_;
}

GridModel::Batch::~Batch() {
    if (--model_.batch_ == 0 && model_.dirty_) {
        // The flags are taken and cleared before relayout() runs, so a slot that changes the grid
        // in answer to its signals starts from a clean state and its own request is not lost.
        model_.dirty_ = false;
        const int pending = model_.pending_;
        model_.pending_ = 0;
        model_.relayout(pending);
    }
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

// A new source starts with nothing arranged: sort keys, groups, filter, the group footer switch,
// summaries and alignments all refer to columns by number and would point at unrelated columns.
// The old connections go first so that the former source can no longer reset this model.
void GridModel::setSourceModel(QAbstractItemModel* model) {
    beginResetModel();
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
    endResetModel();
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
        // A second "about to" signal must not open a second reset, since sourceReset() closes only
        // one.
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
                                // Vertical sections of the source number its own rows, which do
                                // not match the grid's rows, so only horizontal changes are passed
                                // on. Column numbers are the same on both sides.
                                if (orientation == Qt::Horizontal) {
                                    Q_EMIT headerDataChanged(orientation, first, last);
                                }
                            })
                 << connect(m, &QObject::destroyed, this, [this] {
                        beginResetModel();
                        source_ = nullptr;
                        // Qt drops the connections of a destroyed sender by itself; only the
                        // handles are left to forget.
                        connections_.clear();
                        clearKeys();
                        sourceColumns_ = 0;
                        computeLayout();
                        endResetModel();
                    });
}

// Ends a change of the source's shape. If an "about to" signal opened a reset, the layout is
// computed at once and the reset closed, even inside a Batch, because views are waiting in it.
// Without an open reset the work goes through relayout(), which a Batch can postpone.
void GridModel::sourceReset() {
    clearKeys();
    const int columns = source_ ? source_->columnCount() : 0;
    if (columns != sourceColumns_) {
        sourceColumns_ = columns;
        // Going from 10 columns to 8 drops whatever was set on columns 8 and 9 and leaves 0 to 7
        // as they were. Left in place, those settings would make the layout ask the source for
        // columns it no longer has.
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
        computeLayout();
        sourceResetting_ = false;
        endResetModel();
    } else {
        relayout(0);
    }
}

// Decimals and group texts are derived from source values, so they are dropped together with the
// layout's hold on the old ones.
void GridModel::clearKeys() {
    layout_.setSource(source_);
    decimals_.clear();
    groupTexts_.clear();
}

const ColumnKeys& GridModel::keys(int column) const {
    return layout_.keys(column);
}

// Tells whether a changed value in this column can alter more than its own cell: the order,
// grouping or filtering of rows, or a summary.
bool GridModel::columnUsed(int column) const {
    return layout_.arrangementUses(column) || footerSummary(column) != SummaryKind::None ||
           groupSummary(column) != SummaryKind::None;
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // During a source reset nothing is done here, since sourceReset() will read everything again.
    if (!topLeft.isValid() || !bottomRight.isValid() || sourceResetting_) {
        return;
    }
    const int firstColumn = std::max(0, topLeft.column());
    const int lastColumn = std::min(sourceColumns_ - 1, bottomRight.column());
    // The stored keys must be refreshed before relayout(), which arranges the rows by them.
    layout_.updateValues(topLeft.row(), bottomRight.row(), firstColumn, lastColumn);
    bool layoutAffected = false;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        decimals_.remove(column);
        layoutAffected = layoutAffected || columnUsed(column);
    }
    // One used column in the range is enough for a full relayout. A source that reports whole
    // rows, as DeclarationTableModel does, therefore causes one on each edit while any column is
    // in use.
    if (layoutAffected) {
        relayout(0);
        return;
    }
    // Neighbouring source rows may lie far apart in the grid, so each is mapped and reported
    // separately. A negative result means the row is not shown and has nothing to repaint.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = rowOfSourceRow(row);
        if (shown >= 0) {
            Q_EMIT dataChanged(index(shown, firstColumn), index(shown, lastColumn));
        }
    }
}

// Inside a Batch only the need for a layout and the signal bits are noted; the bits are combined
// with OR, so each signal is sent once however often it was asked for. Outside, the signals follow
// endResetModel(), so listeners already read the new rows.
void GridModel::relayout(int pendingSignals) {
    if (batch_ > 0) {
        dirty_ = true;
        pending_ |= pendingSignals;
        return;
    }
    beginResetModel();
    computeLayout();
    endResetModel();
    emitPending(pendingSignals);
}

// Sends one signal for each bit set, in a fixed order: PendingGrouping with PendingSorting gives
// groupingChanged() first, then sortingChanged(). A value of 0 sends nothing.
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
    // Group texts are cached by group number, and the same number may stand for another group
    // after compute().
    groupTexts_.clear();
    layout_.compute();
    // Has to follow compute(), because the footers are summarized from the layout it produces.
    computeFooters();
}

void GridModel::computeFooters() {
    footerValues_.clear();
    for (auto it = footerSummaries_.cbegin(); it != footerSummaries_.cend(); ++it) {
        // A column without a usable summary gets no entry, so footerValue() returns an invalid
        // value and footerText() an empty string for it.
        if (it.value() != SummaryKind::None && validColumn(it.key())) {
            footerValues_.insert(it.key(), layout_.summarize(it.key(), it.value()));
        }
    }
}

void GridModel::forgetGroupTexts() {
    groupTexts_.clear();
}

// Finds how many decimals summaries of this column should show and caches the answer, as it may
// take a pass over all source rows. Columns that are not numeric, or hold only blanks, get 0.
// sourceDataChanged() and clearKeys() drop the cached figure.
int GridModel::columnDecimals(int column) const {
    const auto cached = decimals_.constFind(column);
    if (cached != decimals_.cend()) {
        return *cached;
    }
    int decimals = 0;
    const ColumnKeys& k = keys(column);
    if (k.type() == ColumnKeyType::Number) {
        // Decimals as the column shows them: a formatted text tells; raw numbers get two
        // when any value has a fraction.
        const QChar point = QLocale().decimalPoint().front();
        bool fraction = false;
        for (int row = 0; row < k.size(); ++row) {
            // A blank row may show an empty text, which would wrongly settle the count at 0.
            if (k.isBlank(row)) {
                continue;
            }
            const QVariant shown = source_->data(source_->index(row, column), Qt::DisplayRole);
            if (shown.typeId() == QMetaType::QString) {
                const QString text = shown.toString();
                // Counts the digits that follow the last decimal point and stops at the first
                // other character, so with a point as separator "1,234.50 x" gives 2. Without a
                // separator, at is -1 and the count stays 0.
                const qsizetype at = text.lastIndexOf(point);
                qsizetype digits = 0;
                while (at >= 0 && at + 1 + digits < text.size() &&
                       text.at(at + 1 + digits).isDigit()) {
                    ++digits;
                }
                decimals = static_cast<int>(std::min<qsizetype>(digits, 6));
                // The first non-blank formatted text settles the matter for the whole column, so
                // fractions seen in earlier raw values no longer count.
                fraction = false;
                break;
            }
            const double value = k.number(row);
            // The loop goes on after a fraction is found, because a later row may still supply a
            // formatted text, which takes precedence.
            fraction = fraction || value != std::floor(value);
        }
        if (fraction) {
            decimals = 2;
        }
    }
    decimals_.insert(column, decimals);
    return decimals;
}

QString GridModel::summaryValueText(int column, SummaryKind kind, const QVariant& value) const {
    if (!value.isValid() || kind == SummaryKind::None) {
        return {};
    }
    switch (value.typeId()) {
        case QMetaType::Double: {
            int decimals = columnDecimals(column);
            if (kind == SummaryKind::Average) {
                // An average can have a fraction where the values have none: 1 and 2 average 1.5,
                // which no decimals would misstate.
                decimals = std::max(decimals, 2);
            }
            return FormatGrouped(value.toDouble(), decimals);
        }
        case QMetaType::LongLong:
            return FormatGrouped(static_cast<double>(value.toLongLong()), 0);
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        default:
            break;
    }
    return value.toString();
}

QString GridModel::summaryText(int column, SummaryKind kind, const QVariant& value) const {
    // Returns early so that a label is never left standing without a value after it.
    if (!value.isValid() || kind == SummaryKind::None) {
        return {};
    }
    return SummaryKindLabel(kind) + QStringLiteral(": ") + summaryValueText(column, kind, value);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : layout_.rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    // One column more than the source has. With 5 source columns the count is 6, and column 5 has
    // no source column behind it, so data() gives it no text on data and footer rows.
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
    // The reset is opened from the callback and closed only if it was opened, which keeps the
    // begin and end calls paired when no rows change.
    const int row = layout_.revealSourceRow(source, [&] {
        beginResetModel();
        resetting = true;
    });
    if (resetting) {
        endResetModel();
    }
    return row;
}

int GridModel::visibleRowContaining(int source) const {
    return layout_.visibleRowContaining(source);
}

// Passes the source the rows about to be shown, if it implements RowPrefetch, so it can load them
// together. Grid rows from first to last, both included, are clipped to the grid and mapped to
// source rows; group rows and footers have none and are skipped. Without a source the cast gives
// null and nothing happens.
void GridModel::prepareRows(int first, int last) const {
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

QString GridModel::groupValueText(int group) const {
    const RowLayout::Group& g = layout_.groups()[static_cast<std::size_t>(group)];
    const int column = groupColumns()[g.level];
    // The rows of a group share its value, so the first one supplies the display text. begin
    // indexes the ordered rows, not the source, hence the lookup.
    const int sample = layout_.orderedRows()[static_cast<std::size_t>(g.begin)];
    const QString text = source_->data(source_->index(sample, column), Qt::DisplayRole).toString();
    return text.isEmpty() ? GridTexts::EmptyGroupValue : text;
}

// Builds the record count followed by each group summary that has a value, joined by "; ", and
// caches the result under the group number. Setting a summary or recomputing the layout empties
// that cache.
QString GridModel::groupSummaryText(int group) const {
    const auto cached = groupTexts_.constFind(group);
    if (cached != groupTexts_.cend()) {
        return *cached;
    }
    const RowLayout::Group& g = layout_.groups()[static_cast<std::size_t>(group)];
    QStringList parts;
    // end lies one past the last row: begin 10 and end 14 make 4 records.
    const int count = g.end - g.begin;
    parts << FormatGrouped(count, 0) + QLatin1Char(' ') +
                 (count == 1 ? GridTexts::OneRecordSuffix : GridTexts::RecordsSuffix);
    QList<int> columns = groupSummaries_.keys();
    // Sorting the keys puts the parts in column order, whatever order the container returns them
    // in.
    std::sort(columns.begin(), columns.end());
    for (int column : columns) {
        const SummaryKind kind = groupSummaries_.value(column);
        const QVariant value = layout_.summarize(column, kind, group);
        if (value.isValid()) {
            parts << columnCaption(column) + QLatin1Char(' ') + summaryText(column, kind, value);
        }
    }
    const QString text = parts.join(QStringLiteral("; "));
    groupTexts_.insert(group, text);
    return text;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_ || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    const int sourceRow = layout_.sourceRow(row);
    // A source row number marks a data row; group rows and footers give a negative one and are
    // handled further down. The grid's own roles are answered before the column test, so they also
    // work in the extra last column.
    if (sourceRow >= 0) {
        switch (role) {
            case RowKindRole:
                return static_cast<int>(GridRowKind::Data);
            case SourceRowRole:
                return sourceRow;
            case GroupLevelRole:
                return static_cast<int>(groupColumns().size());
            default:
                break;
        }
        if (column >= sourceColumns_) {
            return {};
        }
        if (role == Qt::TextAlignmentRole) {
            const auto found = alignments_.constFind(column);
            if (found != alignments_.cend()) {
                // Stored alignments hold only the horizontal part, so the vertical one is added
                // here.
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
            // With no alignment set, the footer takes that of the group's first record, so totals
            // line up with the values above them.
            const int first = layout_.orderedRows()[static_cast<std::size_t>(g.begin)];
            return source_->data(source_->index(first, column), role);
        }
        return {};
    }
    // A group row returns its whole line, caption, value and summaries, whichever column is asked.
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
    // The source's header alignment is not passed on, which leaves the choice to the view.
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

// Keeps the first key of each column and drops unknown columns: 3 ascending followed by 3
// descending leaves 3 ascending. Grouped columns are refused because their direction lives in
// groupOrders, and no column may be in both lists. An unchanged result causes no reset, so the
// view keeps its state.
void GridModel::setSortKeys(const QList<GridSortKey>& keys) {
    QList<GridSortKey> valid;
    for (const GridSortKey& key : keys) {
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

// With keepOthers, a column already sorted changes direction in place and keeps its rank, and a
// new one goes last. From 2 and 5 ascending, asking for 2 descending gives 2 descending, 5
// ascending; without keepOthers only 2 remains.
void GridModel::sortByColumn(int column, Qt::SortOrder order, bool keepOthers) {
    if (!validColumn(column)) {
        return;
    }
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

std::optional<Qt::SortOrder> GridModel::sortOrder(int column) const {
    // A grouped column has no sort key. Its direction comes from groupOrders, where a missing
    // entry means ascending.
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

// Gives the column's rank among the sort keys, 0 being the strongest. Grouped columns give -1
// although sortOrder() reports a direction for them.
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
    for (int column : valid) {
        if (!a.groupColumns.contains(column)) {
            // A sorted column keeps its direction as the group's order.
            const auto found =
                std::find_if(a.sortKeys.begin(), a.sortKeys.end(),
                             [column](const GridSortKey& k) { return k.column == column; });
            if (found != a.sortKeys.end()) {
                a.groupOrders.insert(column, found->order);
                // The key is removed so that the column is not both sorted and grouped. Sorting by
                // 4 descending and then grouping by 4 leaves no sort key and a descending group
                // order.
                a.sortKeys.erase(found);
            }
        }
    }
    // Must run while a.groupColumns still holds the old list. A column that leaves the grouping
    // loses its direction, so grouping by it again later starts from its sort key or ascending.
    for (int column : a.groupColumns) {
        if (!valid.contains(column)) {
            a.groupOrders.remove(column);
        }
    }
    a.groupColumns = valid;
    // Expansion belongs to the groups of the old arrangement and cannot be carried over to new
    // ones.
    layout_.clearExpansion();
    relayout(PendingGrouping | PendingSorting);
}

void GridModel::groupByColumn(int column, int position) {
    QList<int> columns = groupColumns();
    // The column is taken out first, so position counts the remaining ones. Moving 1 to position 2
    // in 1, 2, 3 leaves 2, 3 and then gives 2, 3, 1. A position out of range means last.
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
    // Ascending is the default without an entry, so asking for it on such a column changes
    // nothing.
    if (!a.groupColumns.contains(column) ||
        a.groupOrders.value(column, Qt::AscendingOrder) == order) {
        return;
    }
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
    // The group row itself stays, but its GroupExpandedRole value has changed and must be read
    // again.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::expandAll() {
    if (layout_.groups().empty()) {
        return;
    }
    beginResetModel();
    layout_.expandAll();
    endResetModel();
}

void GridModel::collapseAll() {
    if (layout_.groups().empty()) {
        return;
    }
    beginResetModel();
    layout_.collapseAll();
    endResetModel();
}

void GridModel::setGroupFootersVisible(bool visible) {
    if (groupFootersVisible() == visible) {
        return;
    }
    arrangement().groupFooters = visible;
    // Only the rows are laid again; order, groups and filter stay as computed. This happens at
    // once, even inside a Batch. Without groups there are no footers to show or hide, so just the
    // setting and its signal change.
    if (!layout_.groups().empty()) {
        beginResetModel();
        layout_.relayRows();
        endResetModel();
    }
    Q_EMIT groupFootersVisibleChanged(visible);
}

void GridModel::setFilter(const GridFilter& filter) {
    // Conditions on columns the source does not have are left out before the comparison, so adding
    // one of those alone causes no relayout.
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
    GridFilter changed = this->filter();
    changed.setColumnFilter(filter);
    setFilter(changed);
}

// Switches the filter on or off without touching its conditions, so they are still there when it
// is switched on again.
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
        return ColumnKeyType::Text;
    }
    return keys(column).type();
}

SummaryKind GridModel::footerSummary(int column) const {
    return footerSummaries_.value(column, SummaryKind::None);
}

// A summary moves no rows, so no reset is needed: the footers are recomputed and the cells
// repainted. All rows are reported because group footers fall back to this kind when the column
// has no group summary of its own. None is stored as a missing entry.
void GridModel::setFooterSummary(int column, SummaryKind kind) {
    if (!validColumn(column) || footerSummary(column) == kind) {
        return;
    }
    if (kind == SummaryKind::None) {
        footerSummaries_.remove(column);
    } else {
        footerSummaries_.insert(column, kind);
    }
    computeFooters();
    forgetGroupTexts();
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    Q_EMIT summariesChanged();
}

SummaryKind GridModel::groupSummary(int column) const {
    return groupSummaries_.value(column, SummaryKind::None);
}

void GridModel::setGroupSummary(int column, SummaryKind kind) {
    if (!validColumn(column) || groupSummary(column) == kind) {
        return;
    }
    if (kind == SummaryKind::None) {
        groupSummaries_.remove(column);
    } else {
        groupSummaries_.insert(column, kind);
    }
    // The grid's footer values depend only on footerSummaries_, so they are not computed again
    // here; the group texts contain the group summaries and are.
    forgetGroupTexts();
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    Q_EMIT summariesChanged();
}

QVariant GridModel::footerValue(int column) const {
    return footerValues_.value(column);
}

QString GridModel::footerText(int column) const {
    return summaryText(column, footerSummary(column), footerValue(column));
}

// Summarizes one column over the group that the row belongs to. The column's group summary kind
// comes first, then the kind of the grid's footer. Rows outside any group give an invalid value.
QVariant GridModel::groupFooterValue(int row, int column) const {
    const int group = layout_.groupOfRow(row);
    if (group < 0) {
        return {};
    }
    SummaryKind kind = groupSummary(column);
    if (kind == SummaryKind::None) {
        kind = footerSummary(column);
    }
    return layout_.summarize(column, kind, group);
}

QString GridModel::groupFooterText(int row, int column) const {
    // The kind must be chosen just as in groupFooterValue(), or the label would name a different
    // summary from the one computed.
    SummaryKind kind = groupSummary(column);
    if (kind == SummaryKind::None) {
        kind = footerSummary(column);
    }
    return summaryText(column, kind, groupFooterValue(row, column));
}

std::optional<Qt::Alignment> GridModel::columnAlignment(int column) const {
    const auto found = alignments_.constFind(column);
    if (found == alignments_.cend()) {
        return std::nullopt;
    }
    return *found;
}

// No value removes the setting, and data() then returns the source's own alignment again. Only the
// horizontal flags are stored, since data() adds vertical centring itself.
void GridModel::setColumnAlignment(int column, std::optional<Qt::Alignment> alignment) {
    if (!validColumn(column) || columnAlignment(column) == alignment) {
        return;
    }
    if (alignment) {
        alignments_.insert(column, *alignment & Qt::AlignHorizontal_Mask);
    } else {
        alignments_.remove(column);
    }
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
    }
    Q_EMIT columnAlignmentChanged(column);
}

int GridModel::findPrefix(int column, const QString& prefix, int from) const {
    return layout_.findPrefix(column, prefix, from);
}

}  // namespace tarsell
