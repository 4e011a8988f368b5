#pragma once

#include "data/store.h"
#include "formats/tablefile.h"

#include <QString>
#include <QStringList>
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
};

struct RegisterImportSummary {
    int appended = 0;
    int updated = 0;
    QStringList skippedColumns;  // with Unmatched::Skip, the columns left out
};

// Imports every row of the reader's current table into the declaration table in one
// transaction: every row goes in or, at the first problem, none does and the error names the
// row, the column, the value and what is wrong with it.
RegisterImportSummary ImportIntoRegister(TableReader& reader, DeclarationStore& store,
                                         const RegisterImportOptions& options = {});

// A name as column names are matched: letter case and accents ignored.
QString ColumnMatchKey(QStringView name);

}  // namespace tarsell
