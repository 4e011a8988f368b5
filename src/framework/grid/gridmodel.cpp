#include "framework/grid/gridmodel.h"

#include "data/numeric.h"

#include "framework/grid/gridtexts.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarsell {

namespace {

const QChar kPathSeparator(0x1F);

int encodeGroup(int node) {
    return -(2 * node + 1);
}
int encodeFooter(int node) {
    return -(2 * node + 2);
}

QString summaryLabel(SummaryKind kind) {
    switch (kind) {
        case SummaryKind::Sum:
            return GridTexts::SummaryLabelSum;
        case SummaryKind::Min:
            return GridTexts::SummaryLabelMin;
        case SummaryKind::Max:
            return GridTexts::SummaryLabelMax;
        case SummaryKind::Count:
            return GridTexts::SummaryLabelCount;
        case SummaryKind::Average:
            return GridTexts::SummaryLabelAverage;
        case SummaryKind::None:
            break;
    }
    return {};
}

}  // namespace

QString SummaryKindMenuText(SummaryKind kind) {
    switch (kind) {
        case SummaryKind::Sum:
            return GridTexts::SummarySum;
        case SummaryKind::Min:
            return GridTexts::SummaryMin;
        case SummaryKind::Max:
            return GridTexts::SummaryMax;
        case SummaryKind::Count:
            return GridTexts::SummaryCount;
        case SummaryKind::Average:
            return GridTexts::SummaryAverage;
        case SummaryKind::None:
            break;
    }
    return GridTexts::SummaryNone;
}

QString SummaryKindKey(SummaryKind kind) {
    switch (kind) {
        case SummaryKind::Sum:
            return QStringLiteral("sum");
        case SummaryKind::Min:
            return QStringLiteral("min");
        case SummaryKind::Max:
            return QStringLiteral("max");
        case SummaryKind::Count:
            return QStringLiteral("count");
        case SummaryKind::Average:
            return QStringLiteral("average");
        case SummaryKind::None:
            break;
    }
    return QStringLiteral("none");
}

SummaryKind SummaryKindFromKey(const QString& key) {
    for (SummaryKind kind : {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max,
                             SummaryKind::Count, SummaryKind::Average}) {
        if (key.compare(SummaryKindKey(kind), Qt::CaseInsensitive) == 0) {
            return kind;
        }
    }
    return SummaryKind::None;
}

GridModel::Batch::Batch(GridModel& model) : model_(model) {
    ++model_.batch_;
}

