// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/store.h"

#include <functional>

namespace tarsell {

// Copies every record of one store into another in one transaction on the target, so a reader
// of the target sees all of them or none. A target that already holds records is refused
// unless `replaceExisting`, which empties it first (in the same transaction). The records get
// the target's own counters. Afterwards the target is counted again; answers the number copied.
int CopyDeclarations(DeclarationStore& source, DeclarationStore& target, bool replaceExisting);

// Shows every record of `store` in the table's order to `visit`, a batch read at a time,
// inside the caller's transaction.
void ForEachRecord(DeclarationStore& store, const std::function<void(DeclarationRecord&)>& visit);

// The copy itself, inside transactions the caller holds on both stores: inserts into `target`
// every record of `source` in the table's order (with the target's own counters) and shows
// each one to `seen` as it was read. Answers the number inserted.
std::size_t InsertRecordsOf(DeclarationStore& source, DeclarationStore& target,
                            const std::function<void(const DeclarationRecord&)>& seen = {});

}  // namespace tarsell
