// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "declaration/core/yearcheck.h"
#include "register/store.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tarsell {

// Walks every record of the store inside one read transaction (one committed state) without
// touching any dataset, and checks them for the year.
YearCheckResult CheckYear(DeclarationStore& store, int year);

// The fiscal year most records carry (the latest of equally common ones), read inside one read
// transaction; 0 when no record has a year.
int MostCommonYear(DeclarationStore& store);

// Writes the normalised identifiers of the given problems over the stored ones, in one
// transaction. A record whose identifier changed since the check is refused and nothing is
// written. Answers how many identifiers were rewritten.
int CorrectTaxIds(DeclarationStore& store, const std::vector<YearProblem>& problems);

// What numbering the records without a code did: the codes given, in the order the records
// were added, and the records left as they were, each with the reason.
struct CodeNumbering {
    std::vector<std::int64_t> codes;
    QStringList left;  // "Registro sin código de MARTA LOPEZ: otro puesto lo ha cambiado…"
};

// Gives the records of the "Sin código" problems the next free codes, one after another in the
// order they were added (their counter), in one transaction. A record another seat changed or
// deleted since the check, or one the register refuses to store as it is, keeps no code and is
// listed in `left`; any other failure writes nothing.
CodeNumbering NumberUncodedRecords(DeclarationStore& store,
                                   const std::vector<YearProblem>& problems);

}  // namespace tarsell
