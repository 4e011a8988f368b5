// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/numeric.h"

#include "core/error.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <limits>

namespace tarsell {

namespace {

// Turns amounts, ages and durations into rounded numbers or display text. The amount path runs
// through RoundToScaled, which multiplies by a power of ten and rounds to an integer;
// RoundDecimals divides that integer back, while FormatAmount builds its digits from it directly.
// FormatGrouped leaves rounding to the locale and only adds the separators. Nothing here keeps
// state between calls.
std::int16_t scaleFactor(std::int16_t digits) {
    std::int16_t factor = 1;
    for (int i = 0; i < digits; ++i) {
        // Four digits give 10000; a fifth would give 100000, more than 16 bits hold, hence the
        // limit of 4.
        factor = static_cast<std::int16_t>(factor * 10);
    }
    return factor;
}

}  // namespace

std::int64_t RoundToScaled(std::int16_t digits, long double value, bool* ok) {
    const long double scaled = value * static_cast<long double>(scaleFactor(digits));
    // 2^63: the first magnitude that no 64-bit integer holds.
    constexpr long double kLimit = 9223372036854775808.0L;
    // Tested before the cast, because converting NaN, an infinity or an out-of-range value to an
    // integer is undefined.
    const bool fits = std::isfinite(scaled) && std::fabs(scaled) < kLimit;
    if (ok) {
        *ok = fits;
    }
    if (!fits) {
        return 0;
    }
    // nearbyintl follows the current rounding mode; the default one sends halves to even.
    return static_cast<std::int64_t>(std::nearbyintl(scaled));
}

long double RoundDecimals(std::int16_t digits, long double value) {
    bool ok = false;
    // With 2 digits, 2.125 scales to 212.5 and comes back as 2.12, while 2.375 scales to 237.5 and
    // comes back as 2.38.
    const std::int64_t scaled = RoundToScaled(digits, value, &ok);
    if (!ok) {
        return value;
    }
    return static_cast<long double>(scaled) / static_cast<long double>(scaleFactor(digits));
}

QString FormatAmount(double value) {
    bool ok = false;
    const std::int64_t cents = RoundToScaled(2, static_cast<long double>(value), &ok);
    if (!ok) {
        throw TarsellError(QStringLiteral("El importe %1 es demasiado grande para escribirlo.")
                               .arg(value, 0, 'g', 17));
    }
    // The magnitude as unsigned so the most negative value needs no special case.
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    QString text;
    // The sign comes from the rounded cents, so -0.001 is written "0.00" without a minus.
    if (cents < 0) {
        text += QLatin1Char('-');
    }
    text += QString::number(magnitude / 100);
    text += QLatin1Char('.');
    const auto fraction = static_cast<int>(magnitude % 100);
    text += QLatin1Char(static_cast<char>('0' + fraction / 10));
    text += QLatin1Char(static_cast<char>('0' + fraction % 10));
    return text;
}

QString FormatGrouped(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    qsizetype end = text.indexOf(locale.decimalPoint());
    // With 0 decimals there is no decimal mark, and the integer part runs to the end.
    if (end < 0) {
        end = text.size();
    }
    qsizetype begin = 0;
    while (begin < end && !text.at(begin).isDigit()) {
        ++begin;  // past the sign
    }
    // Working from the right keeps the positions still to visit valid: "-1234567" gets separators
    // at 5, then 2. Stopping above begin keeps "-123" from getting one after its sign.
    for (qsizetype at = end - 3; at > begin; at -= 3) {
        text.insert(at, locale.groupSeparator());
    }
    return text;
}

int AgeInYears(const QDate& birthDate, const QDate& today) {
    if (!birthDate.isValid() || !today.isValid()) {
        throw TarsellError(QStringLiteral("Fecha de nacimiento no válida"));
    }
    // Comparing "mmdd" texts is comparing (month, day) pairs.
    const bool beforeBirthday =
        today.month() < birthDate.month() ||
        (today.month() == birthDate.month() && today.day() < birthDate.day());
    // Born 10 May 2000, on 9 May 2024: 24 less 1 gives 23.
    const int years = today.year() - birthDate.year();
    return beforeBirthday ? years - 1 : years;
}

QString SecondsInWords(double seconds) {
    const QString number = QString::number(seconds, 'g', 3).replace(u'.', u',');
    return number + (seconds == 1.0 ? QStringLiteral(" segundo") : QStringLiteral(" segundos"));
}

}  // namespace tarsell
