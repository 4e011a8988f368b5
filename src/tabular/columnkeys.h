// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/filter.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QAbstractItemModel;

namespace tarsell {

enum class ColumnKeyType { Text, Number, Date };

// A filter condition made ready for testing many rows of one column.
struct PreparedCondition {
    FilterOperator op = FilterOperator::Equal;
    bool numeric = false;  // compares numbers (numeric column and a readable value)
    double number = 0;
    QString folded;  // the value folded, for textual tests and text columns
};

// The values of one column of a model, read once and kept in a form that sorts, groups,
// filters and searches in constant time per row: numbers (dates as day numbers) or folded
// texts, and on demand dense ranks and folded display texts. The model must outlive it and
// keep its rows until it is dropped.
class ColumnKeys {
public:
    ColumnKeys(const QAbstractItemModel& model, int column);

    ColumnKeyType type() const { return type_; }
    int column() const { return column_; }
    int size() const { return size_; }

    bool isBlank(int row) const;
    // Number and date columns: the value (a date as its day number); NaN when blank.
    double number(int row) const { return numbers_[static_cast<std::size_t>(row)]; }
    // Text columns: the folded text; empty when blank.
    const QString& text(int row) const { return texts_[static_cast<std::size_t>(row)]; }
    // The folded text as the grid shows the cell, for searching and textual filters.
    const QString& displayText(int row) const;

    // Ascending dense ranks: equal values share a rank, blanks come first.
    const std::vector<int>& ranks() const;
    int rankCount() const;

    // Reads one row again after its value changed.
    void updateRow(int row);

    // A value typed by the user converted to what this column compares: a double for numbers,
    // a QDate for dates, the text itself for texts. Invalid when it does not read as such.
    QVariant typedValue(const QString& text) const;

    PreparedCondition prepare(const FilterCondition& condition) const;
    bool matches(int row, const PreparedCondition& condition) const;

private:
    void read();
    QVariant rawValue(int row) const;
    void buildRanks() const;

    const QAbstractItemModel& model_;
    int column_;
    int size_ = 0;
    ColumnKeyType type_ = ColumnKeyType::Text;
    std::vector<double> numbers_;
    std::vector<QString> texts_;
    mutable std::vector<QString> display_;
    mutable std::vector<int> ranks_;
    mutable int rankCount_ = 0;
    mutable bool ranksValid_ = false;
};

// A date written as day/month/year or in ISO form; an invalid date otherwise.
QDate ParseDate(const QString& text);

}  // namespace tarsell
