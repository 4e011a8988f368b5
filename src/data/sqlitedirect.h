#pragma once

#include "data/record.h"

#include <QSqlDatabase>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarsell {

class BulkImport;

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
    std::int64_t insert(const DeclarationRecord& record);
    // Appends checked records one by one as they come (no key fields: nothing to merge).
    std::unique_ptr<BulkImport> startAppending();

    static constexpr int kFetchBatch = 256;

private:
    explicit SqliteDirect(sqlite3* handle);
    sqlite3_stmt* prepare(const QString& statement);
    [[noreturn]] void fail(const QString& action) const;
    void readRow(DeclarationRecord& record) const;

    sqlite3* handle_;
    sqlite3_stmt* fetch_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace tarsell
