// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/sqlstore.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "register/postgresdirect.h"
#include "register/registercheck.h"
#include "register/sqlfailure.h"
#include "register/sqlitedirect.h"
#include "register/sqlschema.h"
#include "register/sqltablesetup.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <cmath>
#include <unordered_map>

namespace tarsell {

namespace {

// Keeps declaration records in one SQL table, on SQLite or PostgreSQL, through a Qt connection
// owned by the store. Opening prepares the schema and then tries to attach the engine's direct
// path, which takes over the bulk work it supports; the remaining work goes through Qt statements,
// several of them prepared once and reused. Table operations first call reconnectIfLost(), and
// failOn() notes a lost PostgreSQL connection so that the next operation reopens it. Updates and
// checked deletions compare the row version to detect changes made elsewhere.
constexpr int kFetchBatch = 256;
const QString& kTable = kDeclarationTable;

// The counters of the table in its default order.
QString orderSelect() {
    // PostgreSQL sorts nulls last by default and SQLite first, so NULLS FIRST gives both the same
    // order. The counter breaks ties between equal or missing codes, which keeps the order
    // repeatable.
    return QStringLiteral("SELECT \"Auto\" FROM %1 ORDER BY \"Codnin\" NULLS FIRST, \"Auto\"")
        .arg(kTable);
}

QString uniqueConnectionName() {
    // Qt registers connections by name for the whole process, and adding a name twice replaces the
    // earlier connection. The atomic counter gives each store its own name.
    static QAtomicInt counter;
    return QStringLiteral("tarsell-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A null that still carries its type, so that the driver binds an SQL NULL of the column's kind.
QVariant nullOf(QMetaType type) {
    return QVariant(type);
}

const QString kModifiedElsewhere = QStringLiteral(
    "Otro puesto ha modificado este registro desde que usted lo leyó. Sus cambios siguen en "
    "la ficha: compárelos con los datos actuales y guarde de nuevo para dejar los suyos.");
const QString kDeletedElsewhere = QStringLiteral(
    "Otro puesto ha borrado este registro mientras usted lo editaba. Sus cambios siguen en la "
    "ficha; cancele la edición para ver la lista actual.");
const QString kChangedBeforeDelete = QStringLiteral(
    "Otro puesto ha modificado este registro desde que usted lo leyó, así que no se ha "
    "borrado. Revise los datos actuales y bórrelo de nuevo si sigue queriendo.");

}  // namespace

// The password is left out of the address. The query part appears only when an SSL mode is set.
QString PostgresSettings::url() const {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (!sslMode.isEmpty()) {
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    }
    return url.toString();
}

// Becomes the store's location, which is quoted in error messages, so it carries no password. A
// user ana on host srv gives ana@srv:5432/datos for port 5432 and database datos.
QString PostgresSettings::description() const {
    return QStringLiteral("%1@%2:%3/%4").arg(user, host, QString::number(port), database);
}

SqlDeclarationStore::SqlDeclarationStore(Dialect dialect, const QString& connectionName,
                                         const QString& location)
    : dialect_(dialect), connectionName_(connectionName), location_(location) {}

SqlDeclarationStore::~SqlDeclarationStore() {
    // Statements first: a connection may only be closed once nothing uses it.
    changePoll_.reset();
    direct_.reset();
    postgresDirect_.reset();
    fetchQuery_.reset();
    insertQuery_.reset();
    updateQuery_.reset();
    removeQuery_.reset();
    removeCheckedQuery_.reset();
    db_.close();
    // removeDatabase() expects no remaining handle on the connection, so the member has to let go
    // of it first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<SqlDeclarationStore> SqlDeclarationStore::openSqlite(const QString& dataFolder,
                                                                     Access access) {
    const QString path = QDir(dataFolder).filePath(sqliteFileName());
    // SQLite would create an empty database when opening a missing file, so read-only access
    // insists on an existing one. The other branch creates the folder, and mkpath() also succeeds
    // when it is already there.
    if (access == Access::ReadOnly) {
        if (!QFileInfo(path).isFile()) {
            throw TarsellError(QStringLiteral("No hay ninguna base de datos en %1: compruebe la "
                                              "carpeta de la aplicación.")
                                   .arg(QDir::toNativeSeparators(dataFolder)));
        }
    } else if (!QDir().mkpath(dataFolder)) {
        throw TarsellError(QStringLiteral("No se pudo crear la carpeta de datos %1.")
                               .arg(QDir::toNativeSeparators(dataFolder)));
    }
    const QString name = uniqueConnectionName();
    // The store exists before its connection is registered, so if open() throws, the destructor
    // closes and removes that connection.
    std::unique_ptr<SqlDeclarationStore> store(
        new SqlDeclarationStore(Dialect::Sqlite, name, QDir::toNativeSeparators(path)));
    // Must be set before open(), which hands the access mode to the table setup.
    store->access_ = access;
    store->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    store->db_.setDatabaseName(path);
    // Read-only access is a rule of this store, not of the connection: SQLite must still be
    // able to roll back what a crashed writer left in its journal.
    store->db_.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteDirect::kBusyTimeoutMs));
    store->open();
    return store;
}

std::unique_ptr<SqlDeclarationStore> SqlDeclarationStore::openPostgres(
    const PostgresSettings& settings) {
    const QString name = uniqueConnectionName();
    std::unique_ptr<SqlDeclarationStore> store(
        new SqlDeclarationStore(Dialect::Postgres, name, settings.description()));
    store->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    store->db_.setHostName(settings.host);
    store->db_.setPort(settings.port);
    store->db_.setDatabaseName(settings.database);
    store->db_.setUserName(settings.user);
    QStringList options{QStringLiteral("application_name=tarsell"),
                        QStringLiteral("connect_timeout=10")};
    // Without this option the client library applies its own default SSL mode.
    if (!settings.sslMode.isEmpty()) {
        options << QStringLiteral("sslmode=") + settings.sslMode;
    }
    store->db_.setConnectOptions(options.join(QLatin1Char(';')));
    if (!settings.password.isEmpty()) {
        store->db_.setPassword(settings.password);
    }
    store->open();
    return store;
}

// At most one of the two direct paths is set, the one of the store's dialect. With neither, the Qt
// statements do the work and openCursor() and startBulkImport() return null. Calling it again
// replaces the earlier attachment.
void SqlDeclarationStore::setDirectAccess(bool enabled) {
    direct_ = enabled && dialect_ == Dialect::Sqlite ? SqliteDirect::attach(db_) : nullptr;
    postgresDirect_ =
        enabled && dialect_ == Dialect::Postgres ? PostgresDirect::attach(db_) : nullptr;
}

std::unique_ptr<RecordCursor> SqlDeclarationStore::openCursor() {
    reconnectIfLost();
    // Null means that no cursor is available, which is always so on SQLite; the caller has to read
    // another way.
    return postgresDirect_ ? postgresDirect_->openCursor() : nullptr;
}

std::unique_ptr<BulkImport> SqlDeclarationStore::startBulkImport(const std::vector<FieldId>& fields,
                                                                 const std::vector<FieldId>& keys) {
    reconnectIfLost();
    if (postgresDirect_) {
        return postgresDirect_->startBulkImport(fields, keys);
    }
    // The SQLite path can only append, so key fields, which ask for merging with existing records,
    // give null here.
    return direct_ && keys.empty() ? direct_->startAppending() : nullptr;
}

void SqlDeclarationStore::open() {
    // An invalid handle means that Qt found no driver plugin of the requested type; it is checked
    // first to give a clearer message than a failed open.
    if (!db_.isValid()) {
        throw TarsellError(QStringLiteral("No está instalado el controlador de base de datos "
                                          "necesario para %1.")
                               .arg(location_));
    }
    if (!db_.open()) {
        FailSql(QStringLiteral("abrir la base de datos %1").arg(location_), db_.lastError());
    }
    // The order matters: the table setup needs the open connection, and direct access is attached
    // only once the table is ready for it.
    DeclarationTableSetup(db_, dialect_, access_, location_).ensureSchema();
    setDirectAccess(true);
}

// SQLite has no notifications between processes, so there the store polls; PostgreSQL announces
// changes on a channel. Destroying `context` ends the callbacks in both cases.
void SqlDeclarationStore::watchChanges(QObject* context, std::function<void()> onChange) {
    if (dialect_ == Dialect::Sqlite) {
        watchSqliteChanges(context, std::move(onChange));
        return;
    }
    QSqlDriver* driver = db_.driver();
    // The driver may already listen to the channel from an earlier call; then only a further
    // callback is connected.
    if (!driver->subscribedToNotifications().contains(changeChannel()) &&
        !driver->subscribeToNotification(changeChannel())) {
        FailSql(QStringLiteral("recibir los avisos de cambios de %1").arg(location_),
                driver->lastError());
    }
    // Tells reconnectIfLost() to subscribe again, as the server forgets the subscription with the
    // session.
    watching_ = true;
    QObject::connect(
        driver, &QSqlDriver::notification, context,
        [onChange = std::move(onChange)](const QString& channel,
                                         QSqlDriver::NotificationSource source, const QVariant&) {
            // Notifications sent by this same connection arrive as SelfSource and are skipped, so
            // the store's own writes do not trigger the callback.
            if (channel == changeChannel() && source == QSqlDriver::OtherSource) {
                onChange();
            }
        });
}

// SQLite changes this number when another connection commits, not for commits of this one. Values
// can only be compared when read through the same connection, which is why the store's own is
// used.
std::optional<qint64> SqlDeclarationStore::sqliteDataVersion() {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next()) {
        return std::nullopt;  // busy or gone: the next tick asks again
    }
    return query.value(0).toLongLong();
}