GridModel::Batch::~Batch() {
    if (--model_.batch_ == 0 && model_.dirty_) {
        model_.dirty_ = false;
        const int pending = model_.pending_;
        model_.pending_ = 0;
        model_.relayout(pending);
    }
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

void GridModel::setSourceModel(QAbstractItemModel* model) {
    beginResetModel();
    for (const QMetaObject::Connection& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
    source_ = model;
    sortKeys_.clear();
    groupColumns_.clear();
    groupOrders_.clear();
    expandedPaths_.clear();
    filter_ = GridFilter{};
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
                                if (orientation == Qt::Horizontal) {
                                    Q_EMIT headerDataChanged(orientation, first, last);
                                }
                            })
                 << connect(m, &QObject::destroyed, this, [this] {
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
        const auto outside = [columns](int c) { return c < 0 || c >= columns; };
        sortKeys_.removeIf([&](const GridSortKey& k) { return outside(k.column); });
        groupColumns_.removeIf(outside);
        filter_.columns.erase(
            std::remove_if(filter_.columns.begin(), filter_.columns.end(),
                           [&](const ColumnFilter& f) { return outside(f.column); }),
            filter_.columns.end());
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

void GridModel::clearKeys() {
    keys_.clear();
    decimals_.clear();
}

const ColumnKeys& GridModel::keys(int column) const {
    if (keys_.size() != static_cast<std::size_t>(sourceColumns_)) {
        keys_.resize(static_cast<std::size_t>(sourceColumns_));
    }
    auto& slot = keys_[static_cast<std::size_t>(column)];
    if (!slot) {
        slot = std::make_unique<ColumnKeys>(*source_, column);
    }
    return *slot;
}

bool GridModel::columnUsed(int column) const {
    const bool sorted = std::any_of(sortKeys_.begin(), sortKeys_.end(),
                                    [column](const GridSortKey& k) { return k.column == column; });
    return sorted || groupColumns_.contains(column) || filter_.forColumn(column) != nullptr ||
           footerSummary(column) != SummaryKind::None || groupSummary(column) != SummaryKind::None;
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!topLeft.isValid() || !bottomRight.isValid() || sourceResetting_) {
        return;
    }
    const int firstColumn = std::max(0, topLeft.column());
    const int lastColumn = std::min(sourceColumns_ - 1, bottomRight.column());
    bool layoutAffected = false;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        decimals_.remove(column);
        if (static_cast<std::size_t>(column) < keys_.size() && keys_[column]) {
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                keys_[column]->updateRow(row);
            }
        }
        layoutAffected = layoutAffected || columnUsed(column);
    }
    if (layoutAffected) {
        relayout(0);
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = rowOfSourceRow(row);
        if (shown >= 0) {
            Q_EMIT dataChanged(index(shown, firstColumn), index(shown, lastColumn));
        }
    }
}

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
    nodes_.clear();
    rows_.clear();
    display_.clear();
    displayOfSource_.clear();
    footerValues_.clear();
    if (!source_) {
        return;
    }
    filterRows();
    sortRows();
    if (!groupColumns_.isEmpty()) {
        buildGroups(0, 0, static_cast<int>(rows_.size()), -1, QString());
    }
    flatten();
    computeFooters();
}

void GridModel::filterRows() {
    const int n = source_->rowCount();
    rows_.resize(static_cast<std::size_t>(n));
    std::iota(rows_.begin(), rows_.end(), 0);
    if (!filterActive_ || filter_.isEmpty()) {
        return;
    }
    struct Prepared {
        const ColumnKeys* keys;
        bool any;
        std::vector<PreparedCondition> conditions;
    };
    std::vector<Prepared> tests;
    for (const ColumnFilter& f : filter_.columns) {
        if (!validColumn(f.column) || f.conditions.empty()) {
            continue;
        }
        Prepared p{&keys(f.column), f.matchAny, {}};
        for (const FilterCondition& c : f.conditions) {
            p.conditions.push_back(p.keys->prepare(c));
        }
        tests.push_back(std::move(p));
    }
    const auto passes = [&tests](int row) {
        for (const Prepared& t : tests) {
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
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](int row) { return !passes(row); }),
                rows_.end());
}

void GridModel::sortRows() {
    QList<GridSortKey> order;
    for (int column : groupColumns_) {
        order.append({column, groupOrders_.value(column, Qt::AscendingOrder)});
    }
    for (const GridSortKey& key : sortKeys_) {
        if (!groupColumns_.contains(key.column)) {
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
            const int r = ranks[static_cast<std::size_t>(row)];
            return descending ? count - 1 - r : r;
        };
        std::vector<int> start(static_cast<std::size_t>(count) + 1, 0);
        for (int row : rows_) {
            ++start[static_cast<std::size_t>(rankOf(row)) + 1];
        }
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (int row : rows_) {
            sorted[static_cast<std::size_t>(start[static_cast<std::size_t>(rankOf(row))]++)] = row;
        }
        rows_.swap(sorted);
    }
}

