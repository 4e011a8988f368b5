// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"
#include "register/dataset.h"
#include "register/record.h"

#include <QString>
#include <vector>

namespace tarsell {

// The declaration table's columns as table files carry them: every stored field but the
// counter, by field name, with its type, length and decimals.
std::vector<TableColumn> RegisterExportColumns();

// One field as a column of a table file: its type, length and decimals, named by the field.
TableColumn RegisterExportColumn(FieldId id);
// Writes every record, in the table's order, to `fileName` as `format` (a key of
// TableFormats()), reading in one read transaction without moving the shared cursor; the file
// appears only when complete. Answers the number of records written.
int ExportRegister(DeclarationDataset& dataset, const QString& format, const QString& fileName,
                   const QString& title = {});

}  // namespace tarsell
