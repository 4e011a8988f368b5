#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace tarsell {

// The checks a value typed into a window passes before it reaches a declaration record. Each
// refusal throws TarsellError with a Spanish message that names the field by the caption the
// user sees and quotes the value.
namespace EntryChecks {

// The largest amount whose cents a double holds exactly (2^53 - 1 cents).
inline constexpr double kLargestAmount = 90071992547409.91;

// A number typed with the locale's separators as that locale means them: the decimal mark
// once, groups of exactly three digits after the first one, an optional sign and exponent.
// `maxDecimals` bounds the decimals of the value (0 for whole numbers). Text whose meaning is
// not certain ("1.00", "1.2345", "1,500.00" in Spanish) is refused, never guessed at.
double ReadAmount(const QString& typed, const QString& caption, const QLocale& locale = {});
double ReadWholeNumber(const QString& typed, const QString& caption, double lowest, double highest,
                       const QLocale& locale = {});

// A date typed as day/month/year.
QDate ReadDate(const QString& typed, const QString& caption);

// The text composed (NFC), refused when it holds a control character, or ";" when it goes into
// the presentation file, or more than `maxCharacters` characters as the user sees them.
QString CheckedText(const QString& typed, const QString& caption, int maxCharacters,
                    bool goesIntoPresentationFile);

// Characters as the user sees them: composed sequences and emoji count one each.
int VisibleLength(QStringView text);

// True for a bare file name: no folder separators, no "..", no drive letter, not absolute.
bool IsBareFileName(const QString& name);

}  // namespace EntryChecks

}  // namespace tarsell
