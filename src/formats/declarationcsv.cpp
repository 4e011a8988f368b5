// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/declarationcsv.h"

#include "core/error.h"
#include "formats/csv.h"
#include "formats/registerimport.h"
#include "formats/textfile.h"
#include "register/recordwalk.h"

#include <QLocale>
#include <vector>

namespace tarsell {

namespace {

// Moves the declaration table in and out of CSV. Importing hands the text reader and the key
// fields to the general register import and returns its two counts. Exporting fixes the list of
// fields once, for the header and for the records, and then follows a RecordWalk to its end,
// formatting each cell by its field's type.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

std::vector<FieldId> exportedFields() {
    std::vector<FieldId> ids;
    for (const FieldDef& f : Fields()) {
        if (IsWritable(f.id)) {
            ids.push_back(f.id);
        }
    }
    return ids;
}

}  // namespace

// The 'f' format keeps exponents out of the file: 1e21 is written with all its digits.
QString CsvNumberText(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

CsvImportSummary ImportDeclarationCsv(QIODevice& input, DeclarationStore& store,
                                      const QStringList& keyFields) {
    TextTableReader reader(input);
    RegisterImportOptions options;
    options.keyFields = keyFields;
    const RegisterImportSummary summary = ImportIntoRegister(reader, store, options);
    return {summary.appended, summary.updated};
}

int ExportDeclarationCsv(DeclarationDataset& dataset, QIODevice& output) {
    RecordWalk walk(dataset.store(), dataset.today());
    const std::vector<FieldId> fields = exportedFields();
    CsvWriter writer(output);
    QStringList cells;
    for (FieldId id : fields) {
        cells << FieldName(id);
    }
    writer.writeRecord(cells);

    int count = 0;
    while (const DeclarationRecord* next = walk.next()) {
        const DeclarationRecord& record = *next;
        cells.clear();
        for (FieldId id : fields) {
            // An empty field still adds its cell, or the later values would slide under the wrong
            // headers.
            if (record.isNull(id)) {
                cells << QString();
                continue;
            }
            switch (Field(id).type) {
                case FieldType::Number:
                    cells << CsvNumberText(record.number(id));
                    break;
                case FieldType::Date: {
                    const DateValue date = record.dateValue(id);
                    // A date field can hold a value that is no valid date; it is exported as an
                    // empty cell.
                    cells << (date.isValid() ? date.date().toString(kDateFormat) : QString());
                    break;
                }
                default:
                    cells << record.text(id);
                    break;
            }
        }
        writer.writeRecord(cells);
        ++count;
    }
    return count;
}

}  // namespace tarsell
