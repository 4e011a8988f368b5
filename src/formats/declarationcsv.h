// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/dataset.h"
#include "register/store.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace tarsell {

// The declaration table as CSV: a header line of field names, dates dd/mm/yyyy, numbers with
// "." as decimal mark, an empty cell for an empty field.

struct CsvImportSummary {
    int appended = 0;
    int updated = 0;
};

// Imports every row of `input` in one transaction: either all rows are taken or, at the first
// bad line, none. Rows whose `keyFields` match an existing record update it; with no key
// fields every row is appended.
CsvImportSummary ImportDeclarationCsv(QIODevice& input, DeclarationStore& store,
                                      const QStringList& keyFields = {});

// Writes every stored field but the counter, one record a line in the table's order, read in
// one read transaction (one committed state) without moving the dataset's cursor. Answers the
// number of records written.
int ExportDeclarationCsv(DeclarationDataset& dataset, QIODevice& output);

// A number as the CSV carries it: the shortest text that reads back as the same value.
QString CsvNumberText(double value);

}  // namespace tarsell
