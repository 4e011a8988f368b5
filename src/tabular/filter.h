// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace tarsell {

enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Contains,
    NotContains,
    Blank,
    NonBlank,
};

// Every operator, in the order the custom filter dialog offers them.
const std::vector<FilterOperator>& FilterOperators();
// The operator's Spanish name ("igual a", "empieza por"...).
QString FilterOperatorName(FilterOperator op);
// Whether the operator compares with a value (blank tests do not).
bool FilterOperatorTakesValue(FilterOperator op);
// Whether the operator works on text (prefix, suffix, containment).
bool FilterOperatorIsTextual(FilterOperator op);

// One test on a column's value. The value is typed as the column compares it (double, QDate
// or QString); the text is what the user picked or typed, for showing the filter back.
struct FilterCondition {
    FilterOperator op = FilterOperator::Equal;
    QVariant value;
    QString text;

    bool operator==(const FilterCondition& other) const {
        return op == other.op && value == other.value && text == other.text;
    }
};

// The conditions on one column, joined with AND, or with OR when matchAny is set (a list of
// values picked in the drop-down is a set of Equal conditions joined with OR).
struct ColumnFilter {
    int column = -1;
    bool matchAny = false;
    std::vector<FilterCondition> conditions;

    bool operator==(const ColumnFilter&) const = default;
};

// The grid's filter: one entry per filtered column, all of them must hold.
struct GridFilter {
    std::vector<ColumnFilter> columns;

    bool isEmpty() const { return columns.empty(); }
    const ColumnFilter* forColumn(int column) const;
    // Replaces the column's conditions; a filter without conditions removes the column.
    void setColumnFilter(ColumnFilter filter);

    bool operator==(const GridFilter&) const = default;
};

// Text folded for comparing as people read it: lower case, accents dropped, "ñ" kept apart
// from "n" and sorted right after it.
QString FoldText(QStringView text);

// The filter as the filter bar shows it, e.g. «Ano = 2024 y Nombre empieza por 'AN'».
QString DescribeFilter(const GridFilter& filter, const std::function<QString(int)>& caption);

// The filter as text for view files and the recent-filters list; columns by name.
QString SerializeFilter(const GridFilter& filter, const std::function<QString(int)>& name);
// Reads a serialized filter; conditions on unknown columns or with unreadable parts are
// dropped. Nothing when the text is not a filter at all.
std::optional<GridFilter> ParseFilter(const QString& text,
                                      const std::function<int(const QString&)>& columnOf);

}  // namespace tarsell