// The parent's path comes by value: nodes_ grows below and may move the parent's own copy.
void GridModel::buildGroups(int level, int begin, int end, int parent, QString parentPath) {
    const int column = groupColumns_[level];
    const ColumnKeys& k = keys(column);
    const std::vector<int>& ranks = k.ranks();
    const bool leaf = level + 1 == groupColumns_.size();
    int i = begin;
    while (i < end) {
        const int rank = ranks[static_cast<std::size_t>(rows_[static_cast<std::size_t>(i)])];
        int j = i + 1;
        while (j < end &&
               ranks[static_cast<std::size_t>(rows_[static_cast<std::size_t>(j)])] == rank) {
            ++j;
        }
        const int sample = rows_[static_cast<std::size_t>(i)];
        const QString value = k.type() == ColumnKeyType::Text
                                  ? k.text(sample)
                                  : QString::number(k.number(sample), 'g', 17);
        GroupNode node;
        node.level = level;
        node.parent = parent;
        node.begin = i;
        node.end = j;
        node.path = parentPath + kPathSeparator + value;
        node.expanded = expandedPaths_.contains(node.path);
        const int index = static_cast<int>(nodes_.size());
        nodes_.push_back(std::move(node));
        if (!leaf) {
            buildGroups(level + 1, i, j, index, nodes_[static_cast<std::size_t>(index)].path);
        }
        nodes_[static_cast<std::size_t>(index)].subtreeEnd = static_cast<int>(nodes_.size());
        i = j;
    }
}

void GridModel::flattenNode(int node, std::vector<int>& out) const {
    const GroupNode& n = nodes_[static_cast<std::size_t>(node)];
    out.push_back(encodeGroup(node));
    if (!n.expanded) {
        return;
    }
    if (n.level + 1 == groupColumns_.size()) {
        out.insert(out.end(), rows_.begin() + n.begin, rows_.begin() + n.end);
    } else {
        for (int child = node + 1; child < n.subtreeEnd;
             child = nodes_[static_cast<std::size_t>(child)].subtreeEnd) {
            flattenNode(child, out);
        }
    }
    if (groupFooters_) {
        out.push_back(encodeFooter(node));
    }
}

void GridModel::flatten() {
    display_.clear();
    if (nodes_.empty()) {
        display_ = rows_;
    } else {
        display_.reserve(nodes_.size());
        for (int node = 0; node < static_cast<int>(nodes_.size());
             node = nodes_[static_cast<std::size_t>(node)].subtreeEnd) {
            flattenNode(node, display_);
        }
    }
    displayOfSource_.assign(source_ ? static_cast<std::size_t>(source_->rowCount()) : 0, -1);
    for (std::size_t i = 0; i < display_.size(); ++i) {
        if (display_[i] >= 0) {
            displayOfSource_[static_cast<std::size_t>(display_[i])] = static_cast<int>(i);
        }
    }
}

void GridModel::computeFooters() {
    footerValues_.clear();
    for (auto it = footerSummaries_.cbegin(); it != footerSummaries_.cend(); ++it) {
        if (it.value() != SummaryKind::None && validColumn(it.key())) {
            footerValues_.insert(
                it.key(), summarize(it.key(), it.value(), 0, static_cast<int>(rows_.size())));
        }
    }
}

