// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/store.h"

#include <QSqlDatabase>
#include <memory>
#include <vector>

struct pg_conn;

namespace tarsell {

// The two bulk paths of a PostgreSQL store through the client library's handle of Qt's own
// connection, so they run inside whatever transaction that connection has open: a server-side
// cursor for walks over the whole table and COPY for imports. Values travel in the binary
// format, which leaves no room for locale or date-style surprises.
class PostgresDirect {
public:
    // Nothing when the connection is not a PostgreSQL one this build can talk to directly.
    static std::unique_ptr<PostgresDirect> attach(const QSqlDatabase& db);
    PostgresDirect(const PostgresDirect&) = delete;
    PostgresDirect& operator=(const PostgresDirect&) = delete;

    // Inside a read transaction.
    std::unique_ptr<RecordCursor> openCursor();
    // Inside a transaction; nothing when the table's columns do not have the types this
    // program creates them with (a table made by another tool), so COPY cannot fill them.
    std::unique_ptr<BulkImport> startBulkImport(const std::vector<FieldId>& fields,
                                                const std::vector<FieldId>& keys);

    // Whether the connection has been lost since the last statement.
    bool connectionBroken() const;

private:
    explicit PostgresDirect(pg_conn* connection) : connection_(connection) {}
    bool tableHasOwnTypes();

    pg_conn* connection_;
    std::optional<bool> ownTypes_;
};

}  // namespace tarsell
