// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"
#include "register/record.h"

#include <QString>
#include <QStringView>

namespace tarsell {

// What the declaration table and the presentation file can hold. Every way in (the record
// editor, imports, the command-line tool, the store itself) asks these same questions, so a
// value that would break a listing or the presentation file never gets stored.

// The name a user sees for a field, worded as the record editor labels its box ("Código",
// "1º apellido del alumno/a", "Enero (S/N)", "Enero (importe)"): every message about a field
// (editor, imports, year check, presentation file) names it so; never the internal column name.
QString FieldCaption(FieldId id);

// The largest magnitude an amount may have. Amounts are doubles with two decimals; this bound
// keeps every amount, and every sum of the record's amounts, exact to the cent.
inline constexpr double kMaxAmount = 999999999999.99;

// Whether `value` is an amount the register holds: finite and within ±kMaxAmount.
bool AmountFits(double value);

// The whole numbers a number field that is not an amount holds: codes (Codnin) from 0 to
// 2 147 483 647, years (Ano) from 0 to 9999. A window may ask for less, never for more.
struct WholeNumberRange {
    double lowest;
    double highest;
};
WholeNumberRange StoredRange(FieldId id);

// A whole number as messages write it: four digits plain (a year: 2024), more in groups of
// three after ".", as Spanish writes them (2.147.483.647).
QString WholeNumberText(double value);

// Why `value` cannot be stored in the number field `id`, or an empty text when it can:
// not a finite number, an amount beyond ±kMaxAmount, a code (Codnin) that is not a whole
// number from 0 to 2 147 483 647, a year (Ano) that is not a whole number from 0 to 9999.
// The text names the field by its caption and shows the value, without a final full stop.
QString NumberProblem(FieldId id, double value);

// Why `text` cannot be stored in the text field `id`, or an empty text when it can: control
// characters (below U+0020, DEL and the C1 range: tabs, line breaks, NUL...), a ";" in a field
// the presentation file carries (it would split the line), or more characters than the field
// holds (user-perceived characters of the composed text). Same wording rules as NumberProblem.
QString TextProblem(FieldId id, QStringView text);
// The same, naming the field by `caption`: the wording of the window the text was typed in.
QString TextProblem(FieldId id, QStringView text, const QString& caption);

// Why a text typed outside the table that goes into the presentation file (the year, the
// authorisation code) cannot go there, or an empty text: control characters or ";". `label`
// is the caption of the box it was typed in.
QString FileTextProblem(const QString& label, QStringView text);

// Whether a field's text is a field of the presentation file (";" is refused there).
bool IsPresentationFileText(FieldId id);

// Every stored field of the record checked with NumberProblem and TextProblem; throws a
// TarsellError naming the record (by its code) and the field of the first problem.
void CheckRecordFitsRegister(const DeclarationRecord& record);

// "el registro con código 12" or "el registro sin código", for messages.
QString RecordDescription(const DeclarationRecord& record);

// The text in canonical composed form (NFC): a decomposed "é" becomes one character.
QString ComposedText(QStringView text);
QString ComposedText(const QString& text);  // shares the text when it is composed already

// Characters as a user counts them (grapheme clusters of the composed text): a decomposed "é"
// is one, an emoji is one.
qsizetype CharacterCount(QStringView text);

// A value shown inside a message: composed and cut to `maxCharacters` characters with "…"
// after the cut, so that a huge or odd value cannot flood the message.
QString ValueForMessage(QStringView text, qsizetype maxCharacters = 60);

}  // namespace tarsell
