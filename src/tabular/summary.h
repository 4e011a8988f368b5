// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>
#include <span>
#include <vector>

class QAbstractItemModel;

namespace tarsell {

class ColumnKeys;

enum class SummaryKind { None, Sum, Min, Max, Count, Average };

// One entry per kind of summary: how menus and view files name it, how footers label its
// value and how it is computed. Adding a kind is adding a row here.
struct SummaryKindInfo {
    SummaryKind kind;
    const QString* menuText;  // "Sumar", "Mínimo"...
    const QString* label;     // "Suma", "Mín"...
    const char* key;          // "sum", "min"... as view files store it
    // Over the given rows of the column; invalid when there is nothing to summarise.
    QVariant (*compute)(const ColumnKeys& keys, std::span<const int> rows,
                        const QAbstractItemModel& model);
};

// Every kind but None, in the order the footer menu offers them.
const std::vector<SummaryKindInfo>& SummaryKinds();
// The row of a kind; nullptr for None.
const SummaryKindInfo* FindSummaryKind(SummaryKind kind);

QString SummaryKindMenuText(SummaryKind kind);
QString SummaryKindLabel(SummaryKind kind);
// Stable names for view files ("sum", "min"...), and back; None for anything unknown.
QString SummaryKindKey(SummaryKind kind);
SummaryKind SummaryKindFromKey(const QString& key);

// The summary of a column over some of its rows (model rows): a double for sums, averages and
// number extremes, a qlonglong for counts, a QDate for date extremes, the shown text for text
// extremes; invalid for None or when no row has a value.
QVariant Summarize(SummaryKind kind, const ColumnKeys& keys, std::span<const int> rows,
                   const QAbstractItemModel& model);

}  // namespace tarsell
