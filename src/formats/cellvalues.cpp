#include "formats/cellvalues.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tarsell {

namespace {

// Numbers as the file carries them: "." for decimals and no grouping at all.
const QLocale& strictNumbers() {
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

bool isThousandsSpace(QChar c) {
    return c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isCurrency(QChar c) {
    return c == u'$' || c == QChar(0x20AC);
}

// Strips one currency sign at either end, with the blanks that part it from the amount.
QStringView withoutCurrency(QStringView text) {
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

}  // namespace

std::optional<double> ParseImportNumber(QStringView text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    QStringView number = withoutCurrency(text);
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = 0;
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
        value = strictNumbers().toDouble(plain, &ok);
    } else {
        value = strictNumbers().toDouble(number, &ok);
    }
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDate> ParseImportDate(QStringView text) {
    const QDate date = QDate::fromString(text.toString(), QStringLiteral("d/M/yyyy"));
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
        return date ? std::optional(QDateTime(*date, QTime(0, 0))) : std::nullopt;
    }
    const auto date = ParseImportDate(text.first(blank));
    const auto time = ParseImportTime(text.sliced(blank + 1));
    if (!date || !time)
        return std::nullopt;
    return QDateTime(*date, *time);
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

QString SpanishNumberText(double value, int decimals) {
    if (!std::isfinite(value))
        return QString::number(value);
    QString plain = decimals >= 0 ? QString::number(value, 'f', decimals)
                                  : QString::number(value, 'f', QLocale::FloatingPointShortest);
    QString sign;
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
        if (i > 0 && (whole.size() - i) % 3 == 0)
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
