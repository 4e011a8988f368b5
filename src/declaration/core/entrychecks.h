// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"

#include <QLocale>
#include <QString>
#include <QStringView>

namespace tarsell {

// The reading of a value typed into a window before it reaches a declaration record; what the
// register can hold is asked of the register (register/registercheck.h). Each refusal throws
// TarsellError with a Spanish message that names the field by the caption the user sees and
// quotes the value.
namespace EntryChecks {

// A number typed with the locale's separators as that locale means them: the decimal mark
// once, groups of exactly three digits after the first one, an optional sign and exponent.
// `maxDecimals` bounds the decimals of the value (0 for whole numbers). Text whose meaning is
// not certain ("1.00", "1.2345", "1,500.00" in Spanish) is refused, never guessed at, and so
// is an amount the register cannot hold (beyond ±kMaxAmount).
double ReadAmount(const QString& typed, const QString& caption, const QLocale& locale = {});
double ReadWholeNumber(const QString& typed, const QString& caption, double lowest, double highest,
                       const QLocale& locale = {});

// A date typed as day/month/year.
QDate ReadDate(const QString& typed, const QString& caption);

// The text composed (NFC) as the text field `id` stores it, refused with the register's
// TextProblem (control characters, ";" in the presentation file's fields, too many characters).
QString CheckedText(const QString& typed, FieldId id, const QString& caption);

}  // namespace EntryChecks

}  // namespace tarsell