void SqlDeclarationStore::watchSqliteChanges(QObject* context, std::function<void()> onChange) {
    // The timer belongs to the store, so it stops with it; the connection stops with context.
    changePoll_ = std::make_unique<QTimer>();
    // Another program's change is noticed about one second later at most, as long as the event
    // loop is running. A second call to this method replaces the timer and so ends the earlier
    // watch.
    changePoll_->setInterval(1000);
    // The last value seen lives on the heap because the lambda is not mutable and has to remember
    // it between ticks. It starts empty if the first reading fails.
    auto seen = std::make_shared<std::optional<qint64>>(sqliteDataVersion());
    QObject::connect(changePoll_.get(), &QTimer::timeout, context,
                     [this, seen, onChange = std::move(onChange)] {
                         const std::optional<qint64> now = sqliteDataVersion();
                         // A failed reading keeps the old value, so a change made meanwhile is
                         // still found later. With 4 stored, reading 4 does nothing, while reading
                         // 5 stores it and calls onChange().
                         if (!now || now == *seen) {
                             return;
                         }
                         // When the first reading failed, there is nothing to compare with: the
                         // first value obtained only becomes the baseline.
                         const bool first = !seen->has_value();
                         *seen = now;
                         if (!first) {
                             onChange();
                         }
                     });
    changePoll_->start();
}

