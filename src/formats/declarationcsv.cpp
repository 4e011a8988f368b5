#include "formats/declarationcsv.h"

#include "data/error.h"
#include "data/faultpoint.h"
#include "data/recordwalk.h"
#include "data/registercheck.h"
#include "formats/csv.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <vector>

namespace tarsell {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

[[noreturn]] void lineError(int line, const QString& column, const QString& problem) {
    throw TarsellError(QStringLiteral("Línea %1, columna «%2»: %3")
                           .arg(line)
                           .arg(ValueForMessage(column), problem));
}

QString columnCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 columna") : QStringLiteral("%1 columnas").arg(count);
}

std::vector<FieldId> exportedFields() {
    std::vector<FieldId> ids;
    for (const FieldDef& f : Fields()) {
        if (IsWritable(f.id)) {
            ids.push_back(f.id);
        }
    }
    return ids;
}

struct Column {
    FieldId id;
    QString header;  // as written in the file, for messages
};

std::vector<Column> readHeader(const QStringList& names) {
    std::vector<Column> columns;
    for (const QString& name : names) {
        const auto id = FindField(name.trimmed());
        if (!id) {
            lineError(1, name, QStringLiteral("no es un campo de la tabla de declaraciones."));
        }
        if (*id == FieldId::Auto) {
            lineError(1, name,
                      QStringLiteral("el número lo asigna la tabla al añadir cada registro y no "
                                     "se puede importar."));
        }
        if (Field(*id).calculated) {
            lineError(1, name,
                      QStringLiteral("es un campo calculado a partir de otros y no se puede "
                                     "importar."));
        }
        for (const Column& c : columns) {
            if (c.id == *id) {
                lineError(1, name, QStringLiteral("la columna está repetida."));
            }
        }
        columns.push_back({*id, name});
    }
    return columns;
}

// Numbers as the file carries them: "." for decimals and no grouping at all.
const QLocale& strictNumbers() {
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

// Sets one field of `record` from a cell; an empty cell empties the field.
void applyCell(DeclarationRecord& record, const Column& column, const QString& cell, int line) {
    if (cell.isEmpty()) {
        record.clear(column.id);
        return;
    }
    const FieldDef& f = Field(column.id);
    switch (f.type) {
        case FieldType::Number: {
            bool ok = false;
            const double value = strictNumbers().toDouble(cell, &ok);
            if (!ok || cell.front().isSpace() || cell.back().isSpace()) {
                lineError(line, column.header,
                          QStringLiteral("«%1» no es un número válido (use «.» como separador "
                                         "decimal, sin separador de miles).")
                              .arg(ValueForMessage(cell)));
            }
            if (const QString problem = NumberProblem(column.id, value); !problem.isEmpty()) {
                lineError(line, column.header, problem + u'.');
            }
            record.setNumber(column.id, value);
            break;
        }
        case FieldType::Date: {
            const QDate date = QDate::fromString(cell, QStringLiteral("d/M/yyyy"));
            if (!date.isValid()) {
                lineError(line, column.header,
                          QStringLiteral("«%1» no es una fecha válida (dd/mm/aaaa).")
                              .arg(ValueForMessage(cell)));
            }
            record.setDate(column.id, DateValue::fromDate(date));
            break;
        }
        case FieldType::Text: {
            // Stored composed, so that a decomposed "é" counts, shows and encodes as one.
            const QString text = ComposedText(cell);
            if (const QString problem = TextProblem(column.id, text); !problem.isEmpty()) {
                lineError(line, column.header, problem + u'.');
            }
            record.setText(column.id, text);
            break;
        }
        case FieldType::Counter:
            break;
    }
}

// The key fields' values of a record as one comparable text.
QString keyOf(const DeclarationRecord& record, const std::vector<FieldId>& keys) {
    QString key;
    for (FieldId id : keys) {
        if (record.isNull(id)) {
            key += QChar(u'\x01');
        } else {
            switch (Field(id).type) {
                case FieldType::Number:
                    key += CsvNumberText(record.number(id));
                    break;
                case FieldType::Date:
                    key += QString::number(record.dateValue(id).julianDay);
                    break;
                default:
                    key += record.text(id);
                    break;
            }
        }
        key += QChar(u'\x1f');
    }
    return key;
}

std::vector<FieldId> resolveKeys(const QStringList& keyFields, const std::vector<Column>& columns) {
    std::vector<FieldId> keys;
    for (const QString& name : keyFields) {
        const auto id = FindField(name.trimmed());
        bool inFile = false;
        for (const Column& c : columns) {
            inFile = inFile || (id && c.id == *id);
        }
        if (!id || !inFile) {
            throw TarsellError(
                QStringLiteral("El campo clave «%1» no es una de las columnas del fichero.")
                    .arg(name));
        }
        keys.push_back(*id);
    }
    return keys;
}

// Counters of the existing records by key, read a batch at a time.
QHash<QString, std::int64_t> existingKeys(DeclarationStore& store,
                                          const std::vector<FieldId>& keys) {
    QHash<QString, std::int64_t> index;
    const std::vector<std::int64_t> ids = store.loadOrder();
    constexpr std::size_t kBatch = 1024;
    std::vector<DeclarationRecord> batch;
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, ids.size() - start);
        store.fetch(std::span(ids).subspan(start, count), batch);
        for (const DeclarationRecord& record : batch) {
            if (record.autoId != 0) {
                index.insert(keyOf(record, keys), record.autoId);
            }
        }
    }
    return index;
}

}  // namespace

