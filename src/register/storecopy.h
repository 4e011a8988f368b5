// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/store.h"

namespace tarsell {

// Copies every record of one store into another in one transaction on the target, so a reader
// of the target sees all of them or none. A target that already holds records is refused
// unless `replaceExisting`, which empties it first (in the same transaction). The records get
// the target's own counters. Afterwards the target is counted again; answers the number copied.
int CopyDeclarations(DeclarationStore& source, DeclarationStore& target, bool replaceExisting);

}  // namespace tarsell