// Prepares the statement on first use and keeps it in `slot`; makeStatement() is not called again
// while the slot is filled. Values bound by an earlier call remain, so callers bind every
// placeholder each time.
template <typename MakeStatement>
QSqlQuery& SqlDeclarationStore::prepared(std::optional<QSqlQuery>& slot,
                                         MakeStatement makeStatement) {
    if (!slot) {
        slot.emplace(db_);
        slot->setForwardOnly(true);
        if (!slot->prepare(makeStatement())) {
            // The error is copied before the query that holds it is destroyed. Emptying the slot
            // makes the next call prepare again instead of using a broken statement.
            const QSqlError error = slot->lastError();
            slot.reset();
            failOn(QStringLiteral("preparar la consulta de %1").arg(kTable), error);
        }
    }
    return *slot;
}

void SqlDeclarationStore::exec(QSqlQuery& query, const QString& action) {
    if (!query.exec()) {
        failOn(action, query.lastError());
    }
}

OrderLoad SqlDeclarationStore::startLoadingOrder(std::size_t headSize, std::size_t headRecords) {
    reconnectIfLost();
    if (direct_) {
        // Must count the same rows that orderSelect() returns: a filter added to one has to be
        // added to the other.
        const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(kTable);
        if (std::optional<OrderLoad> load =
                direct_->countersAhead(orderSelect(), count, headSize, headRecords)) {
            return std::move(*load);
        }
    }
    // Reached without SQLite's direct access, or when the side reader declines, for example
    // because a transaction is open.
    return DeclarationStore::startLoadingOrder(headSize, headRecords);
}

