// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/excelserial.h"

#include <QDateTime>
#include <cmath>

namespace tarsell {

namespace {

// Converts between Qt dates and times and the serial numbers of spreadsheets, tells from a number
// format which kind of value a cell shows, and builds column letters, sheet names and format
// strings for sheets being written. On reading, a classifier turns the cell's format into a
// CellType, which ExcelDateValue then takes as `kind` to choose between a date, a time and both.
// On writing, ExcelSerial gives the number and SpreadsheetNumberFormat the format that shows it.
// The functions keep no state between calls.
constexpr qint64 kMsPerDay = 86400000;

// Day 1 of the 1900 system is 1900-01-01, and the system counts a 29 February 1900 that never
// was (serial 60); from 1 March 1900 on, serials are days since 1899-12-30.
QDate Epoch1900(double serial) {
    // Serial 59 gives 1899-12-31 + 59 = 28 February 1900 and 61 gives 1899-12-30 + 61 = 1 March.
    // Serial 60, the day that never was, falls on 1 March too.
    return serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
}

}  // namespace

double ExcelSerial(const QVariant& value) {
    // The division must be done in double, since whole numbers would give 0: 18:00 is 64800000 ms,
    // so 0.75.
    const auto timeFraction = [](QTime time) {
        return time.msecsSinceStartOfDay() / double(kMsPerDay);
    };
    switch (value.typeId()) {
        case QMetaType::QDate:
            return double(QDate(1899, 12, 30).daysTo(value.toDate()));
        case QMetaType::QTime:
            return timeFraction(value.toTime());
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            // 1 March 1900 at 06:00 gives 61 + 0.25 = 61.25.
            return double(QDate(1899, 12, 30).daysTo(dateTime.date())) +
                   timeFraction(dateTime.time());
        }
        default:
            return value.toDouble();
    }
}

QVariant ExcelDateValue(double serial, CellType kind, DateSystem system) {
    // NaN and infinities must go before llround, which has no defined result for them. 31/12/9999
    // is serial 2958465, so the bound leaves room for its time of day.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)  // up to 31/12/9999
        return {};
    // Rounding to whole milliseconds comes before the split into day and time, so 1.9999999999
    // becomes day 2 at 00:00 and not day 1 with a time of 24:00, which QTime cannot hold. 1.75
    // gives day 1 and 18:00.
    const qint64 totalMs = std::llround(serial * kMsPerDay);
    const qint64 days = totalMs / kMsPerDay;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(totalMs % kMsPerDay));
    // A time format with a whole day or more goes on to the QDateTime below: 1.5 becomes
    // 1900-01-01 12:00.
    if (kind == CellType::Time && days == 0)
        return time;
    // Elapsed times ([h]:mm) count from day 0 whatever the workbook's date system.
    const bool dated = kind != CellType::Time;
    const QDate epoch =
        dated && system == DateSystem::Excel1904 ? QDate(1904, 1, 1) : Epoch1900(serial);
    const QDate date = epoch.addDays(days);
    if (kind == CellType::Date)
        return date;
    return QDateTime(date, time);
}

CellType ClassifyBuiltinNumberFormat(int id) {
    // The groups do not overlap, so the order of the tests is free; an id in none of them counts
    // as a number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return CellType::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return CellType::Time;
    if (id == 22)
        return CellType::DateTime;
    return CellType::Number;
}

CellType ClassifyNumberFormat(const QString& code) {
    // The letters are gathered as flags and judged after the loop, because an "m" can only be told
    // apart once the rest is known.
    bool date = false;
    bool time = false;
    bool month = false;
    // Only the first section counts (the one for positive numbers); quoted text, escaped
    // characters and bracketed colours or locales are not date parts, but [h], [m] and [s]
    // (elapsed time) are.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u';')
            break;
        if (c == u'"') {
            // Without a closing quote the rest is text, and the parts found before it still count.
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            // The next character is skipped as well: it is escaped, gives the width of a space or
            // is the fill, so the "d" in "\d" is no day.
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            // An unclosed bracket takes the rest of the code, as mid() with -1 runs to the end.
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() &&
                (inside.at(0) == u'h' || inside.at(0) == u'm' || inside.at(0) == u's'))
                time = true;
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == u'y' || c == u'd')
            date = true;
        else if (c == u'h' || c == u's')
            time = true;
        else if (c == u'm')
            month = true;
    }
    // "m" means months unless hours or seconds are present: "mm/yyyy" is a date, "hh:mm" a time.
    if (month && !time)
        date = true;
    if (date && time)
        return CellType::DateTime;
    if (date)
        return CellType::Date;
    if (time)
        return CellType::Time;
    return CellType::Number;
}

QString ColumnLetters(int column) {
    QString letters;
    // There is no zero digit, hence the n - 1 in both places: column 27 starts with n = 28, gives
    // "B", goes on with n = 1 and puts "A" before it. A negative column gives an empty string.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

}  // namespace tarsell

namespace tarsell {

QString SheetNameFor(const QString& title) {
    QString name = title.simplified();
    for (const QChar bad : QStringView(u"[]:*?/\\"))
        name.replace(bad, u' ');
    // The second simplified() joins the spaces left by replaced characters, and trimmed() drops
    // one that the cut at 31 may leave at the end.
    name = name.simplified().left(31).trimmed();
    // An apostrophe at either end removes the inner ones too; a name made of nothing else ends up
    // empty and becomes "Hoja1".
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        name.remove(u'\'');
    return name.isEmpty() ? QStringLiteral("Hoja1") : name;
}

QString SpreadsheetNumberFormat(const TableColumn& column) {
    switch (column.type) {
        case CellType::Date:
            return QStringLiteral("dd/mm/yyyy");
        case CellType::Time:
            return QStringLiteral("hh:mm:ss");
        case CellType::DateTime:
            return QStringLiteral("dd/mm/yyyy hh:mm:ss");
        case CellType::Number:
            // Two decimals give "#,##0.00"; none gives an empty string, the same as for types
            // without a format.
            return column.decimals > 0 ? QStringLiteral("#,##0.") + QString(column.decimals, u'0')
                                       : QString();
        default:
            return {};
    }
}

}  // namespace tarsell
