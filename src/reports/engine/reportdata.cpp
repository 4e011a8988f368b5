// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportdata.h"

#include "core/error.h"
#include "register/centredata.h"
#include "register/recordwalk.h"
#include "register/sqlstore.h"
#include "register/store.h"
#include "reports/engine/reportmodel.h"
#include "reports/engine/reportrun.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <unordered_set>

namespace tarsell::reports {

namespace {

// The bytes a value read from a query takes in memory.
qint64 ValueBytes(const QVariant& value) {
    // Numbers and dates count as the bare QVariant; a text of 10 characters adds 20 bytes, two for
    // each UTF-16 unit.
    qint64 bytes = sizeof(QVariant);
    if (value.metaType().id() == QMetaType::QString) {
        bytes += value.toString().size() * qint64(sizeof(QChar));
    } else if (value.metaType().id() == QMetaType::QByteArray) {
        bytes += value.toByteArray().size();
    }
    return bytes;
}

// Qt wraps the driver's handle in a QVariant that holds the pointer, hence the extra dereference.
// The type name is checked first, so another driver gives null. The connection must already be
// open, or there is no handle to find.
sqlite3* SqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

// Qt keeps connections in a process-wide table by name, and adding a name again replaces the
// earlier one. The atomic counter keeps names apart even when queries run in several threads.
QString UniqueConnectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("tarsell-informe-%1").arg(next++);
}

// An empty name also means the declarations, so a report that names no data set reads them.
bool IsHacienda(const QString& name) {
    return name.isEmpty() || name.compare(kHaciendaDataSet, Qt::CaseInsensitive) == 0;
}

bool IsCentre(const QString& name) {
    return name.compare(kCentreDataSet, Qt::CaseInsensitive) == 0;
}

// One of the report's own data sets, run read-only on `database`.
std::unique_ptr<QAbstractItemModel> OpenReportQuery(const QSqlDatabase& database,
                                                    const QString& name, const Report& report,
                                                    const DataRequest& request) {
    // The first set whose name matches wins, letter case ignored.
    for (const ReportDataSet& set : report.dataSets) {
        if (set.name.compare(name, Qt::CaseInsensitive) == 0) {
            return RunReadOnlyQuery(database, set, request);
        }
    }
    throw TarsellError(QStringLiteral("no existe el conjunto de datos «%1»").arg(name));
}

// Cancelling has its own exception type, so callers can tell it from a failure; it is tested first
// because the cause then says nothing useful.
[[noreturn]] void ThrowQueryFailure(const ReportDataSet& set, bool cancelled,
                                    const QString& cause) {
    if (cancelled) {
        throw ReportCancelled();
    }
    throw TarsellError(QStringLiteral("en el conjunto de datos «%1»: %2").arg(set.name, cause));
}

}  // namespace

// The rows are held in one of three ways. Given codes, only those families' records are kept; with
// a window of 0, every record is kept; otherwise nothing is read yet and readThrough() moves a
// window over an open walk as rows are asked for.
HaciendaModel::HaciendaModel(DeclarationStore& store, const QDate& today, Options options)
    : store_(&store), today_(today), options_(std::move(options)), window_(options_.window) {
    walk_ = std::make_unique<RecordWalk>(store, today);
    rows_ = walk_->size();
    if (options_.codes) {
        // A few families: every record of theirs is read at once and kept.
        options_.window = 0;
        const std::unordered_set<std::int64_t> wanted(options_.codes->begin(),
                                                      options_.codes->end());
        std::unordered_set<std::int64_t> found;
        while (const DeclarationRecord* record = walk_->next()) {
            // The code is stored as a double, so it matches only when it is whole: 12.5 becomes 12
            // and no longer equals itself. A null code matches nothing, whatever number it reads
            // as.
            const double code = record->number(FieldId::Codnin);
            const auto whole = static_cast<std::int64_t>(code);
            if (!record->isNull(FieldId::Codnin) && code == static_cast<double>(whole) &&
                wanted.contains(whole)) {
                held_.push_back(*record);
                found.insert(whole);
            }
        }
        walk_.reset();
        // The walk's size counted every record; from here on the model has only the kept ones.
        rows_ = held_.size();
        // Going through the codes as given, not through the set, keeps the caller's order in the
        // missing list.
        for (const std::int64_t code : *options_.codes) {
            if (!found.contains(code)) {
                missingCodes_.push_back(code);
            }
        }
        return;
    }
    if (options_.window == 0) {
        while (const DeclarationRecord* next = walk_->next()) {
            held_.push_back(*next);
        }
        walk_.reset();
        // The count follows what was really read, so each row below rows_ is held.
        rows_ = held_.size();
    }
}