QVariant GridModel::summarize(int column, SummaryKind kind, int begin, int end) const {
    if (!validColumn(column) || kind == SummaryKind::None) {
        return {};
    }
    const ColumnKeys& k = keys(column);
    const auto rowAt = [this](int i) { return rows_[static_cast<std::size_t>(i)]; };
    if (kind == SummaryKind::Count) {
        qlonglong count = 0;
        for (int i = begin; i < end; ++i) {
            count += k.isBlank(rowAt(i)) ? 0 : 1;
        }
        return count;
    }
    if (kind == SummaryKind::Sum || kind == SummaryKind::Average) {
        if (k.type() != ColumnKeyType::Number) {
            return {};
        }
        double sum = 0;
        qlonglong count = 0;
        for (int i = begin; i < end; ++i) {
            const double value = k.number(rowAt(i));
            if (!std::isnan(value)) {
                sum += value;
                ++count;
            }
        }
        if (count == 0) {
            return {};
        }
        if (kind == SummaryKind::Sum) {
            return sum;
        }
        return count > 0 ? QVariant(sum / static_cast<double>(count)) : QVariant();
    }
    // Min and Max: by the column's own order, blanks left out.
    const std::vector<int>& ranks = k.ranks();
    int best = -1;
    for (int i = begin; i < end; ++i) {
        const int row = rowAt(i);
        if (k.isBlank(row)) {
            continue;
        }
        if (best < 0 ||
            (kind == SummaryKind::Min ? ranks[row] < ranks[best] : ranks[row] > ranks[best])) {
            best = row;
        }
    }
    if (best < 0) {
        return {};
    }
    switch (k.type()) {
        case ColumnKeyType::Number:
            return k.number(best);
        case ColumnKeyType::Date:
            return QDate::fromJulianDay(static_cast<qint64>(k.number(best)));
        case ColumnKeyType::Text:
            break;
    }
    return source_->data(source_->index(best, column), Qt::DisplayRole).toString();
}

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
            if (k.isBlank(row)) {
                continue;
            }
            const QVariant shown = source_->data(source_->index(row, column), Qt::DisplayRole);
            if (shown.typeId() == QMetaType::QString) {
                const QString text = shown.toString();
                const qsizetype at = text.lastIndexOf(point);
                qsizetype digits = 0;
                while (at >= 0 && at + 1 + digits < text.size() &&
                       text.at(at + 1 + digits).isDigit()) {
                    ++digits;
                }
                decimals = static_cast<int>(std::min<qsizetype>(digits, 6));
                fraction = false;
                break;
            }
            const double value = k.number(row);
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
    if (!value.isValid() || kind == SummaryKind::None) {
        return {};
    }
    return summaryLabel(kind) + QStringLiteral(": ") + summaryValueText(column, kind, value);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(display_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !source_ ? 0 : sourceColumns_ + 1;
}

QString GridModel::columnCaption(int column) const {
    if (!source_ || !validColumn(column)) {
        return {};
    }
    return source_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int GridModel::nodeOfRow(int row) const {
    if (row < 0 || row >= rowCount()) {
        return -1;
    }
    const int entry = display_[static_cast<std::size_t>(row)];
    return entry >= 0 ? -1 : (-entry - 1) / 2;
}

GridRowKind GridModel::rowKind(int row) const {
    if (row < 0 || row >= rowCount()) {
        return GridRowKind::Data;
    }
    const int entry = display_[static_cast<std::size_t>(row)];
    if (entry >= 0) {
        return GridRowKind::Data;
    }
    return (-entry - 1) % 2 == 0 ? GridRowKind::Group : GridRowKind::GroupFooter;
}

int GridModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount()) {
        return -1;
    }
    const int entry = display_[static_cast<std::size_t>(row)];
    return entry >= 0 ? entry : -1;
}

int GridModel::rowOfSourceRow(int source) const {
    if (source < 0 || source >= static_cast<int>(displayOfSource_.size())) {
        return -1;
    }
    return displayOfSource_[static_cast<std::size_t>(source)];
}

int GridModel::revealSourceRow(int source) {
    const int shown = rowOfSourceRow(source);
    if (shown >= 0 || nodes_.empty()) {
        return shown;
    }
    const auto found = std::find(rows_.begin(), rows_.end(), source);
    if (found == rows_.end()) {
        return -1;
    }
    const int position = static_cast<int>(found - rows_.begin());
    int node = 0;
    const int count = static_cast<int>(nodes_.size());
    while (node < count) {
        GroupNode& n = nodes_[static_cast<std::size_t>(node)];
        if (position >= n.begin && position < n.end) {
            n.expanded = true;
            expandedPaths_.insert(n.path);
            ++node;  // descend into the first child
        } else {
            node = n.subtreeEnd;  // next sibling
        }
    }
    beginResetModel();
    flatten();
    endResetModel();
    return rowOfSourceRow(source);
}

