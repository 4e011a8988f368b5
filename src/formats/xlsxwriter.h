// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Writes an Excel 2007 workbook (.xlsx) of one sheet named after `title`: a bold header row,
// frozen and with a filter, then numbers as numbers and dates as dates. Rows go straight to
// disk, so memory stays flat whatever the number of rows.
std::unique_ptr<TableWriter> CreateXlsxWriter(const QString& fileName,
                                              const std::vector<TableColumn>& columns,
                                              const QString& title);

}  // namespace tarsell
