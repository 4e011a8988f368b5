// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Reads the sheets of an Excel 2007 workbook (.xlsx): shared and inline texts, numbers,
// booleans, and dates or times wherever the cell's number format shows one, in either date
// system.
std::unique_ptr<TableReader> OpenXlsxReader(const QString& fileName);

}  // namespace tarsell