// All rows are held from the start, so readThrough() returns at once for any valid row and no
// store is needed.
HaciendaModel::HaciendaModel(std::vector<DeclarationRecord> records)
    : rows_(records.size()),
      held_(std::make_move_iterator(records.begin()), std::make_move_iterator(records.end())) {}

// Defined here because destroying the walk needs the full RecordWalk type.
HaciendaModel::~HaciendaModel() = default;

// Reads forward until `row` is held, dropping what falls out of the window; a row behind the
// window starts a new walk. The walk ends (and its read transaction) after the last row.
void HaciendaModel::readThrough(std::size_t row) const {
    // The rows held are those from heldFrom_ up to, but not including, heldFrom_ + held_.size().
    if (row < heldFrom_ + held_.size() && row >= heldFrom_) {
        return;
    }
    if (!store_ || options_.window == 0) {
        return;  // everything there is, is held
    }
    const std::size_t head = heldFrom_ + held_.size();
    // Say the window is 100, rows 400 to 499 are held and row 350 is asked for: head is 500, the
    // distance 150, and if that is near enough the window becomes 300. A row behind a window means
    // the window was full, so this always enlarges it. A jump farther back leaves the size alone.
    if (row < heldFrom_ && head - row <= kNearBehind * window_) {
        // A page with more rows than the window: the window grows to hold such a page, so
        // that its rows are not read again from the start for every page that follows.
        window_ = 2 * (head - row);
    }
    // A walk only goes forward, so an earlier row needs a new one. The second case is a row ahead
    // of what is held after the walk has ended, which is looked for again from the start.
    if (row < heldFrom_ || (!walk_ && walked_ > 0)) {
        held_.clear();
        // The old walk is ended before the new one is made; a plain assignment would have both
        // open for a moment.
        walk_.reset();
        walk_ = std::make_unique<RecordWalk>(*store_, today_);
        // walked_ must equal heldFrom_ + held_.size() at all times, so these are reset together
        // with the deque.
        walked_ = 0;
        heldFrom_ = 0;
    }
    while (walk_ && walked_ <= row) {
        const DeclarationRecord* next = walk_->next();
        // The table gave fewer rows than were counted; record() then answers with its empty
        // record.
        if (!next) {
            walk_.reset();
            break;
        }
        held_.push_back(*next);
        ++walked_;
        // The oldest row is dropped after the new one is added, so the row asked for, read last,
        // stays held.
        if (held_.size() > window_) {
            held_.pop_front();
            ++heldFrom_;
        }
    }
    // Ends the walk as soon as the last row is in, without waiting for a further read to find the
    // end.
    if (walk_ && walked_ >= rows_) {
        walk_.reset();
    }
}

// The reference is good only until another row is asked for, since that can drop or clear what is
// held. A row out of range, or one no longer in the table, gives an empty record instead of an
// error. Although const, this moves the window, so two threads must not share one model without a
// lock.
const DeclarationRecord& HaciendaModel::record(int row) const {
    static const DeclarationRecord kGone;
    if (row < 0 || static_cast<std::size_t>(row) >= rows_) {
        return kGone;
    }
    const auto at = static_cast<std::size_t>(row);
    readThrough(at);
    return at >= heldFrom_ && at < heldFrom_ + held_.size() ? held_[at - heldFrom_] : kGone;
}

int HaciendaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int HaciendaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFieldCount;
}

// Column numbers are FieldId values, so their order is the order of that enumeration. Asking for
// rows in ascending order is what keeps a windowed model from starting its walk again.
QVariant HaciendaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return FieldValue(record(index.row()), static_cast<FieldId>(index.column()));
}

QVariant HaciendaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kFieldCount) {
        return {};
    }
    return FieldName(static_cast<FieldId>(section));
}

// The cells come row after row and must be a multiple of the headers in number.
ValueTableModel::ValueTableModel(QStringList headers, std::vector<QVariant> cells)
    : headers_(std::move(headers)), cells_(std::move(cells)) {}

// Without headers there are no rows, which also avoids dividing by zero. With 3 headers, 12 cells
// make 4 rows.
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
    // With 3 columns, row 2 and column 1 give cell 2 * 3 + 1 = 7.
    return cells_[static_cast<std::size_t>(index.row()) *
                      static_cast<std::size_t>(headers_.size()) +
                  static_cast<std::size_t>(index.column())];
}

QVariant ValueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return headers_.value(section);
}

// Keeps a reference to the source, which must outlive this model. No list of rows means all of
// them, while an empty list means none.
RowSubsetModel::RowSubsetModel(const QAbstractItemModel& source,
                               std::optional<std::vector<int>> rows)
    : source_(source), rows_(std::move(rows)) {}

