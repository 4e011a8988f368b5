// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/accessfile.h"

#include "core/cnumericlocale.h"
#include "core/error.h"

#include <mdbtools.h>
#include <QFile>
#include <QFileInfo>

namespace tarsell {

namespace {

// The owners hold void pointers, so the mdbtools type is restored here; the result is borrowed and
// stays owned by p.
template <typename Owner>
MdbHandle* handle(const Owner& p) {
    return static_cast<MdbHandle*>(p.get());
}

template <typename Owner>
MdbTableDef* tableDef(const Owner& p) {
    return static_cast<MdbTableDef*>(p.get());
}

// Access tables have at most 255 columns; a damaged one may claim thousands, each bound to a
// buffer of the bind size.
constexpr unsigned int kMaxColumns = 255;

// The bound texts of mdbtools: numbers with "." (printed under the C numeric rules).
QVariant numberOf(const QByteArray& text) {
    // The text is tried as it stands, then with each comma as a point: "12,5" gives 12.5, but
    // "1,234.5" becomes "1.234.5", fails again and is returned as text, so that no content is
    // lost.
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok) {
        QByteArray dotted = text;
        dotted.replace(',', '.');
        value = dotted.toDouble(&ok);
    }
    return ok ? QVariant(value) : QVariant(QString::fromUtf8(text));
}

}  // namespace

// Opens the file plainly first, to report the system's own error and test the signature, and only
// then through mdbtools. The first user table is selected at once; with no user tables table_
// stays empty and readRow() answers false.
AccessTableReader::AccessTableReader(const QString& fileName)
    : displayName_(QFileInfo(fileName).fileName()) {
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(displayName_, probe.errorString()));
    }
    // Jet and ACE files say so at byte 4.
    const QByteArray head = probe.read(32);
    // A file too short to hold the signature fails here too.
    if (!head.mid(4).startsWith("Standard Jet DB") && !head.mid(4).startsWith("Standard ACE DB"))
        fail(QStringLiteral("no es una base de datos de Access."));
    probe.close();

    mdb_.reset(mdb_open(QFile::encodeName(fileName).constData(), MDB_NOFLAGS));
    if (!mdb_)
        fail(QStringLiteral("no es una base de datos de Access válida o está dañada."));
    // readRow() parses dates with the same pattern in Qt's notation; if one changes without the
    // other, dates come out as text.
    mdb_set_date_fmt(handle(mdb_), "%Y-%m-%d %H:%M:%S");
    // Set before the first selectTable(), which sizes its buffers from it. Each column gets 1 MiB,
    // so ten columns take 10 MiB and the column limit caps a table at 255 MiB.
    mdb_set_bind_size(handle(mdb_), 1 << 20);
    if (!mdb_read_catalog(handle(mdb_), MDB_TABLE))
        fail(QStringLiteral("no se pudo leer la lista de tablas."));
    for (unsigned int i = 0; i < handle(mdb_)->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle(mdb_)->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        tables_ << QString::fromUtf8(entry->object_name);
    }
    if (!tables_.isEmpty())
        selectTable(tables_.first());
}

AccessTableReader::~AccessTableReader() = default;

void AccessTableReader::MdbCloser::operator()(void* mdb) const {
    mdb_close(static_cast<MdbHandle*>(mdb));
}

void AccessTableReader::TableFreer::operator()(void* table) const {
    mdb_free_tabledef(static_cast<MdbTableDef*>(table));
}

void AccessTableReader::fail(const QString& problem) const {
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, problem));
}

