// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/registerimport.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "formats/cellvalues.h"
#include "formats/readahead.h"
#include "register/registercheck.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace tarsell {

namespace {

// dBase keeps at most 10 characters of a column name.
constexpr qsizetype kDbaseNameLength = 10;

// One file column that feeds one field. resolveColumns() builds the list with a field appearing at
// most once, so applying a row never writes the same field twice; one source column may still feed
// two fields through the mapping.
struct Column {
    std::size_t source;  // index in the reader's row
    FieldId id;
    QString header;  // as the file names it, for messages
};

// Throws the message for one bad cell. It asks the reader for the row number at the moment of the
// call, so it has to be used while the reader still stands on the row being converted. It holds
// references, so the reader and the header must outlive it.
class CellError {
public:
    CellError(const TableReader& reader, const QString& header)
        : reader_(reader), header_(header) {}
    [[noreturn]] void operator()(const QString& problem) const {
        throw TarsellError(QStringLiteral("%1 %2, columna «%3»: %4")
                               .arg(reader_.rowLabel())
                               .arg(reader_.rowNumber())
                               .arg(ValueForMessage(header_), problem));
    }

private:
    const TableReader& reader_;
    const QString& header_;
};

// Reports a problem with a whole column rather than a cell, so it names the header's row.
[[noreturn]] void headerError(const TableReader& reader, const QString& column,
                              const QString& problem) {
    // Without a positive header row number there is no row to point at, and the message names the
    // column alone.
    if (reader.headerRowNumber() > 0) {
        throw TarsellError(QStringLiteral("%1 %2, columna «%3»: %4")
                               .arg(reader.rowLabel())
                               .arg(reader.headerRowNumber())
                               .arg(ValueForMessage(column), problem));
    }
    throw TarsellError(QStringLiteral("Columna «%1»: %2").arg(ValueForMessage(column), problem));
}

// Finds the field by its whole name first and only then by a ten-character prefix, so a field
// whose name is exactly ten characters long is never lost to a longer one that begins alike.
std::optional<FieldId> fieldForColumn(const QString& name) {
    const QString key = ColumnMatchKey(name.trimmed());
    if (key.isEmpty())
        return std::nullopt;
    for (const FieldDef& f : Fields()) {
        if (ColumnMatchKey(QString::fromUtf16(f.name)) == key)
            return f.id;
    }
    // The length is that of the match key, after accents are dropped. A nine-character header must
    // therefore equal a field name, while a ten-character one may be the start of a longer name;
    // the first such field in the order of Fields() is taken.
    if (key.size() == kDbaseNameLength) {
        for (const FieldDef& f : Fields()) {
            if (ColumnMatchKey(QString::fromUtf16(f.name)).startsWith(key))
                return f.id;
        }
    }
    return std::nullopt;
}

// Why a field takes no imported values, or nothing when it does.
std::optional<QString> notImportable(FieldId id) {
    // The reasons start in lower case because callers put them after "columna «X»:" or "El campo
    // «X»".
    if (id == FieldId::Auto) {
        return QStringLiteral(
            "el número lo asigna la tabla al añadir cada registro y no se puede importar.");
    }
    if (Field(id).calculated) {
        return QStringLiteral("es un campo calculado a partir de otros y no se puede importar.");
    }
    return std::nullopt;
}

// Decides which column fills which field. The explicit mapping goes first and can claim a field;
// the remaining columns are then matched by their own names in file order. Problems in the mapping
// throw whatever `options.unmatched` says, whereas the other columns are refused or added to
// `skipped` as it asks.
std::vector<Column> resolveColumns(const TableReader& reader, const RegisterImportOptions& options,
                                   QStringList& skipped) {
    const std::vector<TableColumn> source = reader.columns();
    std::vector<Column> columns;
    std::vector<bool> used(source.size(), false);
    // Whether a column already chosen fills this field; both passes below ask it before adding
    // one.
    const auto taken = [&](FieldId id) {
        for (const Column& c : columns) {
            if (c.id == id)
                return true;
        }
        return false;
    };

    for (const auto& [fieldName, columnName] : options.mapping) {
        // The field's side of a mapping goes through FindField(), while the column's side is
        // compared below with ColumnMatchKey(), so accents and case do not matter there.
        const auto id = FindField(fieldName.trimmed());
        if (!id) {
            throw TarsellError(
                QStringLiteral("«%1» no es un campo de la tabla de declaraciones.").arg(fieldName));
        }
        if (const auto why = notImportable(*id)) {
            throw TarsellError(QStringLiteral("El campo «%1» %2").arg(fieldName, *why));
        }
        std::optional<std::size_t> index;
        // Stops at the first match: when two columns bear the same name, the mapping takes the
        // leftmost.
        for (std::size_t i = 0; i < source.size() && !index; ++i) {
            if (ColumnMatchKey(source[i].name.trimmed()) == ColumnMatchKey(columnName.trimmed()))
                index = i;
        }
        if (!index) {
            throw TarsellError(QStringLiteral("El fichero no tiene la columna «%1».")
                                   .arg(ValueForMessage(columnName)));
        }
        if (taken(*id)) {
            throw TarsellError(
                QStringLiteral("El campo «%1» tiene más de una columna asignada.").arg(fieldName));
        }
        // Marks the column so that the second pass does not also match it by name. The header kept
        // is the file's own spelling, not the one in the mapping, so that messages show what the
        // user sees in the file.
        used[*index] = true;
        columns.push_back({*index, *id, source[*index].name});
    }

    const bool refuse = options.unmatched == RegisterImportOptions::Unmatched::Refuse;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (used[i])
            continue;
        const QString& name = source[i].name;
        // Checked before anything can be refused, so with `mappedOnly` an unmapped column is
        // skipped even under Unmatched::Refuse.
        if (options.mappedOnly) {
            skipped << name;
            continue;
        }
        const auto id = fieldForColumn(name);
        if (!id) {
            if (refuse) {
                headerError(reader, name,
                            QStringLiteral("no es un campo de la tabla de declaraciones."));
            }
            skipped << name;
            continue;
        }
        if (const auto why = notImportable(*id)) {
            if (refuse)
                headerError(reader, name, *why);
            skipped << name;
            continue;
        }
        // The field may have been taken by the mapping or by an earlier column of the same name;
        // the first one keeps it.
        if (taken(*id)) {
            if (refuse)
                headerError(reader, name, QStringLiteral("la columna está repetida."));
            skipped << name;
            continue;
        }
        columns.push_back({i, *id, name});
    }
    return columns;
}

