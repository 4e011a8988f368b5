// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <memory>

namespace tarsell {

// Writes a Word document (.docx) holding `title` and one table, landscape, whose header row
// repeats on every page. Values appear as the text exports show them.
std::unique_ptr<TableWriter> CreateDocxWriter(const QString& fileName,
                                              const std::vector<TableColumn>& columns,
                                              const QString& title);

}  // namespace tarsell
