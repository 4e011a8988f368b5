// SPDX-License-Identifier: GPL-3.0-or-later

#include "tabular/columnkeys.h"

#include "core/numeric.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tarsell {

namespace {

// Turns one model column into cached numbers or folded texts, from which rows are sorted, grouped
// and filtered. The constructor runs read(), which picks the column type and fills either numbers_
// or texts_; the accessors then branch on that type. Ranks and folded display texts are built at
// first use in mutable members, and updateRow() refreshes them or marks them stale. Filtering
// takes two steps: prepare() converts a condition once, then matches() tests it row by row, so the
// condition must come from the same ColumnKeys. NaN or an empty text stands for a blank cell.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isNumericType(int typeId) {
    switch (typeId) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// The tolerance grows with the larger operand but never drops below 1e-9, so values near zero
// still get some slack. 0.1 + 0.2 equals 0.3 here although the doubles differ in their last bits.
// Day numbers, around 2.4 million, get a slack of about 0.0024, far less than the one day between
// two dates.
bool sameNumber(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// -1, 0 or 1 comparing a cell with a condition's value.
template <typename T>
int compare3(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

QDate ParseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    // Day comes before month, so 5/3/2024 is 5 March. ISO text such as 2024-03-05 does not fit
    // this pattern and is tried next.
    QDate date = QDate::fromString(trimmed, QStringLiteral("d/M/yyyy"));
    if (!date.isValid()) {
        date = QDate::fromString(trimmed, Qt::ISODate);
    }
    return date;
}

ColumnKeys::ColumnKeys(const QAbstractItemModel& model, int column)
    : model_(model), column_(column) {
    read();
}

QVariant ColumnKeys::rawValue(int row) const {
    const QModelIndex index = model_.index(row, column_);
    QVariant value = model_.data(index, Qt::EditRole);
    // A model that gives nothing for the edit role is read through its display role, so such a
    // column is typed by what it shows.
    if (!value.isValid()) {
        value = model_.data(index, Qt::DisplayRole);
    }
    return value;
}

void ColumnKeys::read() {
    size_ = model_.rowCount();
    const std::size_t n = static_cast<std::size_t>(size_);
    numbers_.clear();
    texts_.clear();
    display_.clear();
    // The rank vectors keep their old contents; this flag is what makes ranks() and rankCount()
    // rebuild them.
    ranksValid_ = false;

    // The first value that is not blank decides the column's type; a later value that does
    // not fit turns the whole column into text.
    std::optional<ColumnKeyType> decided;
    // Starting from NaN means that the rows skipped below as blank need no further handling.
    std::vector<double> numbers(n, kNaN);
    bool fallBackToText = false;
    for (int row = 0; row < size_ && !fallBackToText; ++row) {
        const QVariant value = rawValue(row);
        if (!value.isValid() || value.isNull()) {
            continue;
        }
        const int typeId = value.typeId();
        // An empty string is blank and does not decide the type, but a string of spaces is not
        // empty and makes the column text. So does "12" when the model delivers it as a string.
        if (typeId == QMetaType::QString && value.toString().isEmpty()) {
            continue;
        }
        ColumnKeyType type = ColumnKeyType::Text;
        if (isNumericType(typeId)) {
            type = ColumnKeyType::Number;
        } else if (typeId == QMetaType::QDate) {
            type = ColumnKeyType::Date;
        } else if (typeId == QMetaType::QDateTime) {
            // Date-times are kept as milliseconds since the epoch, so the column counts as numeric
            // and keeps the time of day, which a day number would lose.
            type = ColumnKeyType::Number;
        }
        if (!decided) {
            decided = type;
            if (type == ColumnKeyType::Text) {
                // Leaving here keeps fallBackToText false, but both early returns below reject a
                // decided Text type, so control still reaches the text pass.
                break;
            }
        } else if (*decided != type) {
            fallBackToText = true;
            break;
        }
        double number = 0;
        if (type == ColumnKeyType::Date) {
            const QDate date = value.toDate();
            // An invalid date is stored as NaN and from then on reads as a blank.
            number = date.isValid() ? static_cast<double>(date.toJulianDay()) : kNaN;
        } else if (typeId == QMetaType::QDateTime) {
            number = static_cast<double>(value.toDateTime().toMSecsSinceEpoch());
        } else {
            number = value.toDouble();
        }
        numbers[static_cast<std::size_t>(row)] = number;
    }
    if (decided && *decided != ColumnKeyType::Text && !fallBackToText) {
        type_ = *decided;
        numbers_ = std::move(numbers);
        return;
    }
    if (!decided && !fallBackToText) {
        // Every cell is blank: a number column of blanks sorts and filters the same.
        type_ = ColumnKeyType::Number;
        numbers_ = std::move(numbers);
        return;
    }
    type_ = ColumnKeyType::Text;
    // The text pass starts again at the first row because the loop above may have stopped halfway.
    // A column holding 5, 7 and "n/a" ends up as three texts, and the numbers already collected
    // are discarded.
    texts_.resize(n);
    for (int row = 0; row < size_; ++row) {
        const QVariant value = rawValue(row);
        if (value.isValid() && !value.isNull()) {
            texts_[static_cast<std::size_t>(row)] = FoldText(value.toString());
        }
    }
}

// Tests the vector that matches type_, since read() leaves the other one empty. The row must lie
// within 0 and size() - 1; no bounds are checked.
bool ColumnKeys::isBlank(int row) const {
    if (type_ == ColumnKeyType::Text) {
        return texts_[static_cast<std::size_t>(row)].isEmpty();
    }
    return std::isnan(numbers_[static_cast<std::size_t>(row)]);
}

// Text columns answer with their sort key. For the others, the first call folds the display text
// of the whole column, so later searches need no model access. The reference points into a cached
// vector and stops being valid when read() runs again.
const QString& ColumnKeys::displayText(int row) const {
    if (type_ == ColumnKeyType::Text) {
        return text(row);
    }
    if (display_.empty() && size_ > 0) {
        display_.resize(static_cast<std::size_t>(size_));
        for (int r = 0; r < size_; ++r) {
            display_[static_cast<std::size_t>(r)] =
                FoldText(model_.data(model_.index(r, column_), Qt::DisplayRole).toString());
        }
    }
    return display_[static_cast<std::size_t>(row)];
}

const std::vector<int>& ColumnKeys::ranks() const {
    if (!ranksValid_) {
        buildRanks();
    }
    return ranks_;
}

int ColumnKeys::rankCount() const {
    if (!ranksValid_) {
        buildRanks();
    }
    return rankCount_;
}

// Sorts the row numbers by key, then walks them and starts a new rank wherever the key differs
// from its predecessor. The texts b, a, b give the order 1, 0, 2 and the ranks 1, 0, 1 with a
// count of 2. Empty texts sort first by themselves.
void ColumnKeys::buildRanks() const {
    const std::size_t n = static_cast<std::size_t>(size_);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    ranks_.assign(n, 0);
    rankCount_ = 0;
    if (type_ == ColumnKeyType::Text) {
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return texts_[a] < texts_[b]; });
        for (std::size_t i = 0; i < n; ++i) {
            if (i == 0 || texts_[order[i]] != texts_[order[i - 1]]) {
                ++rankCount_;
            }
            ranks_[order[i]] = rankCount_ - 1;
        }
    } else {
        // Blanks (NaN) first, then ascending values.
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            const double x = numbers_[a];
            const double y = numbers_[b];
            // NaN compares false with every number, which would break the strict ordering
            // std::sort requires. This branch puts NaN before any number and treats two NaNs as
            // equivalent.
            if (std::isnan(x) || std::isnan(y)) {
                return std::isnan(x) && !std::isnan(y);
            }
            return x < y;
        });
        for (std::size_t i = 0; i < n; ++i) {
            const double x = numbers_[order[i]];
            bool fresh = i == 0;
            if (!fresh) {
                const double p = numbers_[order[i - 1]];
                // NaN != NaN is true, so without the explicit test each blank would get a rank of
                // its own. The values 7, NaN, 3, 7 get the ranks 2, 0, 1, 2.
                fresh = std::isnan(x) != std::isnan(p) || (!std::isnan(x) && x != p);
            }
            if (fresh) {
                ++rankCount_;
            }
            ranks_[order[i]] = rankCount_ - 1;
        }
    }
    ranksValid_ = true;
}

