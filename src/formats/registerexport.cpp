// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/registerexport.h"

#include "register/recordwalk.h"

namespace tarsell {

namespace {

// Exports the register's declarations as a table, one row per record, with the fields that
// IsWritable() accepts. The list made here sets the order of both the column descriptions and the
// cells, so position i means the same field in each. The records come from a RecordWalk and go
// straight to the writer for the chosen format.
std::vector<FieldId> exportedFields() {
    std::vector<FieldId> ids;
    for (const FieldDef& f : Fields()) {
        if (IsWritable(f.id))
            ids.push_back(f.id);
    }
    return ids;
}

}  // namespace

TableColumn RegisterExportColumn(FieldId id) {
    const FieldDef& f = Field(id);
    TableColumn column{FieldName(id), CellType::Text, 0, 0};
    switch (f.type) {
        case FieldType::Number:
            column.type = CellType::Number;
            // Amounts keep the column's default grouping; other numbers turn it off.
            if (f.money) {
                column.width = 15;
                column.decimals = 2;
            } else {
                column.width = id == FieldId::Ano ? 4 : 10;
                column.grouping = false;  // a code or a year, not a quantity
            }
            break;
        case FieldType::Counter:
            column.type = CellType::Number;
            column.width = 10;
            column.grouping = false;
            break;
        case FieldType::Date:
            column.type = CellType::Date;
            break;
        default:
            // Remaining types stay as text, as wide as the field's own size.
            column.width = f.size;
            break;
    }
    return column;
}

std::vector<TableColumn> RegisterExportColumns() {
    std::vector<TableColumn> columns;
    for (FieldId id : exportedFields())
        columns.push_back(RegisterExportColumn(id));
    return columns;
}

int ExportRegister(DeclarationDataset& dataset, const QString& format, const QString& fileName,
                   const QString& title) {
    // The read lock comes first: a locked table fails before any file is started.
    RecordWalk walk(dataset.store(), dataset.today());
    const std::vector<FieldId> fields = exportedFields();
    const auto writer = CreateTableWriter(format, fileName, RegisterExportColumns(), title);
    // One row serves for all records: the loop overwrites every cell, so nothing is left from the
    // record before.
    TableRow row(fields.size());
    int count = 0;
    while (const DeclarationRecord* record = walk.next()) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            row[i] = FieldValue(*record, fields[i]);
        writer->writeRow(row);
        ++count;
    }
    // Reached only when all the rows were written; an exception on the way skips it. An empty
    // register still gets here and returns 0.
    writer->finish();
    return count;
}

}  // namespace tarsell
