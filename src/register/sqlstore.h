// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/sqlschema.h"
#include "register/store.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace tarsell {

class PostgresDirect;
class SqliteDirect;

// Where a PostgreSQL installation keeps its data. The password is normally not here: the
// client library takes it from the user's password file (~/.pgpass) or PGPASSWORD. Only a
// password typed in the login box travels here, and it is never written anywhere.
struct PostgresSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode;   // libpq's sslmode (disable, prefer, require, ...); empty: its default
    QString password;  // in memory only

    // postgresql://usuario@servidor:puerto/base[?sslmode=...], without the password.
    QString url() const;
    // The server as the user knows it, for messages: usuario@servidor:puerto/base.
    QString description() const;
};

// The declaration table in an SQL database through Qt SQL, with portable statements and
// bound parameters only. The table is created with its schema when missing.
class SqlDeclarationStore : public DeclarationStore {
public:
    enum class Access { ReadWrite, ReadOnly };

    // The SQLite database file of a data folder. For reading and writing, folder, file and
    // table are created when missing; read-only, nothing is created or changed and a missing
    // database is an error.
    static std::unique_ptr<SqlDeclarationStore> openSqlite(const QString& dataFolder,
                                                           Access access = Access::ReadWrite);
    static std::unique_ptr<SqlDeclarationStore> openPostgres(const PostgresSettings& settings);

    static QString sqliteFileName() { return QStringLiteral("tarsell.sqlite"); }

    // The channel PostgreSQL notifies on every committed change of the table.
    static QString changeChannel() { return QStringLiteral("tarsell_aeat2018"); }

    ~SqlDeclarationStore() override;

    // Whether reads and inserts use SQLite's own handle (when this build can); on by default.
    // Off, every statement goes through Qt SQL as it does for PostgreSQL.
    void setDirectAccess(bool enabled);
    bool directAccess() const { return direct_ != nullptr; }
    SqlDeclarationStore(const SqlDeclarationStore&) = delete;
    SqlDeclarationStore& operator=(const SqlDeclarationStore&) = delete;

    std::vector<std::int64_t> loadOrder() override;
    // SQLite: reads on a connection of its own, on a worker thread.
    OrderLoad startLoadingOrder(std::size_t headSize, std::size_t headRecords) override;
    void fetch(std::span<const std::int64_t> ids, std::vector<DeclarationRecord>& out) override;
    std::int64_t insert(const DeclarationRecord& record) override;
    void update(const DeclarationRecord& record) override;
    void remove(std::int64_t id) override;
    void removeIfUnchanged(std::int64_t id, std::int64_t version) override;
    std::int64_t nextFreeCode() override;
    std::int64_t highestCounter() override;
    std::size_t codeRecordsAbove(std::int64_t counter) override;
    void removeAll() override;
    void flush() override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    void beginReadTransaction() override;
    QString location() const override { return location_; }
    void watchChanges(QObject* context, std::function<void()> onChange) override;
    std::unique_ptr<RecordCursor> openCursor() override;
    std::unique_ptr<BulkImport> startBulkImport(const std::vector<FieldId>& fields,
                                                const std::vector<FieldId>& keys) override;
    QSqlDatabase& database() { return db_; }

private:
    using Dialect = SqlDialect;

    SqlDeclarationStore(Dialect dialect, const QString& connectionName, const QString& location);
    void open();
    void watchSqliteChanges(QObject* context, std::function<void()> onChange);
    std::optional<qint64> sqliteDataVersion();
    // After an update or delete that matched no row: why, as a StaleRecordError.
    [[noreturn]] void failStale(std::int64_t id, bool deleting);
    // Fails with the error, remembering a lost server connection for the next operation.
    [[noreturn]] void failOn(const QString& action, const QSqlError& error);
    // After a lost connection: connects again, unless a transaction was cut by the loss.
    void reconnectIfLost();
    // The statement is only built the first time; later calls reuse the prepared query.
    template <typename MakeStatement>
    QSqlQuery& prepared(std::optional<QSqlQuery>& slot, MakeStatement makeStatement);
    void exec(QSqlQuery& query, const QString& action);
    void bindStoredFields(QSqlQuery& query, const DeclarationRecord& record);

    Dialect dialect_;
    Access access_ = Access::ReadWrite;
    QString connectionName_;
    QString location_;
    QSqlDatabase db_;
    std::optional<QSqlQuery> fetchQuery_;
    std::optional<QSqlQuery> insertQuery_;
    std::optional<QSqlQuery> updateQuery_;
    std::optional<QSqlQuery> removeQuery_;
    std::optional<QSqlQuery> removeCheckedQuery_;
    std::unique_ptr<SqliteDirect> direct_;
    std::unique_ptr<PostgresDirect> postgresDirect_;  // PostgreSQL's cursor and COPY
    bool connectionLost_ = false;
    bool inTransaction_ = false;
    bool watching_ = false;  // SQLite's fast path for reads and inserts
    // SQLite: asks once a second whether another connection has committed (PRAGMA
    // data_version), which costs next to nothing and is the only news SQLite gives.
    std::unique_ptr<QTimer> changePoll_;
};

}  // namespace tarsell
