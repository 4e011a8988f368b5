// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"
#include "register/store.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarsell {

struct RegisterImportOptions {
    // Fields whose values recognise an existing record, which is then updated; with none,
    // every row is appended.
    QStringList keyFields;
    // Field name → source column name. Every other column goes to the field of its own name
    // (letter case and accents ignored).
    std::vector<std::pair<QString, QString>> mapping;
    // What a column that goes to no field does: stop the import (the register's own CSV, where
    // a mistyped name would lose a column) or stay out of it (other programs' tables).
    enum class Unmatched { Refuse, Skip } unmatched = Unmatched::Refuse;
    // Only the mapped columns go in and every other one stays out: the wizard's mapping is the
    // user's whole choice, also where a column bears a field's name.
    bool mappedOnly = false;
    // The decimal separator of numbers written as text: "." (with a non-breaking space between
    // thousands) or "," (with "." between thousands, as Spanish programs write them).
    QChar decimal = u'.';
    // The file as messages name it; empty where the caller names it itself.
    QString sourceName;
    // Called after each row with the rows done so far; returning false cancels the import,
    // which then leaves the table as it was.
    std::function<bool(int rowsDone)> progress;
};

struct RegisterImportSummary {
    int appended = 0;
    int updated = 0;
    QStringList skippedColumns;  // with Unmatched::Skip, the columns left out
    int emptyRows = 0;           // rows with no value in any imported column, left out
    bool cancelled = false;      // by the progress callback: nothing was imported
};

// Imports every row of the reader's current table into the declaration table in one
// transaction: every row goes in or, at the first problem, none does and the error names the
// file, the row, the column, the value and what is wrong with it; a failure of the database
// is told as one. A row with no value in any imported column is left out. Appended records
// without a code get the next free codes, in the file's order, after every code the table
// then holds.
RegisterImportSummary ImportIntoRegister(TableReader& reader, DeclarationStore& store,
                                         const RegisterImportOptions& options = {});

// A name as column names are matched: letter case and accents ignored.
QString ColumnMatchKey(QStringView name);

// Whether a field takes imported values: neither the table's counter nor a derived field.
bool IsImportable(FieldId id);
// The field an unmapped column of this name goes to: the field of that name (case and accents
// ignored, dBase's ten-character names completed), if it takes imported values.
std::optional<FieldId> ImportFieldForColumn(const QString& columnName);

// The first rows of an import as they would be stored, read without writing anything.
struct ImportPreviewCell {
    QString text;     // the value as the register would hold it, as the grid writes it
    QString problem;  // why the import would stop here; empty when the value is good
};
struct ImportPreviewRow {
    int number = 0;                        // as the reader numbers it
    bool updates = false;                  // its key fields match an existing record
    std::vector<ImportPreviewCell> cells;  // one per field of the preview
};
struct ImportPreview {
    QString rowLabel;             // "Fila", "Línea"... as messages name rows
    std::vector<FieldId> fields;  // the fields the import fills, in the order given
    std::vector<ImportPreviewRow> rows;
};
// Reads at most `maxRows` rows of the reader's current table. Problems with the columns or the
// key fields throw as ImportIntoRegister would; problems of single values are in the cells,
// also a new record whose code another record already has.
ImportPreview PreviewRegisterImport(TableReader& reader, DeclarationStore& store,
                                    const RegisterImportOptions& options, int maxRows);

}  // namespace tarsell
