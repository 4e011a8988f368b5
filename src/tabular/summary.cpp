// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabular/summary.h"

#include "tabular/columnkeys.h"
#include "tabular/tabulartexts.h"

#include <QAbstractItemModel>
#include <QDate>
#include <cmath>

namespace tarsell {

namespace {

// Reduces one column over a list of model rows to a single QVariant. Summarize() finds the kind's
// entry in the table built by SummaryKinds() and calls its compute pointer, one of the functions
// below; the same table gives kinds their menu texts, labels and stored keys. Values come from the
// ColumnKeys, and the model itself is asked only for the winner of a text extreme. None has no
// entry, so each lookup supplies its own fallback.
QVariant count(const ColumnKeys& keys, std::span<const int> rows, const QAbstractItemModel&) {
    qlonglong n = 0;
    for (int row : rows) {
        n += keys.isBlank(row) ? 0 : 1;
    }
    return n;
}

// Sum and count of the numbers among the rows; blanks left out.
std::pair<double, qlonglong> total(const ColumnKeys& keys, std::span<const int> rows) {
    double sum = 0;
    qlonglong n = 0;
    for (int row : rows) {
        const double value = keys.number(row);
        // One NaN would turn the whole sum into NaN, so such rows count in neither figure: 2, NaN,
        // 4 gives {6, 2}.
        if (!std::isnan(value)) {
            sum += value;
            ++n;
        }
    }
    return {sum, n};
}

QVariant sum(const ColumnKeys& keys, std::span<const int> rows, const QAbstractItemModel&) {
    // Dates carry numbers too, as Julian days, so this test is what keeps them from being added
    // up.
    if (keys.type() != ColumnKeyType::Number) {
        return {};
    }
    const auto [value, n] = total(keys, rows);
    // Invalid rather than 0, so that having no numbers at all differs from numbers adding up to 0.
    return n == 0 ? QVariant() : QVariant(value);
}

QVariant average(const ColumnKeys& keys, std::span<const int> rows, const QAbstractItemModel&) {
    if (keys.type() != ColumnKeyType::Number) {
        return {};
    }
    const auto [value, n] = total(keys, rows);
    // n counts numbers only: 2, blank, 4 averages 3, not 2.
    return n == 0 ? QVariant() : QVariant(value / static_cast<double>(n));
}

// The extreme by the column's own order (its ranks), blanks left out.
template <bool Lowest>
QVariant extreme(const ColumnKeys& keys, std::span<const int> rows,
                 const QAbstractItemModel& model) {
    const std::vector<int>& ranks = keys.ranks();
    int best = -1;
    for (int row : rows) {
        if (keys.isBlank(row)) {
            continue;
        }
        const auto r = static_cast<std::size_t>(row);
        // `best` holds a row, not a rank, and the strict comparison keeps the first of equals:
        // rows 4, 7, 9 with ranks 2, 0, 0 give 7 as lowest and 4 as highest.
        if (best < 0 || (Lowest ? ranks[r] < ranks[static_cast<std::size_t>(best)]
                                : ranks[r] > ranks[static_cast<std::size_t>(best)])) {
            best = row;
        }
    }
    if (best < 0) {
        return {};
    }
    switch (keys.type()) {
        case ColumnKeyType::Number:
            return keys.number(best);
        case ColumnKeyType::Date:
            return QDate::fromJulianDay(static_cast<qint64>(keys.number(best)));
        case ColumnKeyType::Text:
            break;
    }
    return model.data(model.index(best, keys.column()), Qt::DisplayRole).toString();
}

}  // namespace

const std::vector<SummaryKindInfo>& SummaryKinds() {
    using namespace TabularTexts;
    // Built once, on the first call; FindSummaryKind() hands out pointers into it, which stay
    // valid because it never changes afterwards.
    static const std::vector<SummaryKindInfo> kinds = {
        {SummaryKind::Sum, &SummarySum, &SummaryLabelSum, "sum", &sum},
        {SummaryKind::Min, &SummaryMin, &SummaryLabelMin, "min", &extreme<true>},
        {SummaryKind::Max, &SummaryMax, &SummaryLabelMax, "max", &extreme<false>},
        {SummaryKind::Count, &SummaryCount, &SummaryLabelCount, "count", &count},
        {SummaryKind::Average, &SummaryAverage, &SummaryLabelAverage, "average", &average},
    };
    return kinds;
}

const SummaryKindInfo* FindSummaryKind(SummaryKind kind) {
    for (const SummaryKindInfo& info : SummaryKinds()) {
        if (info.kind == kind) {
            return &info;
        }
    }
    return nullptr;
}

QString SummaryKindMenuText(SummaryKind kind) {
    const SummaryKindInfo* info = FindSummaryKind(kind);
    return info ? *info->menuText : TabularTexts::SummaryNone;
}

QString SummaryKindLabel(SummaryKind kind) {
    const SummaryKindInfo* info = FindSummaryKind(kind);
    return info ? *info->label : QString();
}

QString SummaryKindKey(SummaryKind kind) {
    const SummaryKindInfo* info = FindSummaryKind(kind);
    return info ? QString::fromLatin1(info->key) : QStringLiteral("none");
}

SummaryKind SummaryKindFromKey(const QString& key) {
    for (const SummaryKindInfo& info : SummaryKinds()) {
        if (key.compare(QLatin1String(info.key), Qt::CaseInsensitive) == 0) {
            return info.kind;
        }
    }
    // "none" has no entry and ends up here too, so the key of None reads back as None.
    return SummaryKind::None;
}

QVariant Summarize(SummaryKind kind, const ColumnKeys& keys, std::span<const int> rows,
                   const QAbstractItemModel& model) {
    const SummaryKindInfo* info = FindSummaryKind(kind);
    return info ? info->compute(keys, rows, model) : QVariant();
}

}  // namespace tarsell
