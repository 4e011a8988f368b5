// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

namespace tarsell {

// Spanish tax identifiers (DNI/NIF, NIE, K/L/M, CIF of legal entities).

// Removes blanks, "-", "/" and ".", pads the numeric part with zeros to the identifier's
// nine positions and upper-cases the letters a to z.
QString NormalizeTaxId(QStringView text);

// Checks a normalised identifier's control character. Anything that is not a well-formed
// identifier is rejected; two leading non-digits are accepted without checking.
bool IsValidTaxId(QStringView text);

// The DNI letter check on the first nine characters: eight digits and their control letter.
bool CheckDniLetter(QStringView text);

bool IsAllDigits(QStringView text);
bool ContainsDigit(QStringView text);

}  // namespace tarsell