// The text of a text cell, without the copy QVariant::toString() makes through its conversions.
const QString& textOf(const QVariant& cell) {
    // The cell must hold a QString: the cast does not check it, so callers test typeId() first.
    // The reference points into the cell and lasts no longer than its value.
    return *static_cast<const QString*>(cell.constData());
}

// The shortest digits that read back as the same double, without an exponent: 28001.0 gives
// "28001" and 0.5 gives "0.5". Both text cells and record keys rely on equal numbers giving equal
// text.
QString numberText(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Turns a cell into a double, checks it against the field's limits and only then stores it.
// `decimal` matters for text cells alone; cells that already hold a number are taken as they are.
void applyNumber(DeclarationRecord& record, const Column& column, const QVariant& cell,
                 QChar decimal, const CellError& error) {
    double value = 0;
    switch (cell.typeId()) {
        case QMetaType::QString: {
            const QString& text = textOf(cell);
            const auto parsed = ParseImportNumber(text, decimal);
            if (!parsed) {
                // The hint follows the separator in force, since the same text can be valid under
                // one and not under the other. The call does not return, so `parsed` holds a value
                // below.
                error(decimal == u','
                          ? QStringLiteral("«%1» no es un número válido (use «,» como separador "
                                           "decimal y, si quiere, «.» entre los miles).")
                                .arg(ValueForMessage(text))
                          : QStringLiteral("«%1» no es un número válido (use «.» como separador "
                                           "decimal, sin separador de miles).")
                                .arg(ValueForMessage(text)));
            }
            value = *parsed;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            value = cell.toDouble();
            break;
        // Types that are neither text nor numbers, such as a date or a yes/no value, are refused
        // rather than converted.
        default:
            error(QStringLiteral("«%1» no es un número.")
                      .arg(ValueForMessage(ExportText(cell, TableColumn{}))));
    }
    // NumberProblem() answers without a final full stop, which is added here; an empty answer
    // means the value fits the field.
    if (const QString problem = NumberProblem(column.id, value); !problem.isEmpty())
        error(problem + u'.');
    record.setNumber(column.id, value);
}

// Takes the day from a date, a date with time or a text. The time of day is dropped, so 03/05/2020
// 18:30 is stored as 03/05/2020.
void applyDate(DeclarationRecord& record, const Column& column, const QVariant& cell,
               const CellError& error) {
    QDate date;
    switch (cell.typeId()) {
        case QMetaType::QDate:
            date = cell.toDate();
            break;
        case QMetaType::QDateTime:
            date = cell.toDateTime().date();
            break;
        case QMetaType::QString: {
            const QString& text = textOf(cell);
            // A plain date is tried first; a text that also carries a time falls to the second
            // parser, of which the day is kept.
            if (const auto day = ParseImportDate(text))
                date = *day;
            else if (const auto parsed = ParseImportDateTime(text))
                date = parsed->date();
            // Text gets its own message, which shows the expected form; the check after the switch
            // covers the other types.
            if (!date.isValid()) {
                error(QStringLiteral("«%1» no es una fecha válida (dd/mm/aaaa).")
                          .arg(ValueForMessage(text)));
            }
            break;
        }
        // `date` stays invalid for other types, numbers included, so the check below refuses them.
        default:
            break;
    }
    if (!date.isValid()) {
        error(QStringLiteral("«%1» no es una fecha.")
                  .arg(ValueForMessage(ExportText(cell, TableColumn{}))));
    }
    record.setDate(column.id, DateValue::fromDate(date));
}

// Text fields accept cells of other types, as a table file may hold a code or a flag as a number
// or a yes/no value. Whatever the type, the length and content check runs on the final text, not
// on the cell.
void applyText(DeclarationRecord& record, const Column& column, const QVariant& cell,
               const CellError& error) {
    QString text;
    switch (cell.typeId()) {
        case QMetaType::QString:
            // Stored composed, so that a decomposed "é" counts, shows and encodes as one.
            text = ComposedText(textOf(cell));
            break;
        case QMetaType::Bool:
            // A yes/no column lands in the one-letter S/N flags as the register writes them.
            if (Field(column.id).size == 1)
                text = cell.toBool() ? QStringLiteral("S") : QStringLiteral("N");
            else
                text = ExportText(cell, TableColumn{});
            break;
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Avoids a decimal tail on whole numbers kept as doubles: a postal code read as
            // 28001.0 is stored as "28001".
            text = numberText(cell.toDouble());
            break;
        default:
            text = ExportText(cell, TableColumn{});
            break;
    }
    if (const QString problem = TextProblem(column.id, text); !problem.isEmpty())
        error(problem + u'.');
    record.setText(column.id, text);
}

// What counts as no value, for the field and for deciding that a whole row is empty. Zero, false
// and a text made only of spaces are values.
bool isEmptyCell(const QVariant& cell) {
    return !cell.isValid() || cell.isNull() ||
           (cell.typeId() == QMetaType::QString && textOf(cell).isEmpty());
}

// Sets one field of `record` from a cell; an empty cell empties the field.
void applyCell(DeclarationRecord& record, const Column& column, const QVariant& cell,
               const TableReader& reader, QChar decimal) {
    // Clearing comes before any parsing, so an empty cell is not reported as a bad number or date.
    if (isEmptyCell(cell)) {
        record.clear(column.id);
        return;
    }
    const CellError error(reader, column.header);
    switch (Field(column.id).type) {
        case FieldType::Number:
            applyNumber(record, column, cell, decimal, error);
            break;
        case FieldType::Date:
            applyDate(record, column, cell, error);
            break;
        case FieldType::Text:
            applyText(record, column, cell, error);
            break;
        // Nothing to set: resolveColumns() turns FieldId::Auto away before a cell is read.
        case FieldType::Counter:
            break;
    }
}

// The key fields' values of a record as one comparable text.
QString keyOf(const DeclarationRecord& record, const std::vector<FieldId>& keys) {
    QString key;
    for (FieldId id : keys) {
        // A missing value gets a mark of its own, so a null number differs from 0 and a null text
        // from an empty one. Two records that both lack the field do match on it.
        if (record.isNull(id)) {
            key += QChar(u'\x01');
        } else {
            switch (Field(id).type) {
                case FieldType::Number:
                    key += numberText(record.number(id));
                    break;
                case FieldType::Date:
                    // The day number stands for the date, so the key does not depend on how a date
                    // is written.
                    key += QString::number(record.dateValue(id).julianDay);
                    break;
                default:
                    key += record.text(id);
                    break;
            }
        }
        // Closes each value so that neighbours cannot run together: "ab" and "c" give a different
        // key from "a" and "bc". A number 12 followed by a null gives "12", \x1f, \x01, \x1f.
        key += QChar(u'\x1f');
    }
    return key;
}

// Turns the key names into fields and demands that a chosen column fills each one, since a key the
// file does not bring could not be compared. Names are those of fields, not of columns, also where
// the mapping renames one. No names give no keys, and then rows are not matched with records.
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

// Calls `visit` on every record of the store, read a batch at a time.
template <typename Visit>
void forEachRecord(DeclarationStore& store, Visit visit) {
    // The order is read once and the records are then fetched in slices of it, so memory holds one
    // batch rather than the whole table. With 2500 records the slices are 1024, 1024 and 452.
    const std::vector<std::int64_t> ids = store.loadOrder();
    constexpr std::size_t kBatch = 1024;
    std::vector<DeclarationRecord> batch;
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, ids.size() - start);
        store.fetch(std::span(ids).subspan(start, count), batch);
        for (const DeclarationRecord& record : batch) {
            // A zero counter marks a place in the batch with no record to show. The same 0 means
            // "no match" in importOneByOne().
            if (record.autoId != 0)
                visit(record);
        }
    }
}