std::vector<std::int64_t> SqlDeclarationStore::loadOrder() {
    reconnectIfLost();
    const QString select = orderSelect();
    if (direct_) {
        return direct_->counters(select);
    }
    QSqlQuery query(db_);
    // Forward-only keeps Qt from caching every row already read, which matters for a whole table.
    query.setForwardOnly(true);
    if (!query.exec(select)) {
        failOn(QStringLiteral("leer la tabla %1").arg(kTable), query.lastError());
    }
    std::vector<std::int64_t> ids;
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
    }
    return ids;
}

// In the Qt path, out[i] answers ids[i], and a counter that is not in the table leaves a default
// record in its place.
void SqlDeclarationStore::fetch(std::span<const std::int64_t> ids,
                                std::vector<DeclarationRecord>& out) {
    reconnectIfLost();
    if (direct_) {
        direct_->fetch(ids, out);
        return;
    }
    // The statement always has kFetchBatch placeholders, so a single prepared query serves batches
    // of any size.
    QSqlQuery& query = prepared(fetchQuery_, [] { return SelectByCountersStatement(kFetchBatch); });
    out.assign(ids.size(), DeclarationRecord{});
    const std::vector<FieldId>& columns = DataColumns();

    // With 300 ids, the first round reads places 0 to 255 and the second the other 44, filling 212
    // placeholders with 0.
    for (std::size_t start = 0; start < ids.size(); start += kFetchBatch) {
        const std::size_t count = std::min<std::size_t>(kFetchBatch, ids.size() - start);
        std::unordered_map<std::int64_t, std::size_t> positions;
        positions.reserve(count);
        for (std::size_t i = 0; i < kFetchBatch; ++i) {
            // Counters start at 1, so 0 fills the unused places of the last batch.
            const std::int64_t id = i < count ? ids[start + i] : 0;
            query.bindValue(static_cast<int>(i), QVariant::fromValue<qlonglong>(id));
            if (i < count) {
                // The place is counted from the start of `ids`, not of the batch, because it
                // indexes `out` directly.
                positions.emplace(id, start + i);
            }
        }
        exec(query, QStringLiteral("leer la tabla %1").arg(kTable));
        while (query.next()) {
            // IN promises no order of rows, so each row is put in its place by its counter.
            const auto found = positions.find(query.value(0).toLongLong());
            if (found == positions.end()) {
                continue;
            }
            DeclarationRecord& record = out[found->second];
            record.autoId = found->first;
            // The version follows the counter and all the data columns, hence the + 1, as laid out
            // by SelectByCountersStatement().
            record.version = query.value(static_cast<int>(columns.size() + 1)).toLongLong();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const QVariant value = query.value(static_cast<int>(c + 1));
                // The record was freshly created, so a skipped field simply stays unset.
                if (value.isNull()) {
                    continue;
                }
                const FieldId id = columns[c];
                switch (Field(id).type) {
                    case FieldType::Number: {
                        bool ok = false;
                        const double number = value.toDouble(&ok);
                        // A stored value that is not a number leaves the field unset instead of
                        // turning into 0.
                        if (ok) {
                            record.setNumber(id, number);
                        }
                        break;
                    }
                    case FieldType::Date: {
                        const QDate date = value.toDate();
                        // A stored value that cannot be read as a date is marked as such, which
                        // keeps it distinct from a missing date.
                        record.setDate(id, date.isValid()
                                               ? DateValue::fromDate(date)
                                               : DateValue{DateValue::Kind::Unreadable, 0});
                        break;
                    }
                    case FieldType::Text:
                        record.setText(id, value.toString());
                        break;
                    case FieldType::Counter:
                        break;
                }
            }
        }
        // Releases the result, and with it SQLite's read lock, while the statement stays prepared
        // for the next batch.
        query.finish();
    }
}

