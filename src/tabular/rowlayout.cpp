// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabular/rowlayout.h"

#include <QAbstractItemModel>
#include <QDate>
#include <algorithm>
#include <numeric>

namespace tarsell {

namespace {

// Arranges the rows of a source model for a grid by filtering, sorting, grouping and flattening
// them into display rows. compute() runs these steps in that order, and each relies on the one
// before: grouping needs equal values side by side, and flattening needs the finished groups.
// rows_ holds source rows in their final order, groups_ describes slices of it in
// parent-before-child order, and display_ mixes source rows with negative codes for group rows and
// footers. With nothing to arrange, an identity mode skips these lists. Changing the source or
// cell values does not rearrange anything until compute() runs.
const QChar kPathSeparator(0x1F);

// Negative entries keep group rows apart from source rows, which start at 0. Group 0 becomes -1
// and its footer -2, group 1 becomes -3 and its footer -4; rowKind() and groupOfRow() decode this.
int encodeGroup(int group) {
    return -(2 * group + 1);
}
int encodeFooter(int group) {
    return -(2 * group + 2);
}
std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

}  // namespace

RowLayout::RowLayout() = default;
RowLayout::~RowLayout() = default;

void RowLayout::setSource(const QAbstractItemModel* model) {
    source_ = model;
    // Cached keys hold a reference to the model they were built from, so they must go when the
    // source changes.
    dropKeys();
}

void RowLayout::dropKeys() {
    keys_.clear();
    columns_ = source_ ? source_->columnCount() : 0;
}

// Keys are built at the first request for a column. Each one sits behind its own pointer, so a
// returned reference stays valid while other columns are loaded, until dropKeys(). It needs a
// source and a column below columns_.
const ColumnKeys& RowLayout::keys(int column) const {
    if (keys_.size() != at(columns_)) {
        keys_.resize(at(columns_));
    }
    auto& slot = keys_[at(column)];
    if (!slot) {
        slot = std::make_unique<ColumnKeys>(*source_, column);
    }
    return *slot;
}

void RowLayout::updateValues(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    for (int column = std::max(0, firstColumn); column <= lastColumn && column < columns_;
         ++column) {
        // Columns whose keys were never built are left out, as they will read the current values
        // when first used. Both range ends are inclusive, and updateRow() ignores rows out of
        // range.
        if (at(column) < keys_.size() && keys_[at(column)]) {
            for (int row = firstRow; row <= lastRow; ++row) {
                keys_[at(column)]->updateRow(row);
            }
        }
    }
}

// Tells whether the values of a column can affect the order, grouping or selection of rows. A
// filter on the column counts even while filterActive is off.
bool RowLayout::arrangementUses(int column) const {
    const RowArrangement& a = arrangement_;
    const bool sorted = std::any_of(a.sortKeys.begin(), a.sortKeys.end(),
                                    [column](const SortKey& k) { return k.column == column; });
    return sorted || a.groupColumns.contains(column) || a.filter.forColumn(column) != nullptr;
}

void RowLayout::compute() {
    groups_.clear();
    rows_.clear();
    display_.clear();
    displayOfSource_.clear();
    identity_ = false;
    identityRows_ = 0;
    if (!source_) {
        return;
    }
    const RowArrangement& a = arrangement_;
    if ((!a.filterActive || a.filter.isEmpty()) && a.sortKeys.isEmpty() &&
        a.groupColumns.isEmpty()) {
        // Display row and source row are the same number here, so the accessors answer directly
        // and no list per row is needed.
        identity_ = true;
        identityRows_ = source_->rowCount();
        return;
    }
    filterRows();
    sortRows();
    if (!arrangement_.groupColumns.isEmpty()) {
        // Starts with the whole of rows_ at level 0, without a parent and with an empty path.
        buildGroups(0, 0, static_cast<int>(rows_.size()), -1, QString());
    }
    flatten();
}

const std::vector<int>& RowLayout::orderedRows() const {
    // In identity mode the list 0, 1, 2... is made only when someone asks for it. A differing size
    // shows that it has not been built yet.
    if (identity_ && static_cast<int>(rows_.size()) != identityRows_) {
        rows_.resize(at(identityRows_));
        std::iota(rows_.begin(), rows_.end(), 0);
    }
    return rows_;
}

// Gives the position in rows_, which does not depend on which groups are open; rowOfSourceRow()
// gives the display row instead. Outside identity mode this is a linear search.
int RowLayout::orderedPosition(int sourceRow) const {
    if (identity_) {
        return sourceRow >= 0 && sourceRow < identityRows_ ? sourceRow : -1;
    }
    const auto found = std::find(rows_.begin(), rows_.end(), sourceRow);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void RowLayout::relayRows() {
    // Without groups the display list does not depend on any expanded state, so there is nothing
    // to lay out again.
    if (!groups_.empty()) {
        flatten();
    }
}

void RowLayout::filterRows() {
    const int n = source_->rowCount();
    rows_.resize(at(n));
    std::iota(rows_.begin(), rows_.end(), 0);
    if (!arrangement_.filterActive || arrangement_.filter.isEmpty()) {
        return;
    }
    struct Prepared {
        const ColumnKeys* keys;
        bool any;
        std::vector<PreparedCondition> conditions;
    };
    std::vector<Prepared> tests;
    for (const ColumnFilter& f : arrangement_.filter.columns) {
        if (!validColumn(f.column) || f.conditions.empty()) {
            continue;
        }
        // Conditions are converted here once, not per row. The pointer to the keys stays valid
        // while later columns are loaded, because keys() stores each object separately.
        Prepared p{&keys(f.column), f.matchAny, {}};
        for (const FilterCondition& c : f.conditions) {
            p.conditions.push_back(p.keys->prepare(c));
        }
        tests.push_back(std::move(p));
    }
    const auto passes = [&tests](int row) {
        for (const Prepared& t : tests) {
            // An AND list starts as passed and stops at the first miss; an OR list starts as
            // failed and stops at the first hit. For "2023 or 2024", a row holding 2024 misses
            // once, then hits and passes.
            bool ok = !t.any;
            for (const PreparedCondition& c : t.conditions) {
                const bool hit = t.keys->matches(row, c);
                if (t.any && hit) {
                    ok = true;
                    break;
                }
                if (!t.any && !hit) {
                    ok = false;
                    break;
                }
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    };
    // remove_if keeps the remaining rows in source order, which sortRows() relies on for ties.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](int row) { return !passes(row); }),
                rows_.end());
}

void RowLayout::sortRows() {
    QList<SortKey> order;
    // Group columns come first and so weigh most, which places the rows of each group next to each
    // other as buildGroups() requires.
    for (int column : arrangement_.groupColumns) {
        order.append({column, arrangement_.groupOrders.value(column, Qt::AscendingOrder)});
    }
    for (const SortKey& key : arrangement_.sortKeys) {
        // A group column takes its direction from groupOrders, so a sort key on the same column is
        // left out.
        if (!arrangement_.groupColumns.contains(key.column) && validColumn(key.column)) {
            order.append(key);
        }
    }
    if (order.isEmpty() || rows_.size() < 2) {
        return;
    }
    // Least significant key first; each pass is a stable counting sort on the key's ranks,
    // so ties keep the order of the keys after them and, at the end, the source's order.
    std::vector<int> sorted(rows_.size());
    for (auto key = order.crbegin(); key != order.crend(); ++key) {
        const ColumnKeys& k = keys(key->column);
        const std::vector<int>& ranks = k.ranks();
        const int count = k.rankCount();
        const bool descending = key->order == Qt::DescendingOrder;
        const auto rankOf = [&](int row) {
            const int r = ranks[at(row)];
            // Mirroring the rank reverses the order without disturbing ties: with 3 ranks, 0
            // becomes 2 and 2 becomes 0. Blanks have the lowest rank and therefore come last in
            // descending order.
            return descending ? count - 1 - r : r;
        };
        std::vector<int> start(at(count) + 1, 0);
        for (int row : rows_) {
            // Counting one slot further along makes the running sum give the first position of
            // each rank. Rows ranked 1, 0, 1 count as 0, 1, 2 and sum to 0, 1, 3: rank 0 starts at
            // position 0 and rank 1 at position 1.
            ++start[at(rankOf(row)) + 1];
        }
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (int row : rows_) {
            sorted[at(start[at(rankOf(row))]++)] = row;
        }
        rows_.swap(sorted);
    }
}

// The parent's path comes by value: groups_ grows below and may move the parent's own copy.
void RowLayout::buildGroups(int level, int begin, int end, int parent, QString parentPath) {
    // Splits the slice from begin to end into runs of equal rank, adds a group for each run and
    // then recurses into it with the next group column. A parent is stored before its children, so
    // a subtree is a contiguous stretch of groups_.
    const int column = arrangement_.groupColumns[level];
    const ColumnKeys& k = keys(column);
    const std::vector<int>& ranks = k.ranks();
    const bool leaf = level + 1 == arrangement_.groupColumns.size();
    int i = begin;
    while (i < end) {
        const int rank = ranks[at(rows_[at(i)])];
        int j = i + 1;
        while (j < end && ranks[at(rows_[at(j)])] == rank) {
            ++j;
        }
        const int sample = rows_[at(i)];
        // The path needs a text that tells values apart: the folded text, or 17 digits so that
        // different numbers do not collapse into one path.
        const QString value = k.type() == ColumnKeyType::Text
                                  ? k.text(sample)
                                  : QString::number(k.number(sample), 'g', 17);
        Group group;
        group.level = level;
        group.parent = parent;
        group.begin = i;
        group.end = j;
        // The path names a group by its values, not its index, so an open group is found open
        // again after the rows are recomputed. Including the parent's path keeps equal values
        // under different parents apart.
        group.path = parentPath + kPathSeparator + value;
        group.expanded = expandedPaths_.contains(group.path);
        const int index = static_cast<int>(groups_.size());
        groups_.push_back(std::move(group));
        if (!leaf) {
            buildGroups(level + 1, i, j, index, groups_[at(index)].path);
        }
        // Known only once the children have been added. If group 0 has children 1 and 2, its
        // subtreeEnd is 3, the index of its next sibling.
        groups_[at(index)].subtreeEnd = static_cast<int>(groups_.size());
        i = j;
    }
}

// Appends the group row and, if the group is open, its content and footer. asOpen applies to this
// group alone; nested groups still follow their own expanded flag.
void RowLayout::flattenGroup(int group, std::vector<int>& out, bool asOpen) const {
    const Group& g = groups_[at(group)];
    out.push_back(encodeGroup(group));
    if (!g.expanded && !asOpen) {
        return;
    }
    if (g.level + 1 == arrangement_.groupColumns.size()) {
        out.insert(out.end(), rows_.begin() + g.begin, rows_.begin() + g.end);
    } else {
        // The first child follows its parent directly, and each subtreeEnd leads to the next
        // sibling, so grandchildren are left to the recursive call.
        for (int child = group + 1; child < g.subtreeEnd; child = groups_[at(child)].subtreeEnd) {
            flattenGroup(child, out);
        }
    }
    if (arrangement_.groupFooters) {
        out.push_back(encodeFooter(group));
    }
}

void RowLayout::flatten() {
    display_.clear();
    if (groups_.empty()) {
        display_ = rows_;
    } else {
        display_.reserve(groups_.size());
        for (int group = 0; group < static_cast<int>(groups_.size());
             group = groups_[at(group)].subtreeEnd) {
            flattenGroup(group, display_);
        }
    }
    indexShownRows();
}

void RowLayout::indexShownRows() {
    // The reverse of display_: rows that are filtered out or inside a closed group keep -1.
    displayOfSource_.assign(source_ ? at(source_->rowCount()) : 0, -1);
    for (std::size_t i = 0; i < display_.size(); ++i) {
        if (display_[i] >= 0 && at(display_[i]) < displayOfSource_.size()) {
            displayOfSource_[at(display_[i])] = static_cast<int>(i);
        }
    }
}

// The rows of a group form one slice of rows_, nested groups included and whether or not the group
// is open. The span is valid until rows_ changes.
std::span<const int> RowLayout::groupRows(int group) const {
    const Group& g = groups_[at(group)];
    return std::span<const int>(rows_).subspan(at(g.begin), at(g.end - g.begin));
}

RowKind RowLayout::rowKind(int row) const {
    if (identity_ || row < 0 || row >= rowCount()) {
        return RowKind::Data;
    }
    const int entry = display_[at(row)];
    if (entry >= 0) {
        return RowKind::Data;
    }
    // For -3 the sum gives 2, which is even and means a group row; for -4 it gives 3, a footer.
    return (-entry - 1) % 2 == 0 ? RowKind::Group : RowKind::GroupFooter;
}

int RowLayout::sourceRow(int row) const {
    if (row < 0 || row >= rowCount()) {
        return -1;
    }
    if (identity_) {
        return row;
    }
    const int entry = display_[at(row)];
    return entry >= 0 ? entry : -1;
}

int RowLayout::groupOfRow(int row) const {
    if (identity_ || row < 0 || row >= rowCount()) {
        return -1;
    }
    const int entry = display_[at(row)];
    // Integer division maps a group row and its footer to the same group: -3 and -4 both give 1.
    return entry >= 0 ? -1 : (-entry - 1) / 2;
}

int RowLayout::groupLevel(int row) const {
    const int group = groupOfRow(row);
    // Data rows lie one level below the innermost group, so two group columns put them at level 2.
    return group < 0 ? static_cast<int>(arrangement_.groupColumns.size())
                     : groups_[at(group)].level;
}

int RowLayout::rowOfSourceRow(int source) const {
    if (identity_) {
        return source >= 0 && source < identityRows_ ? source : -1;
    }
    if (source < 0 || source >= static_cast<int>(displayOfSource_.size())) {
        return -1;
    }
    return displayOfSource_[at(source)];
}

// Opens whatever groups hide the row and returns its display row, or -1 when it is not among the
// arranged rows. beforeChange runs only if the layout is about to change, while the old layout is
// still in place.
int RowLayout::revealSourceRow(int source, const std::function<void()>& beforeChange) {
    const int shown = rowOfSourceRow(source);
    if (shown >= 0 || groups_.empty()) {
        return shown;
    }
    const auto found = std::find(rows_.begin(), rows_.end(), source);
    if (found == rows_.end()) {
        return -1;
    }
    const int position = static_cast<int>(found - rows_.begin());
    if (beforeChange) {
        beforeChange();
    }
    int group = 0;
    const int count = static_cast<int>(groups_.size());
    while (group < count) {
        Group& g = groups_[at(group)];
        if (position >= g.begin && position < g.end) {
            g.expanded = true;
            expandedPaths_.insert(g.path);
            // In a leaf group this moves on to the next group instead, whose slice does not
            // contain the position. The walk then hops from sibling to sibling to the end.
            ++group;  // descend into the first child
        } else {
            group = g.subtreeEnd;  // next sibling
        }
    }
    flatten();
    return rowOfSourceRow(source);
}

int RowLayout::visibleRowContaining(int source) const {
    const int shown = rowOfSourceRow(source);
    if (shown >= 0 || groups_.empty()) {
        return shown;
    }
    const auto found = std::find(rows_.begin(), rows_.end(), source);
    if (found == rows_.end()) {
        return -1;
    }
    const int position = static_cast<int>(found - rows_.begin());
    int group = 0;
    const int count = static_cast<int>(groups_.size());
    while (group < count) {
        const Group& g = groups_[at(group)];
        if (position < g.begin || position >= g.end) {
            group = g.subtreeEnd;
            continue;
        }
        // The outermost closed group on the way down is the one whose row is on display; groups
        // nested inside it have no row of their own.
        if (!g.expanded) {
            const auto shownAt = std::find(display_.begin(), display_.end(), encodeGroup(group));
            return shownAt == display_.end() ? -1 : static_cast<int>(shownAt - display_.begin());
        }
        ++group;
    }
    return -1;
}

int RowLayout::rowsBelowWhenExpanded(int row) const {
    const int group = groupOfRow(row);
    if (group < 0 || rowKind(row) != RowKind::Group) {
        return 0;
    }
    // The first entry is the group row itself.
    std::vector<int> inner;
    // Counts what an open group would show, footer included, even when it is closed now. Nested
    // groups that are closed contribute just their own row.
    flattenGroup(group, inner, true);
    return static_cast<int>(inner.size()) - 1;
}

void RowLayout::setExpanded(int row, bool expanded) {
    const int group = groupOfRow(row);
    if (group < 0 || rowKind(row) != RowKind::Group) {
        return;
    }
    Group& g = groups_[at(group)];
    if (g.expanded == expanded) {
        return;
    }
    // Only the rows right below the group row come or go.
    const int count = rowsBelowWhenExpanded(row);
    if (expanded) {
        g.expanded = true;
        expandedPaths_.insert(g.path);
        std::vector<int> inner;
        flattenGroup(group, inner);
        // The first inner entry is the group row, which is already on display, so the insertion
        // starts with the second.
        display_.insert(display_.begin() + row + 1, inner.begin() + 1, inner.end());
    } else {
        g.expanded = false;
        // Only this group's path is forgotten. Groups nested inside keep theirs and show the same
        // state when it is opened again.
        expandedPaths_.remove(g.path);
        // The count ignores the group's own flag, so it matches what is on display. A leaf group
        // of 5 rows with a footer loses 6 entries.
        display_.erase(display_.begin() + row + 1, display_.begin() + row + 1 + count);
    }
    // Every row below the change has moved, so the index from source row to display row is built
    // anew.
    indexShownRows();
}

void RowLayout::expandAll() {
    for (Group& g : groups_) {
        g.expanded = true;
        expandedPaths_.insert(g.path);
    }
    relayRows();
}

void RowLayout::collapseAll() {
    for (Group& g : groups_) {
        g.expanded = false;
    }
    // This also forgets paths of groups not in the present layout, so they start closed if they
    // return.
    expandedPaths_.clear();
    relayRows();
}

QVariant RowLayout::summarize(int column, SummaryKind kind, int group) const {
    if (!source_ || !validColumn(column) || kind == SummaryKind::None) {
        return {};
    }
    // A negative group means all arranged rows. Rows in closed groups are included, and rows
    // removed by the filter are not.
    const std::span<const int> rows =
        group >= 0 ? groupRows(group) : std::span<const int>(orderedRows());
    return Summarize(kind, keys(column), rows, *source_);
}

std::vector<RowLayout::DistinctValue> RowLayout::distinctValues(int column) const {
    std::vector<DistinctValue> values;
    if (!source_ || !validColumn(column)) {
        return values;
    }
    const ColumnKeys& k = keys(column);
    const std::vector<int>& ranks = k.ranks();
    // Holds the first source row seen for each rank. As ranks ascend, walking this list gives the
    // values in sorted order with blanks first.
    std::vector<int> sample(at(k.rankCount()), -1);
    // Goes through the whole source rather than the filtered rows, so values hidden by the present
    // filter are offered too.
    for (int row = 0; row < k.size(); ++row) {
        int& s = sample[at(ranks[at(row)])];
        if (s < 0) {
            s = row;
        }
    }
    values.reserve(sample.size());
    for (int row : sample) {
        if (row < 0 || k.isBlank(row)) {
            continue;
        }
        DistinctValue v;
        // Values that differ only in case or accents share a rank, so the wording of the first
        // such row represents them all.
        v.text = source_->data(source_->index(row, column), Qt::DisplayRole).toString();
        switch (k.type()) {
            case ColumnKeyType::Number:
                v.value = k.number(row);
                break;
            case ColumnKeyType::Date:
                v.value = QDate::fromJulianDay(static_cast<qint64>(k.number(row)));
                break;
            case ColumnKeyType::Text:
                v.value = v.text;
                break;
        }
        values.push_back(std::move(v));
    }
    return values;
}

// Searches the display rows from the given one downwards and wraps round, so the starting row is
// tested first. With 10 rows and a start at 8 the order is 8, 9, 0 up to 7. An empty prefix finds
// nothing.
int RowLayout::findPrefix(int column, const QString& prefix, int from) const {
    const QString folded = FoldText(prefix);
    const int count = rowCount();
    if (folded.isEmpty() || count == 0 || !validColumn(column)) {
        return -1;
    }
    const ColumnKeys& k = keys(column);
    from = std::clamp(from, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        const int row = (from + i) % count;
        const int entry = sourceRow(row);
        // Group rows and footers give -1 and are passed over. Rows inside closed groups are not on
        // display and so cannot be found.
        if (entry >= 0 && k.displayText(entry).startsWith(folded)) {
            return row;
        }
    }
    return -1;
}

}  // namespace tarsell