// Counters of the existing records by key.
QHash<QString, std::int64_t> existingKeys(DeclarationStore& store,
                                          const std::vector<FieldId>& keys) {
    QHash<QString, std::int64_t> index;
    forEachRecord(store, [&](const DeclarationRecord& record) {
        // Inserting replaces an earlier entry, so when several records share a key, the one
        // visited last is the one an imported row will update.
        index.insert(keyOf(record, keys), record.autoId);
    });
    return index;
}

// A stored value as the grid writes it: amounts with two decimals, codes and years ungrouped.
QString storedText(const DeclarationRecord& record, FieldId id) {
    if (record.isNull(id))
        return {};
    const FieldDef& field = Field(id);
    switch (field.type) {
        case FieldType::Number:
            return SpanishNumberText(record.number(id), field.money ? 2 : -1, field.money);
        case FieldType::Date:
            return record.dateValue(id).date().toString(QStringLiteral("dd/MM/yyyy"));
        default:
            return record.text(id);
    }
}

}  // namespace

// Whether a field can be filled, from the same test resolveColumns() uses, so a caller offering
// fields and the import itself agree.
bool IsImportable(FieldId id) {
    return !notImportable(id).has_value();
}

// Matches by name as the import does for unmapped columns, but a counter or calculated field gives
// nothing here instead of a reason.
std::optional<FieldId> ImportFieldForColumn(const QString& columnName) {
    const auto id = fieldForColumn(columnName);
    return id && IsImportable(*id) ? id : std::nullopt;
}

