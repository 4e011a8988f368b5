// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

namespace tarsell {

// How imports read values written as text, whatever the regional settings: dates day/month/year
// with "/", times with ":", "." as decimal mark, a non-breaking space as thousands separator,
// "$" (or "€") as currency sign, "True"/"False" and "Verdadero"/"Falso" as booleans. Each
// answers nothing when the text is not such a value.

// With "," as `decimal` (the import's option for files written by Spanish programs), numbers
// read "1182,00" and "1.182,00": "." only between groups of three digits.
std::optional<double> ParseImportNumber(QStringView text, QChar decimal = u'.');
std::optional<QDate> ParseImportDate(QStringView text);
std::optional<QTime> ParseImportTime(QStringView text);
// A date, optionally followed by a blank and a time.
std::optional<QDateTime> ParseImportDateTime(QStringView text);
std::optional<bool> ParseImportBoolean(QStringView text);

// A number as Spanish exports write it: "." between every group of three digits (also below
// 10 000, where Qt's Spanish locale does not group; none when `grouping` is false), "," before
// the decimals; `decimals` < 0 writes as many as the value needs.
QString SpanishNumberText(double value, int decimals, bool grouping = true);

}  // namespace tarsell