int GridModel::visibleRowContaining(int source) const {
    const int shown = rowOfSourceRow(source);
    if (shown >= 0 || nodes_.empty()) {
        return shown;
    }
    const auto found = std::find(rows_.begin(), rows_.end(), source);
    if (found == rows_.end()) {
        return -1;
    }
    const int position = static_cast<int>(found - rows_.begin());
    int node = 0;
    const int count = static_cast<int>(nodes_.size());
    while (node < count) {
        const GroupNode& n = nodes_[static_cast<std::size_t>(node)];
        if (position < n.begin || position >= n.end) {
            node = n.subtreeEnd;
            continue;
        }
        if (!n.expanded) {
            const auto at = std::find(display_.begin(), display_.end(), encodeGroup(node));
            return at == display_.end() ? -1 : static_cast<int>(at - display_.begin());
        }
        ++node;
    }
    return -1;
}

int GridModel::groupLevel(int row) const {
    const int node = nodeOfRow(row);
    return node < 0 ? static_cast<int>(groupColumns_.size())
                    : nodes_[static_cast<std::size_t>(node)].level;
}

QString GridModel::groupValueText(const GroupNode& node) const {
    const int column = groupColumns_[node.level];
    const int sample = rows_[static_cast<std::size_t>(node.begin)];
    const QString text = source_->data(source_->index(sample, column), Qt::DisplayRole).toString();
    return text.isEmpty() ? GridTexts::EmptyGroupValue : text;
}

