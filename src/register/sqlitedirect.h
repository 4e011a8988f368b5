// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarsell {

class BulkImport;
class ReadGate;
struct OrderLoad;

// Reads and inserts declaration records through the SQLite connection's own handle, without
// Qt SQL's per-value conversions: the two paths that run once per record in imports, exports
// and the presentation file. Runs inside whatever transaction the Qt connection has open.
class SqliteDirect {
public:
    // Nothing when the connection is not an SQLite one this build can talk to directly.
    static std::unique_ptr<SqliteDirect> attach(const QSqlDatabase& db);
    ~SqliteDirect();
    SqliteDirect(const SqliteDirect&) = delete;
    SqliteDirect& operator=(const SqliteDirect&) = delete;

    void fetch(std::span<const std::int64_t> ids, std::vector<DeclarationRecord>& out);
    // The first column of every row of `select`, a query of counters.
    std::vector<std::int64_t> counters(const QString& select);
    // The same, read on a worker thread through a connection of its own to the same file, in
    // one read transaction; waits only for the first `headSize` counters, and hands out the
    // records of the first `headRecords`. `countSelect` counts the rows of `select`. Nothing
    // when this connection has a transaction open (the worker would not see its changes) or
    // no file.
    std::optional<OrderLoad> countersAhead(const QString& select, const QString& countSelect,
                                           std::size_t headSize, std::size_t headRecords);
    std::int64_t insert(const DeclarationRecord& record);
    // Appends checked records one by one as they come (no key fields: nothing to merge).
    std::unique_ptr<BulkImport> startAppending();

    static constexpr int kFetchBatch = 256;
    // How long a connection waits for another one's lock before it reports the table busy.
    static constexpr int kBusyTimeoutMs = 5000;
    // How long the side reader of the order waits after the first page before it reads the
    // rest unasked.
    static constexpr std::chrono::milliseconds kRestHold{200};

private:
    struct EarlyOrderParts;
    // The worker of countersAhead(), on its own connection.
    static std::vector<std::int64_t> readOrderOn(sqlite3* handle, const QByteArray& select,
                                                 const QByteArray& countSelect,
                                                 std::size_t headSize, std::size_t headRecords,
                                                 EarlyOrderParts& early, ReadGate& restGate);
    // The connection's busy handler once a side reader has been started: it lets that reader
    // go on, then waits for the lock as long as the busy timeout says.
    static int waitWhileBusy(void* self, int attempt);
    static constexpr int kBusyStepMs = 2;

    explicit SqliteDirect(sqlite3* handle);
    sqlite3_stmt* prepare(const QString& statement);
    [[noreturn]] void fail(const QString& action) const;
    void readRow(DeclarationRecord& record) const;

    sqlite3* handle_;
    sqlite3_stmt* fetch_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::weak_ptr<ReadGate> sideReader_;
    bool busyHandlerSet_ = false;
};

}  // namespace tarsell
