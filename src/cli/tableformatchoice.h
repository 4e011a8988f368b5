// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <QString>
#include <optional>

namespace tarsell::cli {

// The format of a table file: --formato when given, else the file's extension; a name without
// extension is text, as the register's CSV always was. Apart from the shared helpers: the orders
// that need only the database do not link the formats.
TableFormat ChosenTableFormat(const std::optional<QString>& formatOption, const QString& fileName);

}  // namespace tarsell::cli
