// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <QString>
#include <QVariant>

namespace tarsell {

// Spreadsheets keep dates and times as numbers: days since an epoch, with the time of day
// as the fraction. These convert between that number and Qt's types.
enum class DateSystem { Excel1900, Excel1904 };

// The number of a date, time or date-time value (a QDate, QTime or QDateTime), in the 1900
// system; for a QTime, only the fraction.
double ExcelSerial(const QVariant& value);

// What a cell whose format is of `kind` shows for `serial`: a QDate, a QTime for fractions
// below one day under a time format (longer durations come back as QDateTime), or a
// QDateTime. Numbers outside the calendar give an invalid QVariant.
QVariant ExcelDateValue(double serial, CellType kind, DateSystem system);

// What a number format shows: Number, Date, Time or DateTime. `code` is the format string
// as stored in the file ("dd/mm/yyyy", "[h]:mm:ss", "#,##0.00"...).
CellType ClassifyNumberFormat(const QString& code);
// The same for Excel's built-in format numbers (14 is a date, 20 a time, 22 both...).
CellType ClassifyBuiltinNumberFormat(int id);

// The letters Excel gives a 0-based column: 0 -> "A", 27 -> "AB".
QString ColumnLetters(int column);

}  // namespace tarsell

namespace tarsell {

// A sheet name spreadsheet programs accept for `title`: at most 31 characters, none of
// []:*?/\, never empty ("Hoja1").
QString SheetNameFor(const QString& title);

// The number format a spreadsheet shows a column's values with: dates day/month/year, times
// with ":", numbers with the column's decimals and thousands grouping; empty for others.
QString SpreadsheetNumberFormat(const TableColumn& column);

}  // namespace tarsell
