// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Writes a PDF of `title` and one table on landscape A4 pages, the header repeated on each
// page and "Página N de M" at its foot. Texts too wide for their column are cut with "…".
// Drawing text needs a QGuiApplication.
std::unique_ptr<TableWriter> CreatePdfWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title);

}  // namespace tarsell
