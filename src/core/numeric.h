// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

namespace tarsell {

// Rounds value to `digits` decimals (0 to 4) in extended precision, exact halves to the
// even neighbour. Amounts of the system always use 2 digits. A value too large to scale into
// 64 bits comes back unchanged.
long double RoundDecimals(std::int16_t digits, long double value);

// The same rounding, answered as the scaled integer (cents for 2 digits), so amounts can be
// written without going back through binary fractions. A value too large for 64 bits sets
// *ok to false and gives 0.
std::int64_t RoundToScaled(std::int16_t digits, long double value, bool* ok = nullptr);

// The value as an amount: RoundDecimals(2, value) written with at least one integer digit,
// exactly two decimals, "." as decimal mark, no grouping and a leading "-" when negative.
QString FormatAmount(double value);

// The value with `decimals` decimals in the user's separators and every group of three digits
// separated, as the display format "#,0.00" shows amounts (the locale's own rules leave
// four-digit numbers ungrouped).
QString FormatGrouped(double value, int decimals);

// A length of time as messages write it: "0,25 segundos", "1 segundo", "30 segundos".
QString SecondsInWords(double seconds);

// Whole years from birthDate to today; grows on the birthday itself.
int AgeInYears(const QDate& birthDate, const QDate& today);

// The date an empty date field reads as.
inline QDate DayZero() {
    return QDate(1899, 12, 30);
}

}  // namespace tarsell