// Binds the data columns from position 0 in the order of DataColumns(), the same order in which
// the INSERT and UPDATE statements list them. Placeholders of a statement's own must therefore
// come after these.
void SqlDeclarationStore::bindStoredFields(QSqlQuery& query, const DeclarationRecord& record) {
    int position = 0;
    for (FieldId id : DataColumns()) {
        QVariant value;
        switch (Field(id).type) {
            case FieldType::Number:
                value = record.isNull(id) ? nullOf(QMetaType::fromType<double>())
                                          : QVariant(record.number(id));
                break;
            case FieldType::Date: {
                const DateValue date = record.dateValue(id);
                // Any date that is not valid is written as null, whatever the reason.
                value =
                    date.isValid() ? QVariant(date.date()) : nullOf(QMetaType::fromType<QDate>());
                break;
            }
            case FieldType::Text:
                value = record.isNull(id) ? nullOf(QMetaType::fromType<QString>())
                                          : QVariant(record.text(id));
                break;
            case FieldType::Counter:
                // This continues the outer loop, so a counter would use up no placeholder.
                continue;
        }
        query.bindValue(position++, value);
    }
}

std::int64_t SqlDeclarationStore::insert(const DeclarationRecord& record) {
    reconnectIfLost();
    // Checked before the paths part, so both refuse the same records, and before anything is sent
    // to the database.
    CheckRecordFitsRegister(record);
    if (direct_) {
        return direct_->insert(record);
    }
    QSqlQuery& query = prepared(insertQuery_, [] { return InsertStatement(true); });
    bindStoredFields(query, record);
    exec(query, QStringLiteral("añadir el registro"));
    // The statement returns the new counter as a row, so having no row counts as a failure.
    if (!query.next()) {
        failOn(QStringLiteral("añadir el registro"), query.lastError());
    }
    const std::int64_t id = query.value(0).toLongLong();
    query.finish();
    return id;
}

// The row changes only if it still has the version the record was read with. If two users read
// version 3, the first to save makes it 4 and the second matches no row. The caller's record is
// not modified, so it keeps the old version after a successful save.
void SqlDeclarationStore::update(const DeclarationRecord& record) {
    reconnectIfLost();
    CheckRecordFitsRegister(record);
    QSqlQuery& query = prepared(updateQuery_, [] {
        QStringList assignments;
        for (FieldId id : DataColumns()) {
            assignments << QuotedName(id) + QStringLiteral("=?");
        }
        // Raising the version in the same statement as the values leaves no moment at which
        // another writer could see one without the other.
        assignments << kVersionColumn + QStringLiteral("=") + kVersionColumn + QStringLiteral("+1");
        return QStringLiteral("UPDATE %1 SET %2 WHERE \"Auto\"=? AND %3=?")
            .arg(kTable, assignments.join(QLatin1Char(',')), kVersionColumn);
    });
    bindStoredFields(query, record);
    // The data columns fill positions 0 to n - 1, so the counter goes to n and the expected
    // version to n + 1.
    const int position = static_cast<int>(DataColumns().size());
    query.bindValue(position, QVariant::fromValue<qlonglong>(record.autoId));
    query.bindValue(position + 1, QVariant::fromValue<qlonglong>(record.version));
    exec(query, QStringLiteral("guardar el registro"));
    if (query.numRowsAffected() == 0) {
        failStale(record.autoId, false);
    }
}

// Finds out why a checked write matched no row, and always ends by throwing. No row means a
// deletion, reported without a version; otherwise the error carries the current version. A failure
// of this query itself is thrown as an ordinary database error.
void SqlDeclarationStore::failStale(std::int64_t id, bool deleting) {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"Auto\"=?").arg(kVersionColumn, kTable));
    query.bindValue(0, QVariant::fromValue<qlonglong>(id));
    exec(query, QStringLiteral("leer la tabla %1").arg(kTable));
    if (!query.next()) {
        throw StaleRecordError(kDeletedElsewhere, std::nullopt);
    }
    throw StaleRecordError(deleting ? kChangedBeforeDelete : kModifiedElsewhere,
                           query.value(0).toLongLong());
}

