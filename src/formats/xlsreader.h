// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Reads the sheets of an Excel 97-2003 workbook (.xls, BIFF5 and BIFF8) through freexl.
std::unique_ptr<TableReader> OpenXlsReader(const QString& fileName);

}  // namespace tarsell
