#include "data/sqlstore.h"

#include "data/error.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <unordered_map>

namespace tarsell {

namespace {

constexpr int kFetchBatch = 256;
const QString kTable = QStringLiteral("aeat2018");

QString quoted(FieldId id) { return QLatin1Char('"') + FieldName(id) + QLatin1Char('"'); }

// Stored fields other than the counter, in the dataset's order: the columns every statement
// writes and reads.
const std::vector<FieldId>& dataColumns() {
    static const std::vector<FieldId> columns = [] {
        std::vector<FieldId> ids;
        for (const FieldDef& f : Fields()) {
            if (IsWritable(f.id)) {
                ids.push_back(f.id);
            }
        }
        return ids;
    }();
    return columns;
}

QString columnList() {
    QStringList names;
    for (FieldId id : dataColumns()) {
        names << quoted(id);
    }
    return names.join(QLatin1Char(','));
}

QString placeholders(qsizetype count) {
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

QString uniqueConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("tarsell-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The reason of a database error in words a user can act on.
QString describe(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    const QString text = error.text();
    if (code == u"5" || code == u"6" || code == u"40P01" || code == u"55P03" ||
        text.contains(u"database is locked")) {
        return QStringLiteral("la base de datos está bloqueada por otro programa; inténtelo de "
                              "nuevo cuando termine");
    }
    if (code == u"19" || code == u"2067" || code == u"1555" || code == u"23505" ||
        text.contains(u"UNIQUE constraint failed")) {
        return QStringLiteral("ya existe otro registro con el mismo código (Codnin)");
    }
    if (code == u"13" || code == u"53100") {
        return QStringLiteral("no queda espacio libre en el disco");
    }
    if (code == u"8" || code == u"25006") {
        return QStringLiteral("la base de datos es de solo lectura");
    }
    if (code == u"11" || code == u"26") {
        return QStringLiteral("el fichero de la base de datos está dañado o no es una base de "
                              "datos");
    }
    return text.trimmed().isEmpty() ? QStringLiteral("error desconocido") : text.trimmed();
}

[[noreturn]] void fail(const QString& action, const QSqlError& error) {
    throw TarsellError(QStringLiteral("No se pudo %1: %2.").arg(action, describe(error)));
}

QVariant nullOf(QMetaType type) { return QVariant(type); }

}  // namespace

SqlDeclarationStore::SqlDeclarationStore(Dialect dialect, const QString& connectionName,
                                         const QString& location)
    : dialect_(dialect), connectionName_(connectionName), location_(location) {}

SqlDeclarationStore::~SqlDeclarationStore() {
    // Queries first: a connection may only be removed once nothing uses it.
    fetchQuery_.reset();
    insertQuery_.reset();
    updateQuery_.reset();
    removeQuery_.reset();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<SqlDeclarationStore> SqlDeclarationStore::openSqlite(const QString& dataFolder) {
    if (!QDir().mkpath(dataFolder)) {
        throw TarsellError(
            QStringLiteral("No se pudo crear la carpeta de datos %1.").arg(dataFolder));
    }
    const QString path = QDir(dataFolder).filePath(sqliteFileName());
    const QString name = uniqueConnectionName();
    std::unique_ptr<SqlDeclarationStore> store(
        new SqlDeclarationStore(Dialect::Sqlite, name, QDir::toNativeSeparators(path)));
    store->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    store->db_.setDatabaseName(path);
    store->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    store->open();
    return store;
}

std::unique_ptr<SqlDeclarationStore> SqlDeclarationStore::openPostgres(
    const PostgresSettings& settings) {
    const QString name = uniqueConnectionName();
    const QString where = QStringLiteral("%1@%2:%3/%4").arg(settings.user, settings.host,
                                                            QString::number(settings.port),
                                                            settings.database);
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

void SqlDeclarationStore::open() {
    if (!db_.isValid()) {
        throw TarsellError(QStringLiteral("No está instalado el controlador de base de datos "
                                          "necesario para %1.")
                               .arg(location_));
    }
    if (!db_.open()) {
        fail(QStringLiteral("abrir la base de datos %1").arg(location_), db_.lastError());
    }
    ensureSchema();
}

QString SqlDeclarationStore::createTableStatement() const {
    QStringList columns;
    for (const FieldDef& f : Fields()) {
        if (f.calculated) {
            continue;
        }
        QString type;
        switch (f.type) {
            case FieldType::Number: type = QStringLiteral("DOUBLE PRECISION"); break;
            case FieldType::Date: type = QStringLiteral("DATE"); break;
            case FieldType::Text: type = QStringLiteral("VARCHAR(%1)").arg(f.size); break;
            case FieldType::Counter:
                type = dialect_ == Dialect::Sqlite
                           ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                           : QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
                break;
        }
        columns << quoted(f.id) + QLatin1Char(' ') + type;
    }
    columns << QStringLiteral("CONSTRAINT aeat2018_codnin UNIQUE (\"Codnin\")");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(kTable, columns.join(QLatin1Char(',')));
}

void SqlDeclarationStore::ensureSchema() {
    QSqlRecord existing = db_.record(kTable);
    if (existing.isEmpty()) {
        QSqlQuery create(db_);
        if (!create.exec(createTableStatement())) {
            fail(QStringLiteral("crear la tabla %1 en %2").arg(kTable, location_),
                 create.lastError());
        }
        existing = db_.record(kTable);
    }
    for (const FieldDef& f : Fields()) {
        if (!f.calculated && existing.indexOf(FieldName(f.id)) < 0) {
            throw TarsellError(
                QStringLiteral("La tabla %1 de %2 está dañada: le falta el campo «%3».")
                    .arg(kTable, location_, FieldName(f.id)));
        }
    }
}

QSqlQuery& SqlDeclarationStore::prepared(std::optional<QSqlQuery>& slot, const QString& statement) {
    if (!slot) {
        slot.emplace(db_);
        slot->setForwardOnly(true);
        if (!slot->prepare(statement)) {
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

void SqlDeclarationStore::fetch(std::span<const std::int64_t> ids,
                                std::vector<DeclarationRecord>& out) {
    out.assign(ids.size(), DeclarationRecord{});
    QSqlQuery& query = prepared(
        fetchQuery_, QStringLiteral("SELECT \"Auto\",%1 FROM %2 WHERE \"Auto\" IN (%3)")
                         .arg(columnList(), kTable, placeholders(kFetchBatch)));
    const std::vector<FieldId>& columns = dataColumns();

    for (std::size_t start = 0; start < ids.size(); start += kFetchBatch) {
        const std::size_t count = std::min<std::size_t>(kFetchBatch, ids.size() - start);
        std::unordered_map<std::int64_t, std::size_t> positions;
        positions.reserve(count);
        for (std::size_t i = 0; i < kFetchBatch; ++i) {
            // Counters start at 1, so 0 fills the unused places of the last batch.
            const std::int64_t id = i < count ? ids[start + i] : 0;
            query.bindValue(static_cast<int>(i), QVariant::fromValue<qlonglong>(id));
            if (i < count) {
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
                const QVariant value = query.value(static_cast<int>(c + 1));
                if (value.isNull()) {
                    continue;
                }
                const FieldId id = columns[c];
                switch (Field(id).type) {
                    case FieldType::Number: {
                        bool ok = false;
                        const double number = value.toDouble(&ok);
                        if (ok) {
                            record.setNumber(id, number);
                        }
                        break;
                    }
                    case FieldType::Date: {
                        const QDate date = value.toDate();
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
        query.finish();
    }
}

void SqlDeclarationStore::bindStoredFields(QSqlQuery& query, const DeclarationRecord& record) {
    int position = 0;
    for (FieldId id : dataColumns()) {
        QVariant value;
        switch (Field(id).type) {
            case FieldType::Number:
                value = record.isNull(id) ? nullOf(QMetaType::fromType<double>())
                                          : QVariant(record.number(id));
                break;
            case FieldType::Date: {
                const DateValue date = record.dateValue(id);
                value = date.isValid() ? QVariant(date.date())
                                       : nullOf(QMetaType::fromType<QDate>());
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
    QSqlQuery& query = prepared(
        insertQuery_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING \"Auto\"")
                          .arg(kTable, columnList(), placeholders(dataColumns().size())));
    bindStoredFields(query, record);
    exec(query, QStringLiteral("añadir el registro"));
    if (!query.next()) {
        fail(QStringLiteral("añadir el registro"), query.lastError());
    }
    const std::int64_t id = query.value(0).toLongLong();
    query.finish();
    return id;
}

void SqlDeclarationStore::update(const DeclarationRecord& record) {
    QStringList assignments;
    for (FieldId id : dataColumns()) {
        assignments << quoted(id) + QStringLiteral("=?");
    }
    QSqlQuery& query = prepared(updateQuery_, QStringLiteral("UPDATE %1 SET %2 WHERE \"Auto\"=?")
                                                  .arg(kTable, assignments.join(QLatin1Char(','))));
    bindStoredFields(query, record);
    query.bindValue(static_cast<int>(dataColumns().size()),
                    QVariant::fromValue<qlonglong>(record.autoId));
    exec(query, QStringLiteral("guardar el registro"));
    if (query.numRowsAffected() == 0) {
        throw TarsellError(QStringLiteral("No se pudo guardar el registro: otro programa lo ha "
                                          "borrado mientras se editaba."));
    }
}

void SqlDeclarationStore::remove(std::int64_t id) {
    QSqlQuery& query =
        prepared(removeQuery_, QStringLiteral("DELETE FROM %1 WHERE \"Auto\"=?").arg(kTable));
    query.bindValue(0, QVariant::fromValue<qlonglong>(id));
    exec(query, QStringLiteral("eliminar el registro"));
}

void SqlDeclarationStore::removeAll() {
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("DELETE FROM %1").arg(kTable))) {
        fail(QStringLiteral("vaciar la tabla %1").arg(kTable), query.lastError());
    }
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