void SqlDeclarationStore::removeIfUnchanged(std::int64_t id, std::int64_t version) {
    reconnectIfLost();
    QSqlQuery& query = prepared(removeCheckedQuery_, [] {
        return QStringLiteral("DELETE FROM %1 WHERE \"Auto\"=? AND %2=?")
            .arg(kTable, kVersionColumn);
    });
    query.bindValue(0, QVariant::fromValue<qlonglong>(id));
    query.bindValue(1, QVariant::fromValue<qlonglong>(version));
    exec(query, QStringLiteral("eliminar el registro"));
    if (query.numRowsAffected() == 0) {
        try {
            failStale(id, true);
        } catch (const StaleRecordError& error) {
            // A current version means that the row still exists with other contents, so the
            // deletion has to be refused.
            if (error.currentVersion()) {
                throw;
            }
            // Already deleted by someone else: what the user asked for is done.
        }
    }
}

std::int64_t SqlDeclarationStore::nextFreeCode() {
    reconnectIfLost();
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT MAX(\"Codnin\") FROM %1").arg(kTable)) ||
        !query.next()) {
        failOn(QStringLiteral("leer la tabla %1").arg(kTable), query.lastError());
    }
    const QVariant highest = query.value(0);
    // MAX ignores nulls and gives null for an empty table or one without codes, where numbering
    // starts at 1. A highest code of 41.7 is rounded down to 41 and gives 42.
    return highest.isNull() ? 1 : static_cast<std::int64_t>(std::floor(highest.toDouble())) + 1;
}

std::int64_t SqlDeclarationStore::highestCounter() {
    reconnectIfLost();
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT MAX(\"Auto\") FROM %1").arg(kTable)) || !query.next()) {
        failOn(QStringLiteral("leer la tabla %1").arg(kTable), query.lastError());
    }
    // An empty table gives null, which converts to 0, a value below every counter.
    return query.value(0).toLongLong();
}

// Numbers the records that have no code and a counter above the given one, and returns how many
// there were. If the next free code is 42 and `counter` is 100, uncoded records 101, 103 and 104
// get 42, 43 and 44. Their versions rise too, so a save based on an earlier reading is refused.
std::size_t SqlDeclarationStore::codeRecordsAbove(std::int64_t counter) {
    const std::int64_t first = nextFreeCode();
    QSqlQuery query(db_);
    // One statement numbers them all: the codes follow the counters, which follow the order
    // the records were added in.
    if (!query.prepare(QStringLiteral("UPDATE %1 SET \"Codnin\" = ? + n.place - 1, %2 = %2 + 1 "
                                      "FROM (SELECT \"Auto\" AS counter, row_number() OVER "
                                      "(ORDER BY \"Auto\") AS place FROM %1 WHERE \"Codnin\" IS "
                                      "NULL AND \"Auto\" > ?) AS n WHERE %1.\"Auto\" = n.counter")
                           .arg(kTable, kVersionColumn))) {
        failOn(QStringLiteral("numerar los registros nuevos"), query.lastError());
    }
    query.addBindValue(QVariant::fromValue<qlonglong>(first));
    query.addBindValue(QVariant::fromValue<qlonglong>(counter));
    exec(query, QStringLiteral("numerar los registros nuevos"));
    // Qt reports -1 when the number of rows is unknown; without the limit it would become a huge
    // unsigned value.
    return static_cast<std::size_t>(std::max(query.numRowsAffected(), 0));
}

// Deletes whatever the version is, and a counter that no longer exists is not an error;
// removeIfUnchanged() is the checked form.
void SqlDeclarationStore::remove(std::int64_t id) {
    reconnectIfLost();
    QSqlQuery& query = prepared(
        removeQuery_, [] { return QStringLiteral("DELETE FROM %1 WHERE \"Auto\"=?").arg(kTable); });
    query.bindValue(0, QVariant::fromValue<qlonglong>(id));
    exec(query, QStringLiteral("eliminar el registro"));
}

