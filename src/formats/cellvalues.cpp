// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/cellvalues.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace tarsell {

namespace {

// A number with "." for decimals and no grouping, as the C library writes it: an optional
// sign, digits, decimals, an exponent, or "nan" and "inf". Parsed without QLocale, which costs
// more than the rest of an import row.
std::optional<double> plainNumber(QStringView text) {
    char bytes[64];
    // Texts of 64 characters or more are refused, so the copy below cannot run past the buffer; it
    // needs no closing zero because from_chars takes an end pointer.
    if (text.isEmpty() || text.size() >= static_cast<qsizetype>(sizeof bytes))
        return std::nullopt;
    qsizetype n = 0;
    for (const QChar c : text) {
        // Without this check the cast would keep only the low byte: U+0131, a dotless i, would
        // turn into "1".
        if (c.unicode() >= 0x80)
            return std::nullopt;
        bytes[n++] = static_cast<char>(c.unicode());
    }
    const char* begin = bytes;
    const char* end = bytes + n;
    // The plus is skipped only before a digit or a point, so "+-5" is still refused and does not
    // read as -5.
    if (*begin == '+' && n > 1 && (begin[1] == '.' || (begin[1] >= '0' && begin[1] <= '9')))
        ++begin;  // from_chars takes no plus sign
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Requiring the parse to stop at the end refuses "12abc" and "1,5"; a value out of range, such
    // as "1e999", comes back as an error.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool isThousandsSpace(QChar c) {
    return c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isCurrency(QChar c) {
    return c == u'$' || c == QChar(0x20AC);
}

// Strips one currency sign at either end, with the blanks that part it from the amount.
QStringView withoutCurrency(QStringView text) {
    // Only one end is handled: "$ 5" gives "5", but "$5$" leaves "5$", which plainNumber() then
    // refuses.
    if (!text.isEmpty() && isCurrency(text.front())) {
        text = text.sliced(1);
        while (!text.isEmpty() && (text.front() == u' ' || isThousandsSpace(text.front())))
            text = text.sliced(1);
    } else if (!text.isEmpty() && isCurrency(text.back())) {
        text.chop(1);
        while (!text.isEmpty() && (text.back() == u' ' || isThousandsSpace(text.back())))
            text.chop(1);
    }
    return text;
}

// A number with "," before the decimals and "." or a non-breaking space between thousands:
// rewritten as plainNumber reads it. The integer part is either ungrouped or grouped in threes
// throughout ("1.182", "12.345.678"), so "1.18" is not a number.
std::optional<double> commaNumber(QStringView number) {
    QString plain;
    plain.reserve(number.size());
    qsizetype i = 0;
    if (i < number.size() && (number[i] == u'-' || number[i] == u'+'))
        plain += number[i++];
    int groupDigits = 0;    // digits since the last thousands mark
    bool grouped = false;   // a thousands mark seen
    int integerDigits = 0;  // in the integer part
    for (; i < number.size() && number[i] != u','; ++i) {
        const QChar c = number[i];
        if (c.isDigit() && c.unicode() < 0x80) {
            plain += c;
            ++groupDigits;
            ++integerDigits;
        } else if (c == u'.' || isThousandsSpace(c)) {
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && groupDigits != 3)
        return std::nullopt;
    if (i < number.size()) {  // the decimals after the comma
        plain += u'.';
        ++i;
        if (i == number.size())
            return std::nullopt;
        for (; i < number.size(); ++i) {
            if (!number[i].isDigit() || number[i].unicode() >= 0x80)
                return std::nullopt;
            plain += number[i];
        }
    } else if (integerDigits == 0) {
        return std::nullopt;
    }
    return plainNumber(plain);
}

}  // namespace

std::optional<double> ParseImportNumber(QStringView text, QChar decimal) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    QStringView number = withoutCurrency(text);
    if (number.isEmpty())
        return std::nullopt;
    if (decimal == u',')
        return commaNumber(number);
    // A non-breaking space counts as thousands separator only between digits.
    if (number.contains(QChar(0x00A0)) || number.contains(QChar(0x202F))) {
        QString plain;
        plain.reserve(number.size());
        for (qsizetype i = 0; i < number.size(); ++i) {
            const QChar c = number[i];
            if (isThousandsSpace(c)) {
                if (i == 0 || i + 1 == number.size() || !number[i - 1].isDigit() ||
                    !number[i + 1].isDigit())
                    return std::nullopt;
                continue;
            }
            plain += c;
        }
        return plainNumber(plain);
    }
    return plainNumber(number);
}

// Day and month of one or two digits, year of four, parted by "/"; read by hand because
// QDate::fromString is the slowest step of an import row.
std::optional<QDate> ParseImportDate(QStringView text) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c == u'/') {
            if (++part > 2)
                return std::nullopt;
        } else if (c >= u'0' && c <= u'9') {
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
            ++digits[part];
        } else {
            return std::nullopt;
        }
    }
    // Digits are counted apart from the values so that "1/2/24" is refused for its two-digit year.
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 ||
        digits[2] != 4)
        return std::nullopt;
    // QDate wants year, month, day, the reverse of the text; isValid() then rejects dates such as
    // 31/02/2024.
    const QDate date(parts[2], parts[1], parts[0]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> ParseImportTime(QStringView text) {
    const QString t = text.toString();
    for (const QString& format :
         {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss.zzz")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<QDateTime> ParseImportDateTime(QStringView text) {
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0) {
        const auto date = ParseImportDate(text);
        // A date alone means midnight; UTC here and below keeps daylight saving from shifting or
        // voiding a time.
        return date ? std::optional(QDateTime(*date, QTime(0, 0), Qt::UTC)) : std::nullopt;
    }
    const auto date = ParseImportDate(text.first(blank));
    const auto time = ParseImportTime(text.sliced(blank + 1));
    if (!date || !time)
        return std::nullopt;
    return QDateTime(*date, *time, Qt::UTC);
}

std::optional<bool> ParseImportBoolean(QStringView text) {
    for (const char16_t* yes : {u"True", u"Verdadero"}) {
        if (text.compare(QStringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char16_t* no : {u"False", u"Falso"}) {
        if (text.compare(QStringView(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

QString SpanishNumberText(double value, int decimals, bool grouping) {
    if (!std::isfinite(value))
        return QString::number(value);
    // The 'f' format never yields an exponent, so what follows has only digits, a point and a
    // minus sign to deal with.
    QString plain = decimals >= 0 ? QString::number(value, 'f', decimals)
                                  : QString::number(value, 'f', QLocale::FloatingPointShortest);
    QString sign;
    // The sign is set aside before grouping; counted as a character, it would turn -123 into
    // "-.123".
    if (plain.startsWith(u'-')) {
        sign = QStringLiteral("-");
        plain.remove(0, 1);
    }
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.first(point);
    const QString fraction = point < 0 ? QString() : plain.sliced(point + 1);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: for 1234567 at i = 1
        // and i = 4, giving 1.234.567.
        if (grouping && i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += whole[i];
    }
    QString text = sign + grouped;
    if (!fraction.isEmpty())
        text += u',' + fraction;
    // A value that rounds to zero ("-0,00") has no sign.
    if (!sign.isEmpty() && !text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.remove(0, 1);
    return text;
}

}  // namespace tarsell
