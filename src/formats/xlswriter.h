// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Writes an Excel 97-2003 workbook (.xls: BIFF8 in a compound file) with a bold header row,
// frozen, then numbers as numbers and dates as dates. A sheet holds at most 65 535 rows
// below its header; longer tables go on to further sheets, each with the header again.
std::unique_ptr<TableWriter> CreateXlsWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title);

}  // namespace tarsell
