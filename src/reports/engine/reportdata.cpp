/*
 * Turns the name of a data set into a table model whose values are already in memory.
 * DatabaseDataSource::open picks the route: the declaration records are copied into a
 * HaciendaModel, and a report's own data set goes through RunReadOnlyQuery, which copies the
 * result into a ValueTableModel and closes its connection before returning. RowSubsetModel holds
 * no source rows; it reads through to another model and adds computed columns. Failures reach the
 * caller of open as a null model plus a message.
 */
#include "reports/engine/reportdata.h"

#include "data/error.h"
#include "data/recordwalk.h"
#include "data/store.h"
#include "reports/engine/reportmodel.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace tarsell::reports {

namespace {

// Derived fields are tried first, so the field's declared type matters only when neither
// derivation yields a value.
QVariant RecordValue(const DeclarationRecord& record, FieldId id) {
    if (const std::optional<double> number = DerivedNumber(record, id)) {
        return *number;
    }
    if (const std::optional<QString> text = DerivedText(record, id)) {
        return *text;
    }
    switch (Field(id).type) {
        case FieldType::Counter:
            return QVariant::fromValue<qlonglong>(record.autoId);
        case FieldType::Number:
            // A null number becomes an invalid QVariant, which keeps it distinct from a stored
            // zero; an invalid date is treated likewise.
            return record.isNull(id) ? QVariant() : QVariant(record.number(id));
        case FieldType::Date: {
            const DateValue date = record.dateValue(id);
            return date.isValid() ? QVariant(date.date()) : QVariant();
        }
        case FieldType::Text:
            return record.text(id);
    }
    return {};
}

// Qt finds connections by name, and adding one under a name in use replaces the earlier one. The
// atomic counter keeps names distinct when several threads ask at once.
QString UniqueConnectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("tarsell-informe-%1").arg(next++);
}

}  // namespace

HaciendaModel::HaciendaModel(DeclarationStore& store, const QDate& today) {
    RecordWalk walk(store, today);
    records_.reserve(walk.size());
    while (const DeclarationRecord* record = walk.next()) {
        // Each record is copied, so the model no longer needs the walk, which ends with this
        // constructor.
        records_.push_back(*record);
    }
}

HaciendaModel::HaciendaModel(std::vector<DeclarationRecord> records)
    : records_(std::move(records)) {}

// Qt asks for the children of a cell by passing a valid parent; a table has none, hence 0 here and
// in the other models.
int HaciendaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int HaciendaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFieldCount;
}

QVariant HaciendaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // The column number is the FieldId itself, and headerData relies on the same correspondence.
    return RecordValue(record(index.row()), static_cast<FieldId>(index.column()));
}

QVariant HaciendaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kFieldCount) {
        return {};
    }
    return FieldName(static_cast<FieldId>(section));
}

ValueTableModel::ValueTableModel(QStringList headers, std::vector<QVariant> cells)
    : headers_(std::move(headers)), cells_(std::move(cells)) {}

// The row count follows from the flat cell list: 6 cells under 3 headers make 2 rows. Without
// headers the answer is 0, which also avoids dividing by zero.
int ValueTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || headers_.isEmpty()
               ? 0
               : static_cast<int>(cells_.size() / static_cast<std::size_t>(headers_.size()));
}

int ValueTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ValueTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // Cells lie row by row, so with 3 headers row 1, column 2 is cell 5.
    return cells_[static_cast<std::size_t>(index.row()) *
                      static_cast<std::size_t>(headers_.size()) +
                  static_cast<std::size_t>(index.column())];
}

QVariant ValueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // QStringList::value gives an empty string for a section out of range.
    return headers_.value(section);
}

// No row list and an empty one differ: the first shows all of the source's rows, the second shows
// none.
RowSubsetModel::RowSubsetModel(const QAbstractItemModel& source,
                               std::optional<std::vector<int>> rows)
    : source_(source), rows_(std::move(rows)) {}

// Names and value lists are matched by position. data indexes the values without a range check, so
// there must be one for each row of this model.
void RowSubsetModel::addColumn(const QString& name, std::vector<QVariant> values) {
    extraNames_ << name;
    extraValues_.push_back(std::move(values));
}

int RowSubsetModel::sourceRow(int row) const {
    return rows_ ? (*rows_)[static_cast<std::size_t>(row)] : row;
}

int RowSubsetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return rows_ ? static_cast<int>(rows_->size()) : source_.rowCount();
}

int RowSubsetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.columnCount() + static_cast<int>(extraNames_.size());
}

QVariant RowSubsetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Zero or more means an added column: with 10 source columns, column 12 is extra column 2, the
    // third one. Its values go by this model's row, whereas source columns go through sourceRow.
    const int extra = index.column() - source_.columnCount();
    if (extra >= 0) {
        return role == Qt::DisplayRole || role == Qt::EditRole
                   ? extraValues_[static_cast<std::size_t>(extra)]
                                 [static_cast<std::size_t>(index.row())]
                   : QVariant();
    }
    return source_.index(sourceRow(index.row()), index.column()).data(role);
}

QVariant RowSubsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const int extra = section - source_.columnCount();
    if (orientation == Qt::Horizontal && extra >= 0) {
        return role == Qt::DisplayRole ? QVariant(extraNames_.value(extra)) : QVariant();
    }
    return source_.headerData(section, orientation, role);
}