// The name is checked before anything is released, so an unknown one leaves the current table
// selected, while a later failure leaves none. On success columns_, types_, buffers_ and lengths_
// share one index per column.
void AccessTableReader::selectTable(const QString& name) {
    if (!tables_.contains(name))
        fail(QStringLiteral("no tiene ninguna tabla «%1».").arg(name));
    // The old definition is bound to the present buffers, so it goes before they are replaced.
    table_.reset();
    columns_.clear();
    types_.clear();
    rowNumber_ = 0;
    MdbCatalogEntry* found = nullptr;
    for (unsigned int i = 0; i < handle(mdb_)->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle(mdb_)->catalog, i));
        if (entry->object_type == MDB_TABLE && QString::fromUtf8(entry->object_name) == name)
            found = entry;
    }
    if (found)
        table_.reset(mdb_read_table(found));
    // The claimed column count is judged before the columns are read with it.
    if (!table_ || tableDef(table_)->num_cols > kMaxColumns ||
        !mdb_read_columns(tableDef(table_))) {
        table_.reset();
        fail(QStringLiteral("no se pudo leer la tabla «%1»: la base de datos está dañada.")
                 .arg(name));
    }
    MdbTableDef* table = tableDef(table_);
    // The smaller of the claimed and the loaded count keeps the index below inside the array.
    const unsigned int count = std::min(table->num_cols, table->columns->len);
    // Both vectors get their full size before binding, because mdbtools keeps raw addresses into
    // them; resizing them later would leave it writing to freed memory.
    buffers_.assign(count, QByteArray(static_cast<qsizetype>(handle(mdb_)->bind_size), '\0'));
    lengths_.assign(count, 0);
    for (unsigned int i = 0; i < count; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        TableColumn out{QString::fromUtf8(column->name), CellType::Text, 0, 0};
        switch (column->col_type) {
            case MDB_BOOL:
                out.type = CellType::Boolean;
                break;
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT:
            case MDB_FLOAT:
            case MDB_DOUBLE:
                out.type = CellType::Number;
                break;
            case MDB_MONEY:
                out.type = CellType::Number;
                out.decimals = 2;
                break;
            case MDB_NUMERIC:
                out.type = CellType::Number;
                out.decimals = column->col_scale;
                break;
            case MDB_DATETIME:
                out.type = CellType::DateTime;
                break;
            case MDB_TEXT:
                out.width = column->col_size / 2;
                break;
            // Other types keep the Text set above; of these, MDB_OLE is always read as an empty
            // cell.
            default:
                break;
        }
        columns_.push_back(out);
        types_.push_back(column->col_type);
        // mdbtools numbers columns from 1. The assigned byte arrays share one block until the
        // non-const data() detaches them, which is what gives each column a buffer of its own.
        mdb_bind_column(table, static_cast<int>(i) + 1, buffers_[i].data(), &lengths_[i]);
    }
    mdb_rewind_table(table);
}

// Answers false without touching row when no table is selected or no row is left. After the first
// successful call rowNumber_ is 1.
bool AccessTableReader::readRow(TableRow& row) {
    if (!table_)
        return false;
    {
        const CNumericLocale cNumbers;  // mdbtools prints the numbers into the bound texts
        if (!mdb_fetch_row(tableDef(table_)))
            return false;
    }
    ++rowNumber_;
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Copies just the bytes of this row, since the next fetch overwrites the buffer.
        const QByteArray text(buffers_[i].constData(), lengths_[i]);
        const int type = types_[i];
        if (type == MDB_OLE) {
            row[i] = QVariant();
            continue;
        }
        if (type == MDB_BOOL) {
            // Booleans are never empty in Access: the text is "1" or "0".
            row[i] = QVariant(text == "1" || text.compare("true", Qt::CaseInsensitive) == 0);
            continue;
        }
        if (lengths_[i] == 0) {
            row[i] = QVariant();
            continue;
        }
        switch (columns_[i].type) {
            case CellType::Number:
                row[i] = numberOf(text);
                break;
            case CellType::DateTime: {
                // A time of midnight is taken as a date alone: "2023-05-04 00:00:00" gives a date,
                // "2023-05-04 10:30:00" a date and time. Text that does not parse is kept as text.
                const QDateTime when = QDateTime::fromString(QString::fromLatin1(text),
                                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!when.isValid())
                    row[i] = QString::fromUtf8(text);
                else if (when.time() == QTime(0, 0))
                    row[i] = when.date();
                else
                    row[i] = when;
                break;
            }
            default:
                row[i] = QString::fromUtf8(text);
                break;
        }
    }
    return true;
}

}  // namespace tarsell