QString CsvNumberText(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

CsvImportSummary ImportDeclarationCsv(QIODevice& input, DeclarationStore& store,
                                      const QStringList& keyFields) {
    CsvReader reader(input);
    QStringList cells;
    if (!reader.readRecord(cells)) {
        throw TarsellError(
            QStringLiteral("El fichero está vacío: falta la línea de cabecera con "
                           "los nombres de los campos."));
    }
    const std::vector<Column> columns = readHeader(cells);
    const std::vector<FieldId> keys = resolveKeys(keyFields, columns);

    StoreTransaction transaction(store);
    QHash<QString, std::int64_t> byKey;
    if (!keys.empty()) {
        byKey = existingKeys(store, keys);
    }

    CsvImportSummary summary;
    std::vector<DeclarationRecord> existing;
    while (reader.readRecord(cells)) {
        const int line = reader.lineNumber();
        if (cells.size() != static_cast<qsizetype>(columns.size())) {
            throw TarsellError(QStringLiteral("Línea %1: tiene %2 y la cabecera %3.")
                                   .arg(line)
                                   .arg(columnCount(cells.size()))
                                   .arg(columns.size()));
        }
        DeclarationRecord record;
        std::int64_t matched = 0;
        if (!keys.empty()) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                applyCell(record, columns[i], cells[static_cast<qsizetype>(i)], line);
            }
            matched = byKey.value(keyOf(record, keys), 0);
            if (matched != 0) {
                const std::int64_t id[] = {matched};
                store.fetch(id, existing);
                record = existing.front();
            }
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            applyCell(record, columns[i], cells[static_cast<qsizetype>(i)], line);
        }
        try {
            if (matched != 0) {
                store.update(record);
                ++summary.updated;
            } else {
                record.autoId = store.insert(record);
                ++summary.appended;
                if (!keys.empty()) {
                    byKey.insert(keyOf(record, keys), record.autoId);
                }
            }
        } catch (const TarsellError& error) {
            throw TarsellError(QStringLiteral("Línea %1: %2").arg(line).arg(error.message()));
        }
        FaultPoint("import-after-rows", summary.appended + summary.updated);
    }
    FaultPoint("import-before-commit");
    transaction.commit();
    return summary;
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
