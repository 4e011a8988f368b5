// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/queryguard.h"

#include <sqlite3.h>
#include <QSet>

namespace tarsell::reports {

namespace {

// How often the progress handler runs (virtual machine steps) and the user is asked.
constexpr int kStepsBetweenChecks = 1000;
// check() also runs after every row, far more often than this, so the user's callback is held to
// one call per interval.
constexpr std::chrono::milliseconds kAskEvery{50};

// Functions that compute from their arguments only: no files, no extensions, no settings.
const QSet<QString>& PureFunctions() {
    // Names must be in lower case here: authorize() lowers the name a query uses before looking it
    // up.
    static const QSet<QString> names{
        "abs", "avg", "changes", "char", "coalesce", "count", "date", "datetime", "format", "glob",
        "group_concat", "hex", "ifnull", "iif", "instr", "julianday", "length", "like",
        "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif", "printf", "quote",
        "replace", "round", "rtrim", "sign", "soundex", "strftime", "string_agg", "substr",
        "substring", "sum", "time", "total", "trim", "typeof", "unicode", "unixepoch", "unlikely",
        "upper", "random",
        // window functions
        "row_number", "rank", "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead",
        "first_value", "last_value", "nth_value",
        // mathematics
        "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos",
        "cosh", "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow",
        "power", "radians", "sin", "sinh", "sqrt", "tan", "tanh", "trunc"};
    return names;
}

// SQLite hands back the pointer given at registration, which is the guard itself. The database
// name and the trigger or view are not used to decide.
int Authorize(void* guard, int action, const char* first, const char* second, const char*,
              const char*) {
    return static_cast<QueryGuard*>(guard)->authorize(action, first, second);
}

// A non-zero answer makes SQLite abort the running statement with an error.
int Progress(void* guard) {
    return static_cast<QueryGuard*>(guard)->interrupt() ? 1 : 0;
}

}  // namespace

// nextAsk_ starts equal to start_, so the first check already asks the user. SQLite keeps this
// object's address, so the guard must stay where it was built.
QueryGuard::QueryGuard(sqlite3* sqlite, const DataRequest& request)
    : sqlite_(sqlite),
      request_(request),
      start_(std::chrono::steady_clock::now()),
      nextAsk_(start_) {
    if (!sqlite_) {
        return;
    }
    // No other database can be opened through it (VACUUM INTO attaches its target), and no
    // value may grow past the memory limit in one piece.
    sqlite3_limit(sqlite_, SQLITE_LIMIT_ATTACHED, 0);
    // The cap keeps the cast within an int: a limit of 4 GiB becomes 1073741824, while one of 256
    // MiB passes unchanged.
    sqlite3_limit(sqlite_, SQLITE_LIMIT_LENGTH,
                  static_cast<int>(std::min<qint64>(request_.limits.queryMemoryBytes, 1 << 30)));
    // What SQLite already holds before the query is not charged to it.
    databaseBaseline_ = sqlite3_memory_used();
    sqlite3_set_authorizer(sqlite_, Authorize, this);
    sqlite3_progress_handler(sqlite_, kStepsBetweenChecks, Progress, this);
}

// Both callbacks carry a raw pointer to this guard, so they are removed before it goes; the
// connection must still be open then.
QueryGuard::~QueryGuard() {
    if (sqlite_) {
        sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(sqlite_, nullptr, nullptr);
    }
}

// SQLite calls this while it compiles a statement, before any row is read. One refusal makes the
// compilation fail, and stop_ and denied_ keep the reason for cause().
int QueryGuard::authorize(int action, const char* first, const char* second) {
    const auto text = [](const char* value) { return QString::fromUtf8(value ? value : ""); };
    if (stop_ == Stop::Denied) {
        return SQLITE_DENY;  // the message names the first thing refused
    }
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        // For a function call SQLite leaves the first argument null and puts the name in the
        // second.
        case SQLITE_FUNCTION:
            if (PureFunctions().contains(text(second).toLower())) {
                return SQLITE_OK;
            }
            denied_ = QStringLiteral("llama a la función %1(), que un informe no puede usar")
                          .arg(text(second));
            break;
        case SQLITE_ATTACH:
            denied_ = QStringLiteral("abre otro fichero de base de datos («%1»)").arg(text(first));
            break;
        case SQLITE_PRAGMA:
            denied_ = QStringLiteral("usa PRAGMA %1").arg(text(first));
            break;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            // SQLite's own tables change when the schema does (DROP TABLE...).
            denied_ = text(first).startsWith(QLatin1String("sqlite_"))
                          ? QStringLiteral("cambia la base de datos o su estructura")
                          : QStringLiteral("escribe en la tabla «%1»").arg(text(first));
            break;
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            denied_ = QStringLiteral("abre o cierra una transacción");
            break;
        // Only the actions accepted above pass, so an action code this switch does not know is
        // refused too.
        default:
            denied_ = QStringLiteral("cambia la base de datos o su estructura");
            break;
    }
    stop_ = Stop::Denied;
    return SQLITE_DENY;
}

bool QueryGuard::interrupt() {
    return !check();
}

// Bytes are only ever added, because the rows read stay in memory until the result is complete.
bool QueryGuard::rowRead(qint64 bytes) {
    rowBytes_ += bytes;
    return check();
}

// The first reason to stop is final: later calls answer false without looking again, so a query
// out of time is not reported later as out of memory. Time and memory come before the user, who is
// not asked once a limit is passed.
bool QueryGuard::check() {
    if (stop_ != Stop::None) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ >= request_.limits.queryTime) {
        stop_ = Stop::Time;
        return false;
    }
    // The counter covers all of SQLite in the process, so memory freed by another connection can
    // take it below the baseline; the max below counts that as zero rather than as credit for the
    // rows.
    const qint64 database = sqlite_ ? sqlite3_memory_used() - databaseBaseline_ : 0;
    if (rowBytes_ + std::max<qint64>(0, database) > request_.limits.queryMemoryBytes) {
        stop_ = Stop::Memory;
        return false;
    }
    if (request_.keepGoing && now >= nextAsk_) {
        // The next turn is set before the callback runs. On SQLite the callback may run inside the
        // progress handler, so it must not use the guarded connection.
        nextAsk_ = now + kAskEvery;
        if (!request_.keepGoing()) {
            stop_ = Stop::Cancelled;
            return false;
        }
    }
    return true;
}

// Cancelling gives an empty text, just like no stop at all, so a caller must look at stop() to
// tell the two apart.
QString QueryGuard::cause() const {
    switch (stop_) {
        case Stop::None:
        case Stop::Cancelled:
            return {};
        case Stop::Denied:
            return QStringLiteral(
                       "la consulta no solo lee datos: %1 (las consultas de un "
                       "informe solo pueden leer)")
                .arg(denied_);
        case Stop::Time:
            return QStringLiteral(
                       "la consulta no terminó en %1 (el límite de tiempo "
                       "de las consultas)")
                .arg(SecondsText(request_.limits.queryTime));
        case Stop::Memory:
            return QStringLiteral(
                       "la consulta ocupó más de %1 MB de memoria (el límite de "
                       "memoria de las consultas)")
                .arg(MegabytesText(request_.limits.queryMemoryBytes));
    }
    return {};
}

}  // namespace tarsell::reports
