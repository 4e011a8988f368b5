// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/entrychecks.h"

#include "core/error.h"
#include "register/registercheck.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace tarsell::EntryChecks {

namespace {

QString quoted(const QString& value) {
    return QStringLiteral("«%1»").arg(ValueForMessage(value));
}

// Accepts only ASCII digits, where QChar::isDigit would also take the digits of other scripts. An
// empty text passes, so a missing fraction counts as valid and callers that need a digit test for
// emptiness themselves.
bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The locale's group separator and the characters typed in its place: locales that group
// with a (narrow) no-break space are typed with an ordinary space.
bool isGroupSeparator(QChar c, const QLocale& locale) {
    const QString group = locale.groupSeparator();
    if (group.contains(c)) {
        return true;
    }
    const bool spaceGrouping =
        group == QStringLiteral("\u00A0") || group == QStringLiteral("\u202F");
    // In a locale that groups with U+202F, "1 500" is accepted whether the gap was typed as an
    // ordinary, a no-break or a narrow no-break space.
    return spaceGrouping && (c == u' ' || c == u'\u00A0' || c == u'\u202F');
}

// The whole-number part as written: plain digits, or 1 to 3 digits then groups of exactly three.
bool readIntegerPart(QStringView text, const QLocale& locale, QString& digits) {
    digits.clear();
    // One pass with two counters. For "1.500" in Spanish, leading reaches 1, the dot sets
    // groupLength to 0 and three digits bring it to 3, so it passes; "1.50" ends at 2 and is
    // refused.
    int groupLength = -1;  // digits since the last separator; -1 before the first one
    int leading = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
            if (groupLength < 0) {
                ++leading;
            } else {
                ++groupLength;
            }
        } else if (isGroupSeparator(c, locale)) {
            // Before the first separator 1 to 3 digits must have been read; before a later one the
            // group just closed must hold exactly three. "1500.000" fails here because leading is
            // 4.
            if (groupLength < 0 ? (leading < 1 || leading > 3) : groupLength != 3) {
                return false;
            }
            groupLength = 0;
        } else {
            return false;
        }
    }
    // An empty text passes with no digits, which is how ",5" reaches readNumber as a number
    // without a whole part.
    return groupLength < 0 || groupLength == 3;
}

struct ReadNumber {
    double value = 0;
    int decimals = 0;  // decimals of the value as written, after the exponent's shift
};

// Throws the "not certain" message when the text is not a number as the locale writes one.
ReadNumber readNumber(const QString& typed, const QString& caption, const QLocale& locale) {
    const QString example = locale.toString(1500.0, 'f', 2);
    const auto unclear = [&] {
        // The multi-argument arg() fills all the markers in one go, so a "%2" inside the typed
        // text is not taken for a placeholder.
        return TarsellError(QStringLiteral("%1 no es un número claro para «%2». Escriba los "
                                           "decimales tras «%3» y, si quiere, los miles en "
                                           "grupos de tres cifras (por ejemplo %4).")
                                .arg(quoted(typed), caption, locale.decimalPoint(), example));
    };
    QString text = typed.trimmed();
    QString sign;
    if (!text.isEmpty() &&
        (text[0] == u'-' || text[0] == u'+' || text.startsWith(locale.negativeSign()))) {
        sign = text[0] == u'+' ? QString() : QStringLiteral("-");
        text.remove(0, text[0] == u'-' || text[0] == u'+' ? 1 : locale.negativeSign().size());
    }
    int exponent = 0;
    const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive);
    QStringView mantissa(text);
    if (e >= 0) {
        QStringView power = QStringView(text).mid(e + 1);
        bool negative = false;
        if (!power.isEmpty() && (power[0] == u'-' || power[0] == u'+')) {
            negative = power[0] == u'-';
            power = power.mid(1);
        }
        // At most four digits keeps the exponent within ±9999, which an int holds easily. A second
        // "e" ends up in this part and is refused as a non-digit.
        if (power.isEmpty() || power.size() > 4 || !allDigits(power)) {
            throw unclear();
        }
        exponent = power.toInt() * (negative ? -1 : 1);
        mantissa = mantissa.left(e);
    }
    const QString point = locale.decimalPoint();
    const qsizetype at = mantissa.indexOf(point);
    const QStringView whole = at < 0 ? mantissa : mantissa.left(at);
    const QStringView fraction = at < 0 ? QStringView() : mantissa.mid(at + point.size());
    QString wholeDigits;
    // A second decimal mark lands in the fraction and fails allDigits; a lone sign or mark fails
    // for having no digits. With an exponent the whole part must have no separators, so "1.500e3"
    // is refused in Spanish.
    if (!allDigits(fraction) || !readIntegerPart(whole, locale, wholeDigits) ||
        (wholeDigits.isEmpty() && fraction.isEmpty()) ||
        (e >= 0 && wholeDigits.size() != whole.size())) {
        throw unclear();
    }
    // Rebuilds the number in C notation, where the added 0 guarantees a digit after the point. In
    // Spanish "1.500,25" becomes "1500.250e0" and "12" becomes "12.0e0".
    const QString plain = sign + (wholeDigits.isEmpty() ? QStringLiteral("0") : wholeDigits) +
                          QStringLiteral(".") + fraction.toString() + QStringLiteral("0e") +
                          QString::number(exponent);
    bool ok = false;
    ReadNumber read;
    read.value = QLocale::c().toDouble(plain, &ok);
    // Overflow reads as not ok (or as an infinity): either way the amount is too large.
    if (!ok || !std::isfinite(read.value)) {
        // The value becomes infinite instead of throwing here, so the caller's own limit refuses
        // it with a message about size, not about unclear writing.
        read.value = HUGE_VAL;
    }
    // The exponent moves the decimal mark: "1,5e3" has one decimal as written but max(0, 1 - 3) =
    // 0 in its value, while "15e-3" has 0 + 3 = 3.
    read.decimals = std::max(0, static_cast<int>(fraction.size()) - exponent);
    return read;
}

}  // namespace