void ColumnKeys::updateRow(int row) {
    if (row < 0 || row >= size_) {
        return;
    }
    const std::size_t r = static_cast<std::size_t>(row);
    const QVariant value = rawValue(row);
    // This must stay the same blank rule as in read(), or a row would change meaning depending on
    // how it was last loaded.
    const bool blank = !value.isValid() || value.isNull() ||
                       (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    // A text column accepts any value, so it stays text here even if its last non-numeric cell
    // becomes a number.
    if (type_ == ColumnKeyType::Text) {
        texts_[r] = blank ? QString() : FoldText(value.toString());
    } else if (blank) {
        numbers_[r] = kNaN;
    } else if (type_ == ColumnKeyType::Date && value.typeId() == QMetaType::QDate) {
        numbers_[r] = static_cast<double>(value.toDate().toJulianDay());
    } else if (isNumericType(value.typeId())) {
        numbers_[r] = value.toDouble();
    } else {
        // The value no longer fits the column's type: read the whole column again.
        read();
        // read() has already cleared the display texts and marked the ranks stale, so the steps
        // below are not needed.
        return;
    }
    // Display texts that were never asked for stay unbuilt; displayText() will read them all at
    // first use.
    if (!display_.empty()) {
        display_[r] = FoldText(model_.data(model_.index(row, column_), Qt::DisplayRole).toString());
    }
    // One changed value can shift the rank of many other rows, so the ranks are rebuilt as a whole
    // at the next request.
    ranksValid_ = false;
}

QVariant ColumnKeys::typedValue(const QString& text) const {
    switch (type_) {
        case ColumnKeyType::Number: {
            const auto number = ParseNumber(text);
            return number ? QVariant(*number) : QVariant();
        }
        case ColumnKeyType::Date: {
            const QDate date = ParseDate(text);
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case ColumnKeyType::Text:
            break;
    }
    // The text is returned unfolded; prepare() does the folding when it is used in a comparison.
    return QVariant(text);
}

PreparedCondition ColumnKeys::prepare(const FilterCondition& condition) const {
    PreparedCondition prepared;
    prepared.op = condition.op;
    // Textual operators skip the conversion even on number columns, because they test what the
    // cell shows: "begins with 20" has to find 2024.
    if (type_ != ColumnKeyType::Text && !FilterOperatorIsTextual(condition.op)) {
        QVariant value = condition.value;
        if (value.typeId() == QMetaType::QString) {
            value = typedValue(value.toString());
        }
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid()) {
            prepared.numeric = true;
            prepared.number = static_cast<double>(value.toDate().toJulianDay());
        } else if (isNumericType(value.typeId())) {
            prepared.numeric = true;
            prepared.number = value.toDouble();
        }
    }
    // Also reached when a value does not read as a number or date. Such a condition is then
    // compared with the folded display text instead of failing.
    if (!prepared.numeric) {
        // The value when it is a text, else the text the user saw.
        const QString value =
            condition.value.typeId() == QMetaType::QString ? condition.value.toString() : QString();
        const QString text = value.isEmpty() ? condition.text : value;
        prepared.folded = FoldText(text);
    }
    return prepared;
}

// A numeric condition reads numbers_, which is empty in a text column. If updateRow() makes the
// column change type, conditions prepared earlier must be prepared again.
bool ColumnKeys::matches(int row, const PreparedCondition& c) const {
    const bool blank = isBlank(row);
    switch (c.op) {
        case FilterOperator::Blank:
            return blank;
        case FilterOperator::NonBlank:
            return !blank;
        default:
            break;
    }
    // Blank cells take part in these tests as empty texts, so one fails "contains x" and passes
    // "does not contain x".
    if (FilterOperatorIsTextual(c.op)) {
        const QString& cell = displayText(row);
        switch (c.op) {
            case FilterOperator::BeginsWith:
                return cell.startsWith(c.folded);
            case FilterOperator::NotBeginsWith:
                return !cell.startsWith(c.folded);
            case FilterOperator::EndsWith:
                return cell.endsWith(c.folded);
            case FilterOperator::NotEndsWith:
                return !cell.endsWith(c.folded);
            case FilterOperator::Contains:
                return cell.contains(c.folded);
            case FilterOperator::NotContains:
                return !cell.contains(c.folded);
            default:
                return false;
        }
    }
    if (blank) {
        // An empty cell equals nothing and orders with nothing.
        return c.op == FilterOperator::NotEqual;
    }
    int order = 0;
    bool equal = false;
    if (c.numeric) {
        const double value = number(row);
        equal = sameNumber(value, c.number);
        // Nearly equal numbers are forced to order 0, so LessEqual and GreaterEqual accept
        // whatever Equal accepts, and Less and Greater reject it.
        order = equal ? 0 : compare3(value, c.number);
    } else {
        const QString& cell = type_ == ColumnKeyType::Text ? text(row) : displayText(row);
        // Both sides went through FoldText, so this plain comparison ignores case and accents.
        order = compare3(cell, c.folded);
        equal = order == 0;
    }
    switch (c.op) {
        case FilterOperator::Equal:
            return equal;
        case FilterOperator::NotEqual:
            return !equal;
        case FilterOperator::Less:
            return order < 0;
        case FilterOperator::LessEqual:
            return order <= 0;
        case FilterOperator::Greater:
            return order > 0;
        case FilterOperator::GreaterEqual:
            return order >= 0;
        default:
            return false;
    }
}

}  // namespace tarsell
