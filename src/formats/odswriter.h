// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Writes an OpenDocument spreadsheet (.ods) of one table named after `title`: a bold header
// row, then numbers, dates, times and booleans as such.
std::unique_ptr<TableWriter> CreateOdsWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title);

}  // namespace tarsell