double ReadAmount(const QString& typed, const QString& caption, const QLocale& locale) {
    const ReadNumber read = readNumber(typed, caption, locale);
    // Decimals are counted as typed, zeros included. In Spanish "1,500" has three and is refused,
    // which catches a comma meant as a thousands separator.
    if (read.decimals > 2) {
        throw TarsellError(QStringLiteral("%1 tiene más de dos decimales: «%2» es un importe en "
                                          "euros y admite céntimos como máximo.")
                               .arg(quoted(typed), caption));
    }
    if (!AmountFits(read.value)) {
        throw TarsellError(QStringLiteral("%1 es demasiado grande para «%2»: como máximo %3.")
                               .arg(quoted(typed), caption, locale.toString(kMaxAmount, 'f', 2)));
    }
    return read.value;
}

double ReadWholeNumber(const QString& typed, const QString& caption, double lowest, double highest,
                       const QLocale& locale) {
    const ReadNumber read = readNumber(typed, caption, locale);
    // Looks at the value as well as the decimals, unlike ReadAmount, so "5,00" is accepted as 5 in
    // Spanish while "5,5" is refused.
    if (read.decimals > 0 && read.value != std::trunc(read.value)) {
        throw TarsellError(QStringLiteral("%1 no es un número entero; «%2» no admite decimales.")
                               .arg(quoted(typed), caption));
    }
    // Written as a negated inclusive range so that a NaN, for which every comparison is false,
    // would be refused too.
    if (!(read.value >= lowest && read.value <= highest)) {
        throw TarsellError(
            QStringLiteral("%1 no vale para «%2»: debe estar entre %3 y %4.")
                .arg(quoted(typed), caption, WholeNumberText(lowest), WholeNumberText(highest)));
    }
    return read.value;
}

QDate ReadDate(const QString& typed, const QString& caption) {
    // Impossible days such as 31/2/2019 give an invalid QDate and are refused, not moved to the
    // next month.
    const QDate date = QDate::fromString(typed.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!date.isValid()) {
        throw TarsellError(QStringLiteral("%1 no es una fecha válida para «%2» (dd/mm/aaaa).")
                               .arg(quoted(typed), caption));
    }
    return date;
}

QString CheckedText(const QString& typed, FieldId id, const QString& caption) {
    // Composes before checking, because composition changes the length: "e" plus a combining
    // accent becomes one character. The text checked is then exactly the text returned.
    QString text = ComposedText(typed);
    if (const QString problem = TextProblem(id, text, caption); !problem.isEmpty()) {
        throw TarsellError(problem + u'.');
    }
    return text;
}

}  // namespace tarsell::EntryChecks
