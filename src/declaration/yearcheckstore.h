#pragma once

#include "data/store.h"
#include "declaration/yearcheck.h"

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

}  // namespace tarsell
