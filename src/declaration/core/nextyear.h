// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"
#include "register/store.h"

#include <QDate>
#include <QString>

namespace tarsell {

// What becomes of a record of the year being closed.
enum class NextYearFate {
    Stays,    // the child can still be declared next year: carried over with its amounts cleared
    Leaves,   // no month of next year counts for the child: removed (it stays in the archive)
    Undated,  // no readable birth date to tell: carried over, for the user to look at
};

// Decided as the year check counts a child's months: a child stays when at least one month of
// `nextYear` counts for the deduction.
NextYearFate FateInYear(const DeclarationRecord& record, int nextYear);

// The counts of closing `year`.
struct NextYearCount {
    int year = 0;
    int records = 0;     // records of that year, all archived with the rest of the table
    int staying = 0;     // of them, carried over to the next year (undated included)
    int leaving = 0;     // of them, removed
    int undated = 0;     // carried over without a readable birth date
    int otherYears = 0;  // records of other years, archived too and left as they are

    bool operator==(const NextYearCount&) const = default;
};

// Counts in one read transaction.
NextYearCount CountNextYear(DeclarationStore& store, int year);

// The question asked before closing the year:
// "Se archivará el ejercicio 2026 (33 registros). Pasan al ejercicio 2027 24 alumnos; se
// retiran 9."
QString NextYearQuestion(const NextYearCount& count);
// What was done, for the user: the counts and the archive folder.
QString NextYearSummary(const NextYearCount& count, const QString& archiveFolder);

struct NextYearResult {
    NextYearCount count;
    QString archiveFolder;
};

// Closes `year` and starts the next one:
// 1. the whole table is archived into archivo/AÑO/ of the application folder with that year's
//    presentation files from `modelsFolder`, and the archive is read back and compared before
//    anything else happens;
// 2. in one transaction, the records of `year` whose child stays get the next year and lose
//    every month flag, monthly amount, concept amount and subsidy (codes, names, identifiers
//    and birth dates are kept); the others are removed. Records of other years are untouched.
// The table is locked against other seats' changes from the first read to the commit, and
// every change is checked against the row version read. An archive of the year that already
// exists is never overwritten; only one that holds exactly the table as it is now (left by a
// run cut off between the archive and the commit) is taken as this run's.
NextYearResult PrepareNextYear(DeclarationStore& store, int year, const QString& applicationFolder,
                               const QString& modelsFolder);

// The error for a year that cannot be closed (outside 1900 to 9998), or an empty text.
QString NextYearProblem(int year);

}  // namespace tarsell
