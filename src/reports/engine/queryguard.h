// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportlimits.h"

#include <QString>
#include <chrono>
#include <functional>

struct sqlite3;

namespace tarsell::reports {

// What a reader of a report's data is given besides the data set's name.
struct DataRequest {
    ReportLimits limits;
    std::function<bool()> keepGoing;  // asked now and then; false: the user cancelled
};

// Guards one report query from its start to its last row: on SQLite through the connection's
// authorizer (reading and nothing else: no ATTACH or VACUUM INTO, no pragmas, no function that
// is not on a short list of pure ones) and its progress handler (the time limit, the memory
// the database takes and the user's cancelling); on any database through the rows read,
// which count against the memory limit.
class QueryGuard {
public:
    enum class Stop { None, Denied, Time, Memory, Cancelled };

    // `sqlite` is the SQLite connection to guard, or null for another database. The
    // connection's own set-up (pragmas) must be done before: from now on it only reads.
    QueryGuard(sqlite3* sqlite, const DataRequest& request);
    ~QueryGuard();
    QueryGuard(const QueryGuard&) = delete;
    QueryGuard& operator=(const QueryGuard&) = delete;

    // Between rows: the bytes of the row just read count; false when a limit is reached or
    // the user cancelled.
    bool rowRead(qint64 bytes);
    // After the database stopped the query with an error: whether a limit explains it (the
    // time is up when a server's own statement timeout ended it).
    void queryFailed() { check(); }
    Stop stop() const { return stop_; }
    // The reason in Spanish, naming the limit or what the query tried; empty when none.
    QString cause() const;

    // Called by SQLite.
    int authorize(int action, const char* first, const char* second);
    bool interrupt();

private:
    bool check();

    sqlite3* sqlite_;
    DataRequest request_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point nextAsk_;
    qint64 databaseBaseline_ = 0;
    qint64 rowBytes_ = 0;
    Stop stop_ = Stop::None;
    QString denied_;  // what a denied query tried
};

}  // namespace tarsell::reports
