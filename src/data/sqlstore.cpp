/*
 * Keeps the declaration records in an SQLite file or a PostgreSQL database through Qt SQL. The two
 * open functions set up a connection under its own name and end in open(), which connects, creates
 * or checks the table and then tries to attach the direct SQLite path. From then on fetch and
 * insert use that path when it is there; otherwise they use statements prepared at first use and
 * kept until the store is destroyed. Database errors are thrown as TarsellError. Transactions are
 * left to the caller, who begins and ends them around the other calls.
 */
#include "data/sqlstore.h"

#include "data/error.h"
#include "data/faultpoint.h"
#include "data/registercheck.h"
#include "data/sqlitedirect.h"
#include "data/sqlschema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <unordered_map>

namespace tarsell {

namespace {

// The number of placeholders in the prepared query that reads records. The statement is prepared
// once for this size, so fetch must bind this many values every time.
constexpr int kFetchBatch = 256;
const QString& kTable = kDeclarationTable;

// Qt keeps connections in a list for the whole process, and adding one under a name in use
// replaces the earlier one. The counter gives every store its own name; only uniqueness matters,
// so relaxed ordering is enough.
QString uniqueConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("tarsell-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The action completes the sentence: "añadir el registro" with SQLite code 13 gives "No se pudo
// añadir el registro: no queda espacio libre en el disco."
[[noreturn]] void fail(const QString& action, const QSqlError& error) {
    throw TarsellError(QStringLiteral("No se pudo %1: %2.")
                           .arg(action, DescribeSqlError(error.nativeErrorCode(), error.text())));
}

// A null that still has a type, so the driver knows what kind of NULL it is binding.
QVariant nullOf(QMetaType type) {
    return QVariant(type);
}

}  // namespace

SqlDeclarationStore::SqlDeclarationStore(Dialect dialect, const QString& connectionName,
                                         const QString& location)
    : dialect_(dialect), connectionName_(connectionName), location_(location) {}

SqlDeclarationStore::~SqlDeclarationStore() {
    // Statements first: a connection may only be closed once nothing uses it.
    direct_.reset();
    fetchQuery_.reset();
    insertQuery_.reset();
    updateQuery_.reset();
    removeQuery_.reset();
    db_.close();
    // Qt's connection objects share one connection. This one has to let go of it before
    // removeDatabase, which otherwise warns that the connection is still in use.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<SqlDeclarationStore> SqlDeclarationStore::openSqlite(const QString& dataFolder,
                                                                     Access access) {
    const QString path = QDir(dataFolder).filePath(sqliteFileName());
    if (access == Access::ReadOnly) {
        // Checked before connecting, because SQLite creates a missing file when it opens one, and
        // a read-only opening must not leave an empty database behind.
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
    // Owned from the start: if open() throws, the destructor closes the connection and takes its
    // name off Qt's list.
    std::unique_ptr<SqlDeclarationStore> store(
        new SqlDeclarationStore(Dialect::Sqlite, name, QDir::toNativeSeparators(path)));
    // Must be set before open(), where ensureSchema decides by it whether a missing table may be
    // created.
    store->access_ = access;
    store->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    store->db_.setDatabaseName(path);
    // Read-only access is a rule of this store, not of the connection: SQLite must still be
    // able to roll back what a crashed writer left in its journal.
    store->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    store->open();
    return store;
}

// No password is set here, so the PostgreSQL client library looks for one by its own means, such
// as its password file.
std::unique_ptr<SqlDeclarationStore> SqlDeclarationStore::openPostgres(
    const PostgresSettings& settings) {
    const QString name = uniqueConnectionName();
    // Names the database in error messages, in the form user@host:port/database.
    const QString where =
        QStringLiteral("%1@%2:%3/%4")
            .arg(settings.user, settings.host, QString::number(settings.port), settings.database);
    std::unique_ptr<SqlDeclarationStore> store(
        new SqlDeclarationStore(Dialect::Postgres, name, where));
    store->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    store->db_.setHostName(settings.host);
    store->db_.setPort(settings.port);
    store->db_.setDatabaseName(settings.database);
    store->db_.setUserName(settings.user);
    store->open();
    return store;
}

// With no direct path, either because it is switched off, the database is PostgreSQL or attach
// returned nothing, direct_ is null and fetch and insert go through Qt SQL.
void SqlDeclarationStore::setDirectAccess(bool enabled) {
    direct_ = enabled && dialect_ == Dialect::Sqlite ? SqliteDirect::attach(db_) : nullptr;
}

void SqlDeclarationStore::open() {
    // An invalid connection means that Qt could not load the driver, which calls for a different
    // message from a database that does not open.
    if (!db_.isValid()) {
        throw TarsellError(QStringLiteral("No está instalado el controlador de base de datos "
                                          "necesario para %1.")
                               .arg(location_));
    }
    if (!db_.open()) {
        fail(QStringLiteral("abrir la base de datos %1").arg(location_), db_.lastError());
    }
    ensureSchema();
    setDirectAccess(true);
}

// Follows the field table, so a new stored field gets its column here without further changes.
// Nombre, a text of size 45, becomes "Nombre" VARCHAR(45).
QString SqlDeclarationStore::createTableStatement() const {
    QStringList columns;
    for (const FieldDef& f : Fields()) {
        if (f.calculated) {
            continue;
        }
        QString type;
        switch (f.type) {
            case FieldType::Number:
                type = QStringLiteral("DOUBLE PRECISION");
                break;
            case FieldType::Date:
                type = QStringLiteral("DATE");
                break;
            case FieldType::Text:
                type = QStringLiteral("VARCHAR(%1)").arg(f.size);
                break;
            case FieldType::Counter:
                // Both forms let the database number new records. SQLite accepts AUTOINCREMENT
                // only on an INTEGER PRIMARY KEY, and with it does not give the counter of a
                // deleted record to a new one.
                type = dialect_ == Dialect::Sqlite
                           ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                           : QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
                break;
        }
        columns << QuotedName(f.id) + QLatin1Char(' ') + type;
    }
    // Records with no code do not clash, since UNIQUE lets NULL repeat in both databases.
    columns << QStringLiteral("CONSTRAINT aeat2018_codnin UNIQUE (\"Codnin\")");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(kTable, columns.join(QLatin1Char(',')));
}

void SqlDeclarationStore::ensureSchema() {
    // Each question is a statement whose failure is reported: a locked database must never
    // look like one without the table.
    if (!tableExists()) {
        if (access_ == Access::ReadOnly) {
            throw TarsellError(QStringLiteral("La base de datos %1 no tiene la tabla de "
                                              "declaraciones %2.")
                                   .arg(location_, kTable));
        }
        QSqlQuery create(db_);
        if (!create.exec(createTableStatement())) {
            fail(QStringLiteral("crear la tabla %1 en %2").arg(kTable, location_),
                 create.lastError());
        }
    }
    // Read after a possible creation, so new and old tables pass the same check. It looks for
    // missing columns only: extra ones are accepted and types are not compared.
    const QSqlRecord existing = tableColumns();
    for (const FieldDef& f : Fields()) {
        if (!f.calculated && existing.indexOf(FieldName(f.id)) < 0) {
            throw TarsellError(
                QStringLiteral("La tabla %1 de %2 está dañada: le falta el campo «%3».")
                    .arg(kTable, location_, FieldName(f.id)));
        }
    }
    ensureUniqueCodnin();
}

bool SqlDeclarationStore::tableExists() {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    const bool ok =
        dialect_ == Dialect::Sqlite
            ? query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND "
                                           "lower(name)=lower(?)"))
            : query.prepare(QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"));
    if (ok) {
        query.bindValue(0, kTable);
    }
    // When prepare has failed, exec is skipped and lastError still holds the reason from prepare.
    if (!ok || !query.exec()) {
        fail(QStringLiteral("leer la estructura de la base de datos %1").arg(location_),
             query.lastError());
    }
    return query.next();
}

QSqlRecord SqlDeclarationStore::tableColumns() {
    QSqlQuery query(db_);
    // The condition is never true: the result has no rows but still describes the columns.
    if (!query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(kTable))) {
        fail(QStringLiteral("leer la tabla %1 de %2").arg(kTable, location_), query.lastError());
    }
    return query.record();
}

// Looks for an index that by itself forbids repeated codes: unique, on Codnin alone and covering
// every row. Its name does not matter, so the constraint of the original table and the index added
// by a repair both count.
bool SqlDeclarationStore::hasUniqueCodnin() {
    const QString action = QStringLiteral("leer los índices de la tabla %1").arg(kTable);
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (dialect_ == Dialect::Postgres) {
        // indnatts = 1 rules out indexes over several columns, and a NULL indpred rules out those
        // limited to some rows.
        if (!query.exec(
                QStringLiteral(
                    "SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND "
                    "a.attnum = i.indkey[0] WHERE i.indrelid = to_regclass('%1') AND i.indisunique "
                    "AND i.indnatts = 1 AND i.indpred IS NULL AND a.attname = 'Codnin'")
                    .arg(kTable))) {
            fail(action, query.lastError());
        }
        return query.next();
    }
    if (!query.exec(QStringLiteral("PRAGMA index_list(%1)").arg(kTable))) {
        fail(action, query.lastError());
    }
    QStringList uniqueIndexes;
    while (query.next()) {
        const QSqlRecord row = query.record();
        // A partial index checks only the rows that meet its condition, so duplicates could exist
        // outside it.
        if (row.value(QStringLiteral("unique")).toInt() == 1 &&
            row.value(QStringLiteral("partial")).toInt() == 0) {
            uniqueIndexes << row.value(QStringLiteral("name")).toString();
        }
    }
    for (const QString& index : uniqueIndexes) {
        QSqlQuery columns(db_);
        columns.setForwardOnly(true);
        // A quote inside an index name is doubled, as SQL requires within a quoted name; the name
        // may come from another tool.
        if (!columns.exec(QStringLiteral("PRAGMA index_info(\"%1\")")
                              .arg(QString(index).replace(u'"', QStringLiteral("\"\""))))) {
            fail(action, columns.lastError());
        }
        QStringList names;
        while (columns.next()) {
            names << columns.value(2).toString();
        }
        // An index over Codnin and another column would only make the pair unique. Column 2 of
        // index_info is the column's name.
        if (names.size() == 1 && names.first().compare(u"Codnin", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// A table without the rule that codes are unique (damaged or made by another tool) gets it
// back when its records allow; otherwise duplicates would keep coming in unseen.
void SqlDeclarationStore::ensureUniqueCodnin() {
    if (hasUniqueCodnin()) {
        return;
    }
    // Finds the lowest repeated code, to name it in the message. Rows without a code are left out
    // because the unique rule accepts any number of them.
    QSqlQuery duplicate(db_);
    duplicate.setForwardOnly(true);
    if (!duplicate.exec(QStringLiteral("SELECT \"Codnin\" FROM %1 WHERE \"Codnin\" IS NOT NULL "
                                       "GROUP BY \"Codnin\" HAVING COUNT(*) > 1 ORDER BY "
                                       "\"Codnin\" LIMIT 1")
                            .arg(kTable))) {
        fail(QStringLiteral("leer la tabla %1 de %2").arg(kTable, location_),
             duplicate.lastError());
    }
    // Checked before the repair, which would fail on duplicates without saying which code is
    // repeated. The code is a double, and 15 significant digits show 1234567 as it is, where the
    // default format would give 1.23457e+06.
    if (duplicate.next()) {
        throw TarsellError(
            QStringLiteral("La tabla %1 de %2 está dañada: no impide que dos registros tengan el "
                           "mismo código y ya hay varios con el código %3. Deje un solo registro "
                           "con cada código (por ejemplo, desde una copia de seguridad) antes de "
                           "usarla.")
                .arg(kTable, location_)
                .arg(duplicate.value(0).toDouble(), 0, 'g', 15));
    }
    if (access_ == Access::ReadOnly) {
        return;  // nothing can be added meanwhile; the next opening for writing repairs it
    }
    QSqlQuery repair(db_);
    // SQLite cannot add a constraint to an existing table, so there a unique index does the same
    // work.
    const QString statement =
        dialect_ == Dialect::Sqlite
            ? QStringLiteral("CREATE UNIQUE INDEX aeat2018_codnin ON %1 (\"Codnin\")").arg(kTable)
            : QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT aeat2018_codnin UNIQUE (\"Codnin\")")
                  .arg(kTable);
    if (!repair.exec(statement)) {
        fail(QStringLiteral("restablecer en la tabla %1 de %2 la regla de códigos únicos")
                 .arg(kTable, location_),
             repair.lastError());
    }
}

// Prepares the statement at the first call and returns the same query afterwards; makeStatement is
// not called again once that has succeeded. The reference stays good until the slot is reset,
// which after a success happens in the destructor.
template <typename MakeStatement>
QSqlQuery& SqlDeclarationStore::prepared(std::optional<QSqlQuery>& slot,
                                         MakeStatement makeStatement) {
    if (!slot) {
        slot.emplace(db_);
        slot->setForwardOnly(true);
        if (!slot->prepare(makeStatement())) {
            // The error is copied first because resetting the slot destroys the query that holds
            // it. With the slot empty, the next call tries to prepare again.
            const QSqlError error = slot->lastError();
            slot.reset();
            fail(QStringLiteral("preparar la consulta de %1").arg(kTable), error);
        }
    }
    return *slot;
}

void SqlDeclarationStore::exec(QSqlQuery& query, const QString& action) {
    if (!query.exec()) {
        fail(action, query.lastError());
    }
}

std::vector<std::int64_t> SqlDeclarationStore::loadOrder() {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    // PostgreSQL sorts NULL last by default and SQLite sorts it first, so NULLS FIRST gives both
    // the same order. The counter settles the order among records without a code.
    if (!query.exec(QStringLiteral("SELECT \"Auto\" FROM %1 ORDER BY \"Codnin\" NULLS FIRST, "
                                   "\"Auto\"")
                        .arg(kTable))) {
        fail(QStringLiteral("leer la tabla %1").arg(kTable), query.lastError());
    }
    std::vector<std::int64_t> ids;
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
    }
    return ids;
}

// Gives one record per id, in the order of ids, whatever order the database returns the rows in.
// Here an id with no row leaves a default record in its place, which is why RecordWalk tests
// autoId for 0.
void SqlDeclarationStore::fetch(std::span<const std::int64_t> ids,
                                std::vector<DeclarationRecord>& out) {
    if (direct_) {
        direct_->fetch(ids, out);
        return;
    }
    QSqlQuery& query = prepared(fetchQuery_, [] { return SelectByCountersStatement(kFetchBatch); });
    out.assign(ids.size(), DeclarationRecord{});
    const std::vector<FieldId>& columns = DataColumns();

    // With 600 ids there are batches of 256, 256 and 88, and the last one fills its other 168
    // places with 0.
    for (std::size_t start = 0; start < ids.size(); start += kFetchBatch) {
        const std::size_t count = std::min<std::size_t>(kFetchBatch, ids.size() - start);
        std::unordered_map<std::int64_t, std::size_t> positions;
        positions.reserve(count);
        // Runs over every placeholder, not just the used ones: a place left unbound would keep its
        // value from the previous batch and bring those rows back.
        for (std::size_t i = 0; i < kFetchBatch; ++i) {
            // Counters start at 1, so 0 fills the unused places of the last batch.
            const std::int64_t id = i < count ? ids[start + i] : 0;
            query.bindValue(static_cast<int>(i), QVariant::fromValue<qlonglong>(id));
            if (i < count) {
                // The position is counted in the whole of ids, not in the batch, so the second
                // batch starts at 256.
                positions.emplace(id, start + i);
            }
        }
        exec(query, QStringLiteral("leer la tabla %1").arg(kTable));
        while (query.next()) {
            const auto found = positions.find(query.value(0).toLongLong());
            if (found == positions.end()) {
                continue;
            }
            DeclarationRecord& record = out[found->second];
            record.autoId = found->first;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // Column 0 is the counter, so data column c is at c + 1. The version column at the
                // end is not read.
                const QVariant value = query.value(static_cast<int>(c + 1));
                // Leaves the field as it is in a default record.
                if (value.isNull()) {
                    continue;
                }
                const FieldId id = columns[c];
                switch (Field(id).type) {
                    case FieldType::Number: {
                        bool ok = false;
                        const double number = value.toDouble(&ok);
                        // SQLite does not hold a column to its declared type, so a number column
                        // may contain text. What does not convert is skipped.
                        if (ok) {
                            record.setNumber(id, number);
                        }
                        break;
                    }
                    case FieldType::Date: {
                        const QDate date = value.toDate();
                        // A value that is present but is not a date is marked as unreadable, which
                        // keeps it distinct from an empty one.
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
        // Ends the result so that the statement can run again with the next batch and holds no
        // read open in the meantime.
        query.finish();
    }
}

// Binds from place 0 in DataColumns order, the order in which insert and update write their column
// names; a different order would put values in the wrong columns. Fields that are null, and dates
// that are not valid, are stored as NULL.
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
                value =
                    date.isValid() ? QVariant(date.date()) : nullOf(QMetaType::fromType<QDate>());
                break;
            }
            case FieldType::Text:
                value = record.isNull(id) ? nullOf(QMetaType::fromType<QString>())
                                          : QVariant(record.text(id));
                break;
            case FieldType::Counter:
                continue;
        }
        query.bindValue(position++, value);
    }
}

std::int64_t SqlDeclarationStore::insert(const DeclarationRecord& record) {
    // Runs ahead of both paths, so the direct one gets the same check.
    CheckRecordFitsRegister(record);
    if (direct_) {
        return direct_->insert(record);
    }
    // Asks for RETURNING, so the statement gives back a row with the counter the database has just
    // assigned.
    QSqlQuery& query = prepared(insertQuery_, [] { return InsertStatement(true); });
    bindStoredFields(query, record);
    exec(query, QStringLiteral("añadir el registro"));
    if (!query.next()) {
        fail(QStringLiteral("añadir el registro"), query.lastError());
    }
    // Read before finish(), which discards the row.
    const std::int64_t id = query.value(0).toLongLong();
    query.finish();
    return id;
}

// Writes all the data columns, not just those changed, to the row whose counter is autoId.
void SqlDeclarationStore::update(const DeclarationRecord& record) {
    CheckRecordFitsRegister(record);
    QSqlQuery& query = prepared(updateQuery_, [] {
        QStringList assignments;
        for (FieldId id : DataColumns()) {
            assignments << QuotedName(id) + QStringLiteral("=?");
        }
        return QStringLiteral("UPDATE %1 SET %2 WHERE \"Auto\"=?")
            .arg(kTable, assignments.join(QLatin1Char(',')));
    });
    bindStoredFields(query, record);
    // Places count from 0, so the one in the WHERE clause, after all the assignments, has the
    // number of data columns as its index.
    query.bindValue(static_cast<int>(DataColumns().size()),
                    QVariant::fromValue<qlonglong>(record.autoId));
    exec(query, QStringLiteral("guardar el registro"));
    // Both databases count the rows matched even if no value changes, so 0 means that no row has
    // this counter any more.
    if (query.numRowsAffected() == 0) {
        throw TarsellError(
            QStringLiteral("No se pudo guardar el registro: otro programa lo ha "
                           "borrado mientras se editaba."));
    }
}

// Unlike update, it does not look at the number of rows: removing a record that is already gone is
// no error.
void SqlDeclarationStore::remove(std::int64_t id) {
    QSqlQuery& query = prepared(
        removeQuery_, [] { return QStringLiteral("DELETE FROM %1 WHERE \"Auto\"=?").arg(kTable); });
    query.bindValue(0, QVariant::fromValue<qlonglong>(id));
    exec(query, QStringLiteral("eliminar el registro"));
}

// Deletes the rows and keeps the table. Numbering does not start again, so later records still get
// higher counters.
void SqlDeclarationStore::removeAll() {
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("DELETE FROM %1").arg(kTable))) {
        fail(QStringLiteral("vaciar la tabla %1").arg(kTable), query.lastError());
    }
    FaultPoint("vaciar-middle");  // rows deleted, transaction not yet committed
}

void SqlDeclarationStore::flush() {
    // Every statement commits durably (SQLite's full synchronous mode, PostgreSQL's write-ahead
    // log), so there is nothing buffered on our side to write.
}

void SqlDeclarationStore::beginTransaction() {
    if (!db_.transaction()) {
        fail(QStringLiteral("empezar la transacción"), db_.lastError());
    }
}

// Gives a series of reads one unchanging view of the table, so the ids from loadOrder still match
// the rows fetched later. SQLite's transactions already do this; PostgreSQL has to be asked, and
// accepts the isolation level only before the first query of the transaction.
void SqlDeclarationStore::beginReadTransaction() {
    beginTransaction();
    if (dialect_ == Dialect::Postgres) {
        // PostgreSQL's default isolation gives each statement its own snapshot.
        QSqlQuery query(db_);
        if (!query.exec(
                QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"))) {
            // Copied before the rollback, which could change the state of the connection. The
            // rollback is needed because the caller gets an exception and will not end the
            // transaction: when RecordWalk's constructor throws, its destructor does not run.
            const QSqlError error = query.lastError();
            db_.rollback();
            fail(QStringLiteral("empezar la lectura"), error);
        }
    }
}

// A failed commit can leave the transaction open, as when SQLite finds the database busy, so the
// caller still has to roll back or try again.
void SqlDeclarationStore::commit() {
    if (!db_.commit()) {
        fail(QStringLiteral("confirmar los cambios"), db_.lastError());
    }
}

void SqlDeclarationStore::rollback() {
    if (!db_.rollback()) {
        fail(QStringLiteral("deshacer los cambios"), db_.lastError());
    }
}

}  // namespace tarsell