// The values follow the rows of this model, not the source's, and there must be one for each row.
void RowSubsetModel::addColumn(const QString& name, std::vector<QVariant> values) {
    extraNames_ << name;
    extraValues_.push_back(std::move(values));
}

// With rows {4, 9}, row 1 here is row 9 of the source.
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
    // Added columns come after the source's: if the source has 10, column 11 is the second added
    // one. A negative result means a column of the source.
    const int extra = index.column() - source_.columnCount();
    if (extra >= 0) {
        return role == Qt::DisplayRole || role == Qt::EditRole
                   ? extraValues_[static_cast<std::size_t>(extra)]
                                 [static_cast<std::size_t>(index.row())]
                   : QVariant();
    }
    // The source is asked with the role unchanged, so it can answer roles beyond display and edit.
    return source_.index(sourceRow(index.row()), index.column()).data(role);
}

QVariant RowSubsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const int extra = section - source_.columnCount();
    if (orientation == Qt::Horizontal && extra >= 0) {
        return role == Qt::DisplayRole ? QVariant(extraNames_.value(extra)) : QVariant();
    }
    return source_.headerData(section, orientation, role);
}

// Runs the query on a connection of its own and copies the whole result into memory, so the model
// returned no longer depends on the database. Each failure after the connection is made leaves a
// cause and no result, and the exception waits until the connection has been closed and removed.
std::unique_ptr<QAbstractItemModel> RunReadOnlyQuery(const QSqlDatabase& database,
                                                     const ReportDataSet& set,
                                                     const DataRequest& request) {
    bool cancelled = false;
    const QString name = UniqueConnectionName();
    std::unique_ptr<QAbstractItemModel> result;
    QString cause;
    {
        // The connection and its query live only inside this block: Qt requires that no copy is
        // left when removeDatabase() is called below.
        QSqlDatabase db;
        if (!set.database.isEmpty()) {
            // Thrown before a connection is added, so there is none to remove.
            if (!QFileInfo(set.database).isFile()) {
                ThrowQueryFailure(
                    set, false, QStringLiteral("no existe la base de datos %1").arg(set.database));
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(set.database);
        } else if (database.driverName() == QLatin1String("QSQLITE")) {
            // Only the file name is taken from the caller's connection; the options are set below.
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database.databaseName());
        } else {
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
            // The connection's own settings first: once guarded it may only read. Temporary
            // tables and sorts stay in memory, where the memory limit sees them.
            const auto setUp = [&] {
                if (sqlite) {
                    // The first statement that fails ends the chain, so lastError() belongs to it.
                    return query.exec(QStringLiteral("PRAGMA query_only = ON")) &&
                           query.exec(QStringLiteral("PRAGMA trusted_schema = OFF")) &&
                           query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
                }
                // SET LOCAL lasts until the transaction ends, so the transaction must begin first.
                // PostgreSQL takes a timeout of 0 as no limit, hence at least 1.
                const qint64 timeout = std::max<qint64>(1, request.limits.queryTime.count());
                return db.transaction() &&
                       query.exec(QStringLiteral("SET TRANSACTION READ ONLY")) &&
                       query.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(timeout));
            };
            sqlite3* handle = sqlite ? SqliteHandle(db) : nullptr;
            if (!setUp()) {
                cause = QStringLiteral("no se pudo abrir una lectura protegida: %1")
                            .arg(query.lastError().text());
            } else if (sqlite && !handle) {
                // Never unguarded: without SQLite's own interface the query does not run.
                cause = QStringLiteral("no se pudo abrir una lectura protegida");
            } else {
                QueryGuard guard(handle, request);
                // A set without SQL reads its whole table, with the name quoted in the driver's
                // own way so that blanks or reserved words in it do no harm.
                const QString statement =
                    set.sql.trimmed().isEmpty()
                        ? QStringLiteral("SELECT * FROM %1")
                              .arg(db.driver()->escapeIdentifier(set.table, QSqlDriver::TableName))
                        : set.sql;
                // Must be set before exec(). Otherwise Qt may keep its own copy of the rows, which
                // the guard does not count.
                query.setForwardOnly(true);
                // The database's own words; Qt's when the database has none; ours when the
                // guard stopped the query.
                const auto failed = [&] {
                    // A server that ended the query by its own timeout gives just an error;
                    // checking the clock here lets the guard name the time limit instead.
                    guard.queryFailed();
                    cancelled = guard.stop() == QueryGuard::Stop::Cancelled;
                    if (!guard.cause().isEmpty()) {
                        return guard.cause();
                    }
                    const QSqlError failure = query.lastError();
                    // SQLite's text for "no error" is "not an error", which would explain nothing,
                    // so the driver's text is used then.
                    const QString own = failure.databaseText();
                    return QStringLiteral("la consulta falló: %1")
                        .arg(own.isEmpty() || own == QLatin1String("not an error")
                                 ? failure.driverText()
                                 : own);
                };
                if (!query.exec(statement)) {
                    cause = failed();
                } else {
                    // Taken before any row is read, so a query without rows still gives a table
                    // with its headers.
                    const QSqlRecord columns = query.record();
                    QStringList headers;
                    for (int c = 0; c < columns.count(); ++c) {
                        headers << columns.fieldName(c);
                    }
                    std::vector<QVariant> cells;
                    bool complete = true;
                    while (query.next()) {
                        qint64 bytes = 0;
                        for (int c = 0; c < columns.count(); ++c) {
                            cells.push_back(query.value(c));
                            bytes += ValueBytes(cells.back());
                        }
                        // The row is already stored when it is counted, so the limit can be passed
                        // by one row before reading stops.
                        if (!guard.rowRead(bytes)) {
                            complete = false;
                            break;
                        }
                    }
                    // A query that stops with an error is not a shorter result.
                    if (!complete || query.lastError().isValid()) {
                        cause = failed();
                    } else {
                        result = std::make_unique<ValueTableModel>(headers, std::move(cells));
                    }
                }
            }
            // The statement is released before the transaction and the connection are closed.
            // Rolling back is enough, as nothing was written.
            query.finish();
            if (!sqlite) {
                db.rollback();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // An empty table is still a result; only a failure leaves this null.
    if (!result) {
        ThrowQueryFailure(set, cancelled, cause);
    }
    return result;
}

// The store is kept by reference and must outlive this source.
DatabaseDataSource::DatabaseDataSource(DeclarationStore& store, QSqlDatabase database,
                                       const QDate& today, HaciendaModel::Options hacienda)
    : store_(store), database_(std::move(database)), today_(today), hacienda_(hacienda) {}

// The two built-in names are tested first, so a report's own data set with one of them is never
// reached. The request's limits apply only to the report's own queries.
std::unique_ptr<QAbstractItemModel> DatabaseDataSource::open(const QString& name,
                                                             const Report& report,
                                                             const DataRequest& request) {
    if (IsHacienda(name)) {
        try {
            // Sorted or grouped, the rows are read in another order than the table's: a window
            // would read the table again for almost every row.
            HaciendaModel::Options options = hacienda_;
            // Changes a copy, so the next report without sorting or groups gets the configured
            // window again.
            if (!report.sortFields.isEmpty() || !report.groups.isEmpty()) {
                options.window = 0;
            }
            return std::make_unique<HaciendaModel>(store_, today_, options);
        } catch (const TarsellError& failure) {
            throw TarsellError(
                QStringLiteral("no se pudieron leer las declaraciones: %1").arg(failure.message()));
        }
    }
    if (IsCentre(name)) {
        return OpenCentreData(database_);
    }
    return OpenReportQuery(database_, name, report, request);
}

// The database is given as a function, called only when a data set needs it. The model is kept by
// reference and must outlive this source and what it opens.
ModelDataSource::ModelDataSource(const QAbstractItemModel& hacienda, Database database)
    : hacienda_(hacienda), database_(std::move(database)) {}

std::unique_ptr<QAbstractItemModel> ModelDataSource::open(const QString& name, const Report& report,
                                                          const DataRequest& request) {
    if (IsHacienda(name)) {
        // Every row of the model, unchanged: the run reads it as it would read the model.
        return std::make_unique<RowSubsetModel>(hacienda_, std::nullopt);
    }
    if (IsCentre(name)) {
        return OpenCentreData(database_ ? database_() : QSqlDatabase());
    }
    // Without a database, a data set that names its own file still runs; the others fail when the
    // connection is opened.
    return OpenReportQuery(database_ ? database_() : QSqlDatabase(), name, report, request);
}

// An invalid connection is not an error: the table then has the same columns, filled from a
// default CentreData.
std::unique_ptr<QAbstractItemModel> OpenCentreData(const QSqlDatabase& database) {
    CentreData data;
    if (database.isValid()) {
        try {
            data = CentreStore(database, database.databaseName()).load();
        } catch (const TarsellError& failure) {
            throw TarsellError(QStringLiteral("no se pudieron leer los datos del centro: %1")
                                   .arg(failure.message()));
        }
    }
    return std::make_unique<ValueTableModel>(CentreColumns(), CentreRow(data));
}

// A store that is not kept in SQL gives an invalid connection, which callers can test with
// isValid().
QSqlDatabase StoreConnection(DeclarationStore& store) {
    auto* sql = dynamic_cast<SqlDeclarationStore*>(&store);
    return sql ? sql->database() : QSqlDatabase();
}

}  // namespace tarsell::reports
