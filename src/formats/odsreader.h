// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Reads the tables of an OpenDocument spreadsheet (.ods). Repeated rows and cells are
// expanded only where they hold values, so the usual million blank rows cost nothing.
std::unique_ptr<TableReader> OpenOdsReader(const QString& fileName);

}  // namespace tarsell