QString GridModel::groupSummaryText(const GroupNode& node) const {
    if (node.summaryText) {
        return *node.summaryText;
    }
    QStringList parts;
    const int count = node.end - node.begin;
    parts << FormatGrouped(count, 0) + QLatin1Char(' ') +
                 (count == 1 ? GridTexts::OneRecordSuffix : GridTexts::RecordsSuffix);
    QList<int> columns = groupSummaries_.keys();
    std::sort(columns.begin(), columns.end());
    for (int column : columns) {
        const SummaryKind kind = groupSummaries_.value(column);
        const QVariant value = summarize(column, kind, node.begin, node.end);
        if (value.isValid()) {
            parts << columnCaption(column) + QLatin1Char(' ') + summaryText(column, kind, value);
        }
    }
    node.summaryText = parts.join(QStringLiteral("; "));
    return *node.summaryText;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_ || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    const int entry = display_[static_cast<std::size_t>(row)];
    if (entry >= 0) {
        switch (role) {
            case RowKindRole:
                return static_cast<int>(GridRowKind::Data);
            case SourceRowRole:
                return entry;
            case GroupLevelRole:
                return static_cast<int>(groupColumns_.size());
            default:
                break;
        }
        if (column >= sourceColumns_) {
            return {};
        }
        if (role == Qt::TextAlignmentRole) {
            const auto found = alignments_.constFind(column);
            if (found != alignments_.cend()) {
                return QVariant::fromValue(*found | Qt::AlignVCenter);
            }
        }
        return source_->data(source_->index(entry, column), role);
    }
    const int node = (-entry - 1) / 2;
    const bool footer = (-entry - 1) % 2 == 1;
    const GroupNode& n = nodes_[static_cast<std::size_t>(node)];
    switch (role) {
        case RowKindRole:
            return static_cast<int>(footer ? GridRowKind::GroupFooter : GridRowKind::Group);
        case GroupLevelRole:
            return n.level;
        case GroupExpandedRole:
            return n.expanded;
        case GroupCountRole:
            return n.end - n.begin;
        case GroupColumnRole:
            return groupColumns_[n.level];
        case GroupValueTextRole:
            return groupValueText(n);
        case GroupSummaryTextRole:
            return groupSummaryText(n);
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
            return source_->data(source_->index(rows_[static_cast<std::size_t>(n.begin)], column),
                                 role);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        return columnCaption(groupColumns_[n.level]) + QStringLiteral(" : ") + groupValueText(n) +
               QStringLiteral(" (") + groupSummaryText(n) + QLatin1Char(')');
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!source_ || orientation != Qt::Horizontal || !validColumn(section)) {
        return {};
    }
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

void GridModel::setSortKeys(const QList<GridSortKey>& keys) {
    QList<GridSortKey> valid;
    for (const GridSortKey& key : keys) {
        const bool seen = std::any_of(valid.begin(), valid.end(),
                                      [&](const GridSortKey& k) { return k.column == key.column; });
        if (validColumn(key.column) && !seen && !groupColumns_.contains(key.column)) {
            valid.append(key);
        }
    }
    if (valid == sortKeys_) {
        return;
    }
    sortKeys_ = valid;
    relayout(PendingSorting);
}

void GridModel::sortByColumn(int column, Qt::SortOrder order, bool keepOthers) {
    if (!validColumn(column)) {
        return;
    }
    if (groupColumns_.contains(column)) {
        setGroupOrder(column, order);
        return;
    }
    QList<GridSortKey> keys;
    if (keepOthers) {
        keys = sortKeys_;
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
    QList<GridSortKey> keys = sortKeys_;
    keys.removeIf([column](const GridSortKey& k) { return k.column == column; });
    setSortKeys(keys);
}

void GridModel::clearSorting() {
    setSortKeys({});
}

std::optional<Qt::SortOrder> GridModel::sortOrder(int column) const {
    if (groupColumns_.contains(column)) {
        return groupOrders_.value(column, Qt::AscendingOrder);
    }
    for (const GridSortKey& key : sortKeys_) {
        if (key.column == column) {
            return key.order;
        }
    }
    return std::nullopt;
}

int GridModel::sortIndex(int column) const {
    for (int i = 0; i < sortKeys_.size(); ++i) {
        if (sortKeys_[i].column == column) {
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
    if (valid == groupColumns_) {
        return;
    }
    for (int column : valid) {
        if (!groupColumns_.contains(column)) {
            // A sorted column keeps its direction as the group's order.
            const auto found =
                std::find_if(sortKeys_.begin(), sortKeys_.end(),
                             [column](const GridSortKey& k) { return k.column == column; });
            if (found != sortKeys_.end()) {
                groupOrders_.insert(column, found->order);
                sortKeys_.erase(found);
            }
        }
    }
    for (int column : groupColumns_) {
        if (!valid.contains(column)) {
            groupOrders_.remove(column);
        }
    }
    groupColumns_ = valid;
    expandedPaths_.clear();
    relayout(PendingGrouping | PendingSorting);
}

void GridModel::groupByColumn(int column, int position) {
    QList<int> columns = groupColumns_;
    columns.removeAll(column);
    if (position < 0 || position > columns.size()) {
        position = static_cast<int>(columns.size());
    }
    columns.insert(position, column);
    setGroupColumns(columns);
}

void GridModel::ungroupColumn(int column) {
    QList<int> columns = groupColumns_;
    columns.removeAll(column);
    setGroupColumns(columns);
}

void GridModel::setGroupOrder(int column, Qt::SortOrder order) {
    if (!groupColumns_.contains(column) ||
        groupOrders_.value(column, Qt::AscendingOrder) == order) {
        return;
    }
    groupOrders_.insert(column, order);
    relayout(PendingSorting);
}

bool GridModel::isExpanded(int row) const {
    const int node = nodeOfRow(row);
    return node >= 0 && nodes_[static_cast<std::size_t>(node)].expanded;
}

void GridModel::setExpanded(int row, bool expanded) {
    const int node = nodeOfRow(row);
    if (node < 0 || rowKind(row) != GridRowKind::Group) {
        return;
    }
    GroupNode& n = nodes_[static_cast<std::size_t>(node)];
    if (n.expanded == expanded) {
        return;
    }
    // Only the rows right below the group row come or go, so the view keeps its selection.
    std::vector<int> inner;
    n.expanded = true;
    flattenNode(node, inner);
    const int count = static_cast<int>(inner.size()) - 1;
    if (expanded) {
        expandedPaths_.insert(n.path);
        if (count > 0) {
            beginInsertRows(QModelIndex(), row + 1, row + count);
        }
        display_.insert(display_.begin() + row + 1, inner.begin() + 1, inner.end());
    } else {
        n.expanded = false;
        expandedPaths_.remove(n.path);
        if (count > 0) {
            beginRemoveRows(QModelIndex(), row + 1, row + count);
        }
        display_.erase(display_.begin() + row + 1, display_.begin() + row + 1 + count);
    }
    std::fill(displayOfSource_.begin(), displayOfSource_.end(), -1);
    for (std::size_t i = 0; i < display_.size(); ++i) {
        if (display_[i] >= 0) {
            displayOfSource_[static_cast<std::size_t>(display_[i])] = static_cast<int>(i);
        }
    }
    if (count > 0) {
        if (expanded) {
            endInsertRows();
        } else {
            endRemoveRows();
        }
    }
    const QModelIndex changed = index(row, 0);
    Q_EMIT dataChanged(changed, index(row, columnCount() - 1));
}

void GridModel::expandAll() {
    if (nodes_.empty()) {
        return;
    }
    beginResetModel();
    for (GroupNode& n : nodes_) {
        n.expanded = true;
        expandedPaths_.insert(n.path);
    }
    flatten();
    endResetModel();
}

void GridModel::collapseAll() {
    if (nodes_.empty()) {
        return;
    }
    beginResetModel();
    for (GroupNode& n : nodes_) {
        n.expanded = false;
    }
    expandedPaths_.clear();
    flatten();
    endResetModel();
}

void GridModel::setGroupFootersVisible(bool visible) {
    if (groupFooters_ == visible) {
        return;
    }
    groupFooters_ = visible;
    if (!nodes_.empty()) {
        beginResetModel();
        flatten();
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
    if (valid == filter_) {
        return;
    }
    filter_ = valid;
    relayout(PendingFilter);
}

void GridModel::setColumnFilter(const ColumnFilter& filter) {
    GridFilter changed = filter_;
    changed.setColumnFilter(filter);
    setFilter(changed);
}

void GridModel::setFilterActive(bool active) {
    if (filterActive_ == active) {
        return;
    }
    filterActive_ = active;
    relayout(PendingFilter);
}

std::vector<GridModel::DistinctValue> GridModel::distinctValues(int column) const {
    std::vector<DistinctValue> values;
    if (!source_ || !validColumn(column)) {
        return values;
    }
    const ColumnKeys& k = keys(column);
    const std::vector<int>& ranks = k.ranks();
    std::vector<int> sample(static_cast<std::size_t>(k.rankCount()), -1);
    for (int row = 0; row < k.size(); ++row) {
        int& s = sample[static_cast<std::size_t>(ranks[static_cast<std::size_t>(row)])];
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
    for (GroupNode& n : nodes_) {
        n.summaryText.reset();
    }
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
    for (GroupNode& n : nodes_) {
        n.summaryText.reset();
    }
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

QVariant GridModel::groupFooterValue(int row, int column) const {
    const int node = nodeOfRow(row);
    if (node < 0) {
        return {};
    }
    SummaryKind kind = groupSummary(column);
    if (kind == SummaryKind::None) {
        kind = footerSummary(column);
    }
    const GroupNode& n = nodes_[static_cast<std::size_t>(node)];
    return summarize(column, kind, n.begin, n.end);
}

QString GridModel::groupFooterText(int row, int column) const {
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
    const QString folded = FoldText(prefix);
    const int count = rowCount();
    if (folded.isEmpty() || count == 0 || !validColumn(column)) {
        return -1;
    }
    const ColumnKeys& k = keys(column);
    from = std::clamp(from, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        const int row = (from + i) % count;
        const int entry = display_[static_cast<std::size_t>(row)];
        if (entry >= 0 && k.displayText(entry).startsWith(folded)) {
            return row;
        }
    }
    return -1;
}

}  // namespace tarsell