// Splits accented letters into base and mark, drops the marks and folds the case: "Código" becomes
// "codigo" and "AÑO" becomes "ano". The ñ loses its tilde too, so names that differ only in that
// are the same name here.
QString ColumnMatchKey(QStringView name) {
    const QString decomposed = name.toString().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            key += c;
    }
    return key.toCaseFolded();
}

namespace {

// A row of the file as the record it makes, read ahead of the writing.
struct ConvertedRow {
    DeclarationRecord record;  // the row's columns set, every other field empty
    int number = 0;            // the reader's number of the row, for messages
    bool empty = false;        // no value in any imported column: left out
};

// Reads the rows and turns them into records, on a worker thread where the reader allows.
class ConvertedRows {
public:
    // Keeps references to the reader and the columns, so both must outlive this object. Once it
    // exists the reader belongs to it: the writing code uses the row numbers stored in each
    // ConvertedRow instead of asking the reader.
    ConvertedRows(TableReader& reader, const std::vector<Column>& columns, QChar decimal)
        : reader_(reader),
          columns_(columns),
          decimal_(decimal),
          rows_([this](ConvertedRow& converted) { return convert(converted); },
                reader.readsOnAnyThread()) {}

    // The next row, this caller's until the next call; nullptr after the last one.
    ConvertedRow* next() { return rows_.next(); }

private:
    // Reads and converts one row; false ends the sequence. It may run on the worker thread, so it
    // touches the reader and `row_` but not the store.
    bool convert(ConvertedRow& converted) {
        if (!reader_.readRow(row_))
            return false;
        converted.empty = true;
        for (const Column& column : columns_) {
            const QVariant& cell = row_[column.source];
            // The row stays empty only while each imported cell is. A value in a column that is
            // not imported does not count.
            converted.empty = converted.empty && isEmptyCell(cell);
            applyCell(converted.record, column, cell, reader_, decimal_);
        }
        // Copied now because the reader may be several rows ahead when the writing side needs the
        // number for a message.
        converted.number = reader_.rowNumber();
        return true;
    }