// The rows are read whole before the connection goes away, so the model returned does not depend
// on the database. `result` is set only once every step has succeeded; otherwise `cause` says
// which one failed.
std::unique_ptr<QAbstractItemModel> RunReadOnlyQuery(const QSqlDatabase& database,
                                                     const ReportDataSet& set, QString* error) {
    const auto fail = [&](const QString& cause) -> std::unique_ptr<QAbstractItemModel> {
        if (error) {
            *error = QStringLiteral("el conjunto de datos «%1»: %2").arg(set.name, cause);
        }
        return nullptr;
    };
    const QString name = UniqueConnectionName();
    std::unique_ptr<QAbstractItemModel> result;
    QString cause;
    {
        // This block exists for its closing brace: `db` and `query` must be destroyed before
        // removeDatabase, or Qt reports the connection as still in use.
        QSqlDatabase db;
        if (!set.database.isEmpty()) {
            // Checked before a connection is registered under `name`, so returning from here
            // leaves nothing to remove.
            if (!QFileInfo(set.database).isFile()) {
                return fail(QStringLiteral("no existe la base de datos %1").arg(set.database));
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(set.database);
        } else if (database.driverName() == QLatin1String("QSQLITE")) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database.databaseName());
        } else {
            // A clone takes over the connection settings but is not open yet; the open below does
            // that.
            db = QSqlDatabase::cloneDatabase(database, name);
        }
        const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
        if (sqlite) {
            // Its own connection, opened read-only: the file cannot be written through it.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!db.open()) {
            cause =
                QStringLiteral("no se pudo abrir la base de datos: %1").arg(db.lastError().text());
        } else {
            QSqlQuery query(db);
            // SQLite gets a second guard on top of the read-only open. Elsewhere the transaction
            // must begin first, because SET TRANSACTION applies to the current one.
            const bool guarded =
                sqlite
                    ? query.exec(QStringLiteral("PRAGMA query_only = ON"))
                    : db.transaction() && query.exec(QStringLiteral("SET TRANSACTION READ ONLY"));
            if (!guarded) {
                cause = QStringLiteral("no se pudo abrir una lectura protegida: %1")
                            .arg(query.lastError().text());
            } else {
                // The data set's own SQL wins over its table. A bare table name is quoted by the
                // driver, so spaces or reserved words in it do no harm.
                const QString statement =
                    set.sql.trimmed().isEmpty()
                        ? QStringLiteral("SELECT * FROM %1")
                              .arg(db.driver()->escapeIdentifier(set.table, QSqlDriver::TableName))
                        : set.sql;
                // Must be set before exec. The rows are read once from start to end, so the driver
                // need not keep them for going back.
                query.setForwardOnly(true);
                if (!query.exec(statement)) {
                    // The database's own words; Qt's when the database has none.
                    const QSqlError failure = query.lastError();
                    const QString own = failure.databaseText();
                    cause = QStringLiteral("la consulta falló: %1")
                                .arg(own.isEmpty() || own == QLatin1String("not an error")
                                         ? failure.driverText()
                                         : own);
                } else {
                    // Headers come from the executed query and not from its rows, so an empty
                    // result still has its columns.
                    const QSqlRecord columns = query.record();
                    QStringList headers;
                    for (int c = 0; c < columns.count(); ++c) {
                        headers << columns.fieldName(c);
                    }
                    std::vector<QVariant> cells;
                    while (query.next()) {
                        for (int c = 0; c < columns.count(); ++c) {
                            // Appended in the row by row order that ValueTableModel's arithmetic
                            // expects.
                            cells.push_back(query.value(c));
                        }
                    }
                    result = std::make_unique<ValueTableModel>(headers, std::move(cells));
                }
            }
            // Releases the statement before the transaction and the connection end. The rollback
            // closes the read transaction, which has nothing to commit.
            query.finish();
            if (!sqlite) {
                db.rollback();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result ? std::move(result) : fail(cause);
}

// Copying a QSqlDatabase copies a handle to the same connection. The store is held by reference
// and must outlive this object.
DatabaseDataSource::DatabaseDataSource(DeclarationStore& store, QSqlDatabase database,
                                       const QDate& today)
    : store_(store), database_(std::move(database)), today_(today) {}

std::unique_ptr<QAbstractItemModel> DatabaseDataSource::open(const QString& name,
                                                             const Report& report, QString* error) {
    // An empty name also means the declaration records. This test comes first, so a report's own
    // data set called "hacienda" in any casing is not reached.
    if (name.isEmpty() || name.compare(kHaciendaDataSet, Qt::CaseInsensitive) == 0) {
        try {
            return std::make_unique<HaciendaModel>(store_, today_);
        } catch (const TarsellError& failure) {
            // The model's constructor reports failure by throwing; here it becomes the null and
            // message that callers of open expect.
            if (error) {
                *error = QStringLiteral("no se pudieron leer las declaraciones: %1")
                             .arg(failure.message());
            }
            return nullptr;
        }
    }
    // Names are compared without regard to case, and the first match wins if two data sets share
    // one.
    for (const ReportDataSet& set : report.dataSets) {
        if (set.name.compare(name, Qt::CaseInsensitive) == 0) {
            return RunReadOnlyQuery(database_, set, error);
        }
    }
    if (error) {
        *error = QStringLiteral("no existe el conjunto de datos «%1»").arg(name);
    }
    return nullptr;
}

}  // namespace tarsell::reports
