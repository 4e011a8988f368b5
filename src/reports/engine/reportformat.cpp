// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace tarsell::reports {

namespace {

// Turns a value into the text a report prints for it under a mask. FormatValue tries its cases in
// order: no value, a date, a number under a number mask, a floating value, and last Qt's own text.
// FormatNumber and QtDateFormat handle the masks, and both ways of writing decimals take their
// separators from one Spanish locale, built on first use and then shared.
const QLocale& Spanish() {
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

bool IsNumberMask(const QString& mask) {
    return !mask.isEmpty() && mask.front() != u'\'' &&
           std::all_of(mask.begin(), mask.end(),
                       [](QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; });
}

// With "#,0.00" two characters follow the point, so -1234.5 becomes "-1234.50", loses its sign, is
// split and grouped into "1.234" and comes out as "-1.234,50".
QString FormatNumber(double value, const QString& mask) {
    const qsizetype point = mask.indexOf(u'.');
    const int decimals = point < 0 ? 0 : static_cast<int>(mask.size() - point - 1);
    QString text = QString::number(value, 'f', decimals);  // "-1234.50"
    bool negative = text.startsWith(u'-');
    if (negative) {
        text.remove(0, 1);
        // "-0,00" prints as "0,00".
        negative =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c > u'0' && c <= u'9'; });
    }
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Thousands grouped whatever the number's size: amounts line up in the columns.
    if (mask.left(point < 0 ? mask.size() : point).contains(u',')) {
        // Goes from right to left so that an insertion never moves the positions still to come:
        // "1234567" gets its separators at 4 and then at 1.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
            whole.insert(i, Spanish().groupSeparator());
        }
    }
    QString result = whole;
    if (decimals > 0) {
        result += Spanish().decimalPoint() + fraction;
    }
    return negative ? u'-' + result : result;
}

// Masks are written with d, m, y, h, n (minutes), s; Qt writes months as M and minutes as m.
QString QtDateFormat(const QString& mask) {
    // Both letters are swapped in a single pass, so an m made from n is not turned into M:
    // "dd/mm/yyyy hh:nn" gives "dd/MM/yyyy hh:mm".
    QString format;
    for (QChar c : mask) {
        if (c == u'm') {
            format += u'M';
        } else if (c == u'n') {
            format += u'm';
        } else {
            format += c;
        }
    }
    return format;
}

}  // namespace

QString FormatValue(const QVariant& value, const QString& mask) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const int type = value.metaType().id();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        return moment.toString(mask.isEmpty() ? QStringLiteral("dd/MM/yyyy") : QtDateFormat(mask));
    }
    const bool numeric = type == QMetaType::Double || type == QMetaType::Float ||
                         type == QMetaType::Int || type == QMetaType::LongLong ||
                         type == QMetaType::UInt || type == QMetaType::ULongLong;
    if (numeric && IsNumberMask(mask)) {
        return FormatNumber(value.toDouble(), mask);
    }
    if (numeric && (type == QMetaType::Double || type == QMetaType::Float)) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0,3".
        return Spanish().toString(value.toDouble(), 'g', 15);
    }
    return value.toString();
}

}  // namespace tarsell::reports