    TableReader& reader_;
    const std::vector<Column>& columns_;
    QChar decimal_;
    TableRow row_;  // the worker's
    // Declared last so that it is built after the members convert() uses and destroyed before
    // them; its reading may already be under way while this object is being built.
    ReadAhead<ConvertedRow> rows_;
};

// Gives `record` the imported columns of `imported`, emptied where the file had no value; a
// record keeps its code when the file gives none.
void overlayColumns(DeclarationRecord& record, const DeclarationRecord& imported,
                    const std::vector<Column>& columns) {
    // Goes over the imported columns only, so the fields the file does not bring keep what the
    // existing record had.
    for (const Column& column : columns) {
        if (column.id == FieldId::Codnin && imported.isNull(FieldId::Codnin))
            continue;
        record.copyField(column.id, imported);
    }
}

// A failure of the database itself, not of a row of the file.
class DatabaseFailure : public TarsellError {
public:
    using TarsellError::TarsellError;
};

// Runs a call to the store; whatever it throws is a failure of the database, but for a record
// it refuses when `recordRefusals` says the caller names the row.
template <typename Call>
auto onStore(Call call, bool recordRefusals = false) {
    // The handlers go from the particular to the general. A DatabaseFailure is passed on as it is,
    // and since it is a TarsellError too, its handler has to stand before the general one.
    // ImportIntoRegister() relies on this split to tell a failing database from a bad file.
    try {
        return call();
    } catch (const RecordRefusedError& error) {
        if (recordRefusals)
            throw;
        throw DatabaseFailure(error.message());
    } catch (const DatabaseFailure&) {
        throw;
    } catch (const TarsellError& error) {
        throw DatabaseFailure(error.message());
    }
}

// A message about the file that names it.
QString namingFile(const QString& sourceName, const QString& message) {
    // A message that already holds the name is left alone, so the file is not named twice.
    if (sourceName.isEmpty() || message.contains(sourceName))
        return message;
    return QStringLiteral("%1: %2").arg(sourceName, message);
}

// Every row checked here and handed to the store's bulk writer, which names the row back when
// the engine refuses one. False when the progress callback cancelled.
bool importInBulk(ConvertedRows& rows, const QString& rowLabel, BulkImport& bulk,
                  const RegisterImportOptions& options, RegisterImportSummary& summary,
                  std::optional<std::int64_t>& nextCode) {
    // Indexed by position among the rows sent, which is how BulkRecordError points back. With rows
    // 2 and 4 sent and row 3 empty it holds {2, 4}, and index 1 means row 4.
    std::vector<int> rowNumbers;  // the reader's number of each row sent, for messages
    try {
        while (ConvertedRow* converted = rows.next()) {
            if (converted->empty) {
                ++summary.emptyRows;
                continue;
            }
            // Codes are handed out after the empty rows are dropped, so they leave no gap: from
            // 101, two rows with an empty one between them get 101 and 102.
            if (nextCode)
                converted->record.setNumber(FieldId::Codnin, static_cast<double>((*nextCode)++));
            rowNumbers.push_back(converted->number);
            onStore([&] { bulk.add(converted->record); }, true);
            // Counts the rows sent, without the empty ones; this is the number the progress
            // callback receives.
            const auto sent = static_cast<int>(rowNumbers.size());
            FaultPoint("import-after-rows", sent);
            if (options.progress && !options.progress(sent)) {
                return false;
            }
        }
        // The split between appended and updated is known only here, as the bulk writer does the
        // matching by key. A refusal can also come at this point for a row sent long before, which
        // is why the row numbers are kept to the end.
        const BulkImport::Result result = onStore([&] { return bulk.finish(); }, true);
        summary.appended = static_cast<int>(result.appended);
        summary.updated = static_cast<int>(result.updated);
        return true;
    } catch (const BulkRecordError& error) {
        // An index beyond the rows sent names none of them, so the error is told as the database's
        // own.
        if (error.index() >= rowNumbers.size()) {
            throw DatabaseFailure(error.message());
        }
        throw TarsellError(QStringLiteral("%1 %2: %3.")
                               .arg(rowLabel)
                               .arg(rowNumbers[error.index()])
                               .arg(error.message()));
    } catch (const RecordRefusedError& error) {
        throw DatabaseFailure(error.message());
    }
}

// Writes the rows one at a time through insert() and update().
bool importOneByOne(ConvertedRows& rows, const QString& rowLabel, DeclarationStore& store,
                    const std::vector<Column>& columns, const std::vector<FieldId>& keys,
                    const RegisterImportOptions& options, RegisterImportSummary& summary,
                    QHash<QString, std::int64_t>& byKey, std::optional<std::int64_t>& nextCode) {
    // Reused for each matched record, which is fetched whole because update() is given a complete
    // record and not just the imported columns.
    std::vector<DeclarationRecord> existing;
    while (ConvertedRow* converted = rows.next()) {
        if (converted->empty) {
            ++summary.emptyRows;
            continue;
        }
        DeclarationRecord& record = converted->record;
        if (nextCode)
            record.setNumber(FieldId::Codnin, static_cast<double>((*nextCode)++));
        // 0 stands for no match, and the row is then inserted; without keys it stays 0 and each
        // row is appended.
        std::int64_t matched = 0;
        if (!keys.empty()) {
            matched = byKey.value(keyOf(record, keys), 0);
            if (matched != 0) {
                const std::int64_t id[] = {matched};
                onStore([&] { store.fetch(id, existing); });
                // The file's values are laid over the stored record, and the result takes the
                // place of the converted one. The order matters: the other way round, fields
                // absent from the file would be lost on update.
                overlayColumns(existing.front(), record, columns);
                record = std::move(existing.front());
            }
        }
        try {
            if (matched != 0) {
                onStore([&] { store.update(record); }, true);
                ++summary.updated;
            } else {
                record.autoId = onStore([&] { return store.insert(record); }, true);
                ++summary.appended;
                if (!keys.empty()) {
                    // Lets a later row of the same file find this record: of two rows with the
                    // same new key, the first is appended and the second updates it.
                    byKey.insert(keyOf(record, keys), record.autoId);
                }
            }
        } catch (const RecordRefusedError& error) {
            throw TarsellError(QStringLiteral("%1 %2: %3")
                                   .arg(rowLabel)
                                   .arg(converted->number)
                                   .arg(error.message()));
        }
        FaultPoint("import-after-rows", summary.appended + summary.updated);
        if (options.progress && !options.progress(summary.appended + summary.updated)) {
            return false;
        }
    }
    return true;
}

// Does the whole import within one transaction. Columns and keys are settled before it opens, so a
// mistake in the options or the header is reported without touching the store. A thrown error or a
// cancelled import leaves before commit(), and the transaction is undone.
RegisterImportSummary importRows(TableReader& reader, DeclarationStore& store,
                                 const RegisterImportOptions& options) {
    RegisterImportSummary summary;
    const std::vector<Column> columns = resolveColumns(reader, options, summary.skippedColumns);
    const std::vector<FieldId> keys = resolveKeys(options.keyFields, columns);
    // Taken before any worker starts reading, so the writing thread need not ask the reader for
    // it.
    const QString rowLabel = reader.rowLabel();
    // What a cancelled import answers: no rows counted, since none remain in the table, but still
    // the columns that were skipped.
    const RegisterImportSummary cancelled{0, 0, summary.skippedColumns, 0, true};

    // An optional, so that the transaction can be opened inside onStore() and a failure to open it
    // is told as one of the database. It is declared before the bulk writer and so outlives it.
    std::optional<StoreTransaction> transaction;
    onStore([&] { transaction.emplace(store); });
    // Records added from here on have higher counters: those without a code get theirs at the
    // end, when every code the file brings is in the table.
    const std::int64_t lastCounter = onStore([&] { return store.highestCounter(); });
    std::vector<FieldId> fields;
    for (const Column& column : columns) {
        fields.push_back(column.id);
    }
    // The usual school file has no codes at all and appends every row: each takes its code as
    // it is written, with no second pass over the records.
    std::optional<std::int64_t> nextCode;
    // Both conditions are needed: with keys some rows may update records that already have a code,
    // and with a code column the file's own codes must be known before free ones are given.
    if (keys.empty() && std::find(fields.begin(), fields.end(), FieldId::Codnin) == fields.end()) {
        nextCode = onStore([&] { return store.nextFreeCode(); });
        fields.push_back(FieldId::Codnin);
    }
    // The store may answer with no bulk writer, and the rows then go through insert() and
    // update(). `fields` already includes the code when it is assigned here, so the writer expects
    // it.
    std::unique_ptr<BulkImport> bulk = onStore([&] { return store.startBulkImport(fields, keys); });
    if (bulk) {
        ConvertedRows rows(reader, columns, options.decimal);
        if (!importInBulk(rows, rowLabel, *bulk, options, summary, nextCode)) {
            return cancelled;  // rolled back as the bulk goes
        }
        // The bulk writer is done with before codes are assigned and the transaction is committed.
        bulk.reset();
    } else {
        QHash<QString, std::int64_t> byKey;
        if (!keys.empty()) {
            onStore([&] { byKey = existingKeys(store, keys); });
        }
        // Started after the existing keys are read: the worker reads the file while this
        // thread writes, and the store is only ever used from here.
        ConvertedRows rows(reader, columns, options.decimal);
        if (!importOneByOne(rows, rowLabel, store, columns, keys, options, summary, byKey,
                            nextCode)) {
            return cancelled;  // the transaction rolls back as it goes
        }
    }
    // Only for appended records, and only when codes were not handed out row by row. Counters
    // above `lastCounter` tell the new records from those that were there before.
    if (summary.appended > 0 && !nextCode) {
        onStore([&] { store.codeRecordsAbove(lastCounter); });
    }
    FaultPoint("import-before-commit");
    onStore([&] { transaction->commit(); });
    return summary;
}

}  // namespace

