// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/core/yearcheck.h"
#include "register/record.h"

#include <QString>

namespace tarsell {

// How the year check names its problems, the records they are on and their count to the user.

QString LevelText(ProblemLevel level);  // "Error" or "Aviso"
QString KindText(ProblemKind kind);     // a short name of the kind of problem
QString ChildName(const DeclarationRecord& record);
QString RecordCodeText(const DeclarationRecord& record);
// A record's code, or another stored whole number, as the user sees it; "" for none (NaN).
QString CodeText(double code);
// The record of a problem inside a sentence: "registro 12", and for one without a code
// "registro sin código de MARTA LOPEZ" or "registro sin código" (never an empty code).
QString RecordName(const YearProblem& problem);
// The same at the start of a line: "Registro 12", "Registro sin código de MARTA LOPEZ".
QString RecordLabel(const YearProblem& problem);

// Reads a fiscal year as typed: four digits. Answers 0 for anything else.
int ParseFiscalYear(const QString& text);

// One line for the status band or the command line: "2 errores y 1 aviso", "" when none.
QString ProblemCountText(int errors, int warnings);

}  // namespace tarsell
