// SPDX-License-Identifier: GPL-3.0-or-later
// The grid model's summaries: the footer's and the groups' values, as texts in the column's
// own number format, and the texts the group rows show.
#include "widgets/grid/gridmodel.h"

#include "core/numeric.h"
#include "widgets/grid/gridtexts.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tarsell {

// Computes the grid's summary values and turns them into text for the footer, the group rows and
// the group footers. Values come from layout_.summarize; the footer's are stored here in
// footerValues_, while a group's are worked out when asked for. Two caches serve the texts:
// decimals_ by column and groupTexts_ by group index. A setter changes the summary kinds through
// changeSummary, has the footers computed again if they are affected, and then announceSummaries
// drops the group texts before it signals the views. An invalid value or the kind None gives an
// empty text.
void GridModel::computeFooters() {
    footerValues_.clear();
    for (auto it = footerSummaries_.cbegin(); it != footerSummaries_.cend(); ++it) {
        if (it.value() != SummaryKind::None && validColumn(it.key())) {
            footerValues_.insert(it.key(), layout_.summarize(it.key(), it.value()));
        }
    }
}

void GridModel::forgetGroupTexts() {
    groupTexts_.clear();
}

// The first non-blank cell that the source shows as text decides, by its digits after the last
// decimal point of the default locale: with a comma as the point, "1.234,50" gives 2. Non-number
// columns get 0. The answer stays in decimals_, so a change in how the column shows its numbers
// has no effect until that entry is dropped.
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
                // Raw numbers in earlier rows may have set this already; left set, it would
                // replace the text's own count with 2 below.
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
            // An average of whole numbers can have a fraction, so a column with 0 decimals still
            // shows an average of 2.5 with two.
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
    return SummaryKindLabel(kind) + QStringLiteral(": ") + summaryValueText(column, kind, value);
}

// The rows of a group share its value, so the group's first row stands for them: g.begin is a
// place in the ordered rows, which gives the source row to read. The group must therefore hold at
// least one row.
QString GridModel::groupValueText(int group) const {
    const RowLayout::Group& g = layout_.groups()[static_cast<std::size_t>(group)];
    const int column = groupColumns()[g.level];
    const int sample = layout_.orderedRows()[static_cast<std::size_t>(g.begin)];
    const QString text = source_->data(source_->index(sample, column), Qt::DisplayRole).toString();
    return text.isEmpty() ? GridTexts::EmptyGroupValue : text;
}

QString GridModel::groupSummaryText(int group) const {
    const auto cached = groupTexts_.constFind(group);
    if (cached != groupTexts_.cend()) {
        return *cached;
    }
    const RowLayout::Group& g = layout_.groups()[static_cast<std::size_t>(group)];
    QStringList parts;
    // The end is exclusive: a group from 4 to 7 has 3 records.
    const int count = g.end - g.begin;
    parts << FormatGrouped(count, 0) + QLatin1Char(' ') +
                 (count == 1 ? GridTexts::OneRecordSuffix : GridTexts::RecordsSuffix);
    QList<int> columns = groupSummaries_.keys();
    // QHash gives its keys in no fixed order; sorting keeps the parts in column order from one
    // call to the next.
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

SummaryKind GridModel::footerSummary(int column) const {
    return footerSummaries_.value(column, SummaryKind::None);
}

// Returns true when something really changed, so the setters recompute and signal nothing for an
// invalid column or a kind already set. None is removed rather than stored, as a missing entry
// reads as None.
bool GridModel::changeSummary(QHash<int, SummaryKind>& summaries, int column, SummaryKind kind) {
    if (!validColumn(column) || summaries.value(column, SummaryKind::None) == kind) {
        return false;
    }
    if (kind == SummaryKind::None) {
        summaries.remove(column);
    } else {
        summaries.insert(column, kind);
    }
    return true;
}

void GridModel::announceSummaries() {
    // The texts go before the signals, or a view that repaints on dataChanged would be given the
    // old ones.
    forgetGroupTexts();
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    Q_EMIT summariesChanged();
}

void GridModel::setFooterSummary(int column, SummaryKind kind) {
    if (changeSummary(footerSummaries_, column, kind)) {
        // Must come before the announcement, since listeners may read footerValue or footerText at
        // once.
        computeFooters();
        announceSummaries();
    }
}

SummaryKind GridModel::groupSummary(int column) const {
    return groupSummaries_.value(column, SummaryKind::None);
}

void GridModel::setGroupSummary(int column, SummaryKind kind) {
    if (changeSummary(groupSummaries_, column, kind)) {
        announceSummaries();
    }
}

QVariant GridModel::footerValue(int column) const {
    return footerValues_.value(column);
}

QString GridModel::footerText(int column) const {
    return summaryText(column, footerSummary(column), footerValue(column));
}

// A column without a group summary of its own falls back to its footer's kind, applied to this
// group's rows. A row that belongs to no group gives an invalid value.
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
    // The same choice of kind as in groupFooterValue; the two must agree, or the label would name
    // another summary than the value shows.
    SummaryKind kind = groupSummary(column);
    if (kind == SummaryKind::None) {
        kind = footerSummary(column);
    }
    return summaryText(column, kind, groupFooterValue(row, column));
}

}  // namespace tarsell