// Runs the import and words its errors for the user: a database failure names the store and the
// operation, and a problem with the data names the file. DatabaseFailure is caught first because
// it is also a TarsellError.
RegisterImportSummary ImportIntoRegister(TableReader& reader, DeclarationStore& store,
                                         const RegisterImportOptions& options) {
    try {
        return importRows(reader, store, options);
    } catch (const DatabaseFailure& failure) {
        const QString what = options.sourceName.isEmpty()
                                 ? QStringLiteral("al importar")
                                 : QStringLiteral("al importar %1").arg(options.sourceName);
        throw TarsellError(QStringLiteral("Error de la base de datos %1 %2: %3")
                               .arg(store.location(), what, failure.message()));
    } catch (const TarsellError& error) {
        throw TarsellError(namingFile(options.sourceName, error.message()));
    }
}

namespace {

// Follows the steps of importRows() without writing: the same columns, keys and cell conversion,
// with a bad cell noted instead of ending the run. Reading the whole table first is what lets it
// foretell updates and repeated codes. The reader is left after the last row read.
ImportPreview previewRows(TableReader& reader, DeclarationStore& store,
                          const RegisterImportOptions& options, int maxRows) {
    QStringList skipped;
    const std::vector<Column> columns = resolveColumns(reader, options, skipped);
    const std::vector<FieldId> keys = resolveKeys(options.keyFields, columns);

    ImportPreview preview;
    preview.rowLabel = reader.rowLabel();
    for (const Column& column : columns)
        preview.fields.push_back(column.id);

    // The keys of the records there, and the codes taken: a new record with a taken code is
    // refused by the table.
    QHash<QString, std::int64_t> byKey;
    // Holds the codes of the table and, as the rows go by, those of the new rows shown, so a code
    // repeated within the file is noticed as well.
    QSet<double> codes;
    forEachRecord(store, [&](const DeclarationRecord& record) {
        if (!keys.empty())
            byKey.insert(keyOf(record, keys), record.autoId);
        if (!record.isNull(FieldId::Codnin))
            codes.insert(record.number(FieldId::Codnin));
    });

    TableRow row;
    // The limit is tested before reading, so no row is consumed once the preview is full. Empty
    // rows do not count towards it.
    while (int(preview.rows.size()) < maxRows && reader.readRow(row)) {
        ImportPreviewRow shown;
        shown.number = reader.rowNumber();
        const bool empty = std::all_of(columns.begin(), columns.end(), [&](const Column& column) {
            return isEmptyCell(row[column.source]);
        });
        if (empty)
            continue;  // left out of the import
        DeclarationRecord record;
        std::vector<QString> problems(columns.size());
        // Each cell is tried on its own, so one row can show several problems where the import
        // would stop at the first.
        for (std::size_t i = 0; i < columns.size(); ++i) {
            try {
                applyCell(record, columns[i], row[columns[i].source], reader, options.decimal);
            } catch (const TarsellError& error) {
                problems[i] = error.message();
            }
        }
        // A key field whose cell failed is still unset in `record`, and its key would look like
        // that of a record lacking the value. Such a row is not matched at all.
        const bool keysRead = std::all_of(keys.begin(), keys.end(), [&](FieldId key) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].id == key && !problems[i].isEmpty())
                    return false;
            }
            return true;
        });
        shown.updates = !keys.empty() && keysRead && byKey.contains(keyOf(record, keys));
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const FieldId id = columns[i].id;
            // Only a new row can clash over its code here; one that updates a record may well
            // carry the code that record already has. If two new rows both bring code 12 and the
            // table lacks it, the first is good and the second is marked.
            if (id == FieldId::Codnin && problems[i].isEmpty() && !record.isNull(id) &&
                !shown.updates) {
                const double code = record.number(id);
                if (codes.contains(code)) {
                    problems[i] = QStringLiteral("%1 %2: ya existe otro registro con el código %3.")
                                      .arg(reader.rowLabel())
                                      .arg(shown.number)
                                      .arg(storedText(record, id));
                }
                codes.insert(code);
            }
            // A good value is shown as the register would write it; a bad one as the file has it,
            // so the user can recognise it beside its problem.
            shown.cells.push_back({problems[i].isEmpty() ? storedText(record, id)
                                                         : ExportText(row[columns[i].source], {}),
                                   problems[i]});
        }
        // Remembers the key of a new row, so a later row with the same key is shown as an update,
        // as the import would treat it. The -1 is a mere placeholder: the preview asks only
        // whether the key is there.
        if (!keys.empty() && keysRead && !shown.updates)
            byKey.insert(keyOf(record, keys), -1);
        preview.rows.push_back(std::move(shown));
    }
    return preview;
}

}  // namespace

// Errors that concern the options, the header or the reading itself still throw from here, with
// the file's name added; those of single cells have already been kept in the preview.
ImportPreview PreviewRegisterImport(TableReader& reader, DeclarationStore& store,
                                    const RegisterImportOptions& options, int maxRows) {
    try {
        return previewRows(reader, store, options, maxRows);
    } catch (const TarsellError& error) {
        throw TarsellError(namingFile(options.sourceName, error.message()));
    }
}

}  // namespace tarsell