// Starts no transaction of its own: whether the deletion can still be undone depends on the caller
// having opened one.
void SqlDeclarationStore::removeAll() {
    reconnectIfLost();
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("DELETE FROM %1").arg(kTable))) {
        failOn(QStringLiteral("vaciar la tabla %1").arg(kTable), query.lastError());
    }
    FaultPoint("vaciar-middle");  // rows deleted, transaction not yet committed
}

void SqlDeclarationStore::flush() {
    // Every statement commits durably (SQLite's full synchronous mode, PostgreSQL's write-ahead
    // log), so there is nothing buffered on our side to write.
}

void SqlDeclarationStore::beginTransaction() {
    reconnectIfLost();
    if (!db_.transaction()) {
        failOn(QStringLiteral("empezar la transacción"), db_.lastError());
    }
    // Set only after the transaction has really started. While it is set, reconnectIfLost()
    // refuses to go on over a new connection.
    inTransaction_ = true;
}

// On SQLite the plain transaction is enough, since its reads share one snapshot. PostgreSQL
// accepts a change of isolation level only before the transaction's first query, so nothing may be
// read in between.
void SqlDeclarationStore::beginReadTransaction() {
    beginTransaction();
    if (dialect_ == Dialect::Postgres) {
        // PostgreSQL's default isolation gives each statement its own snapshot.
        QSqlQuery query(db_);
        if (!query.exec(
                QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"))) {
            const QSqlError error = query.lastError();
            db_.rollback();
            FailSql(QStringLiteral("empezar la lectura"), error);
        }
    }
}

void SqlDeclarationStore::commit() {
    // Cleared even if the commit fails, so that after a lost connection the next operation is free
    // to reconnect. There is no reconnection here, because a new session would have nothing to
    // commit.
    inTransaction_ = false;
    if (!db_.commit()) {
        failOn(QStringLiteral("confirmar los cambios"), db_.lastError());
    }
}

void SqlDeclarationStore::rollback() {
    // Cleared first for the same reason as in commit(): an undo that fails on a dead connection
    // must not block later reconnection.
    inTransaction_ = false;
    if (!db_.rollback()) {
        failOn(QStringLiteral("deshacer los cambios"), db_.lastError());
    }
}

// Only marks the connection as lost; the failed statement is reported and not repeated. The next
// operation reopens the connection through reconnectIfLost().
void SqlDeclarationStore::failOn(const QString& action, const QSqlError& error) {
    if (dialect_ == Dialect::Postgres && IsLostConnection(error.text())) {
        connectionLost_ = true;
    }
    FailSql(action, error);
}

void SqlDeclarationStore::reconnectIfLost() {
    if (postgresDirect_ && postgresDirect_->connectionBroken()) {
        connectionLost_ = true;  // found out by the cursor or COPY, which bypass failOn
    }
    if (!connectionLost_) {
        return;
    }
    if (inTransaction_) {
        // The server has already undone the transaction; going on outside it would leave
        // half of the work committed.
        throw TarsellError(
            QStringLiteral("No se pudo seguir: se ha perdido la conexión con el "
                           "servidor y la operación en curso se ha deshecho."));
    }
    // These statements belong to the old session and must go before it closes; prepared() builds
    // each again when it is next needed.
    fetchQuery_.reset();
    insertQuery_.reset();
    updateQuery_.reset();
    removeQuery_.reset();
    removeCheckedQuery_.reset();
    // Read before the reset, so that a store whose direct access was switched off does not get it
    // back by reconnecting.
    const bool direct = postgresDirect_ != nullptr;
    postgresDirect_.reset();
    db_.close();
    if (!db_.open()) {
        FailSql(QStringLiteral("volver a conectar con %1").arg(location_), db_.lastError());
    }
    // Still set if open() failed, so the next operation tries to connect again.
    connectionLost_ = false;
    setDirectAccess(direct);
    if (watching_) {
        // The driver object outlives closing and reopening, so the callbacks connected in
        // watchChanges() remain; only the server has to be told again.
        db_.driver()->subscribeToNotification(changeChannel());
    }
}

}  // namespace tarsell
