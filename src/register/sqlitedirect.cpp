// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/sqlitedirect.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "register/sqlschema.h"
#include "register/store.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <unordered_map>

namespace tarsell {

namespace {

// "yyyy-mm-dd", as dates are stored; anything else is not a readable date.
DateValue parseStoredDate(const unsigned char* text, int size) {
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (size != 10 || text[4] != '-' || text[7] != '-') {
        return {DateValue::Kind::Unreadable, 0};
    }
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    return date.isValid() ? DateValue::fromDate(date) : DateValue{DateValue::Kind::Unreadable, 0};
}

// "No se pudo <action>: <what SQLite said>", for any connection.
[[noreturn]] void failOn(sqlite3* handle, const QString& action) {
    ThrowSqlError(action, QString::number(sqlite3_extended_errcode(handle)),
                  QString::fromUtf8(sqlite3_errmsg(handle)));
}

const QString kReadingTable = QStringLiteral("leer la tabla de declaraciones");

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepareOn(sqlite3* handle, const QByteArray& sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &prepared,
                           nullptr) != SQLITE_OK) {
        failOn(handle, QStringLiteral("preparar la consulta de la tabla de declaraciones"));
    }
    return Statement(prepared, &sqlite3_finalize);
}

std::int64_t singleNumber(sqlite3* handle, const QByteArray& select) {
    const Statement statement = prepareOn(handle, select);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        failOn(handle, kReadingTable);
    }
    return sqlite3_column_int64(statement.get(), 0);
}

}  // namespace

std::unique_ptr<SqliteDirect> SqliteDirect::attach(const QSqlDatabase& db) {
#ifdef TARSELL_SQLITE_DIRECT
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (auto* connection = *static_cast<sqlite3* const*>(handle.data())) {
            return std::unique_ptr<SqliteDirect>(new SqliteDirect(connection));
        }
    }
#else
    Q_UNUSED(db);
#endif
    return nullptr;
}

SqliteDirect::SqliteDirect(sqlite3* handle) : handle_(handle) {}

SqliteDirect::~SqliteDirect() {
    sqlite3_finalize(fetch_);
    sqlite3_finalize(insert_);
    if (busyHandlerSet_) {
        sqlite3_busy_timeout(handle_, kBusyTimeoutMs);  // the connection outlives this object
    }
}

int SqliteDirect::waitWhileBusy(void* self, int attempt) {
    if (const std::shared_ptr<ReadGate> gate =
            static_cast<SqliteDirect*>(self)->sideReader_.lock()) {
        gate->open();  // the lock may be our own side reader's, waiting at its gate
    }
    if (attempt * kBusyStepMs >= kBusyTimeoutMs) {
        return 0;
    }
    sqlite3_sleep(kBusyStepMs);
    return 1;
}

void SqliteDirect::fail(const QString& action) const {
    failOn(handle_, action);
}

sqlite3_stmt* SqliteDirect::prepare(const QString& statement) {
    return prepareOn(handle_, statement.toUtf8()).release();
}

void SqliteDirect::readRow(DeclarationRecord& record) const {
    const std::vector<FieldId>& columns = DataColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c + 1);
        const int type = sqlite3_column_type(fetch_, column);
        if (type == SQLITE_NULL) {
            continue;
        }
        const FieldId id = columns[c];
        switch (Field(id).type) {
            case FieldType::Number:
                if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                    record.setNumber(id, sqlite3_column_double(fetch_, column));
                } else {
                    bool ok = false;
                    const double value = QString::fromUtf8(reinterpret_cast<const char*>(
                                                               sqlite3_column_text(fetch_, column)))
                                             .toDouble(&ok);
                    if (ok) {
                        record.setNumber(id, value);
                    }
                }
                break;
            case FieldType::Date:
                record.setDate(id, type == SQLITE_TEXT
                                       ? parseStoredDate(sqlite3_column_text(fetch_, column),
                                                         sqlite3_column_bytes(fetch_, column))
                                       : DateValue{DateValue::Kind::Unreadable, 0});
                break;
            case FieldType::Text: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(fetch_, column));
                record.setText(id, QString::fromUtf8(text, sqlite3_column_bytes(fetch_, column)));
                break;
            }
            case FieldType::Counter:
                break;
        }
    }
}

void SqliteDirect::fetch(std::span<const std::int64_t> ids, std::vector<DeclarationRecord>& out) {
    out.assign(ids.size(), DeclarationRecord{});
    if (!fetch_) {
        fetch_ = prepare(SelectByCountersStatement(kFetchBatch));
    }
    std::unordered_map<std::int64_t, std::size_t> positions;
    for (std::size_t start = 0; start < ids.size(); start += kFetchBatch) {
        const std::size_t count = std::min<std::size_t>(kFetchBatch, ids.size() - start);
        positions.clear();
        for (std::size_t i = 0; i < kFetchBatch; ++i) {
            // Counters start at 1, so 0 fills the unused places of the last batch.
            const std::int64_t id = i < count ? ids[start + i] : 0;
            sqlite3_bind_int64(fetch_, static_cast<int>(i + 1), id);
            if (i < count) {
                positions.emplace(id, start + i);
            }
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(fetch_)) == SQLITE_ROW) {
            const auto found = positions.find(sqlite3_column_int64(fetch_, 0));
            if (found != positions.end()) {
                DeclarationRecord& record = out[found->second];
                record.autoId = found->first;
                readRow(record);
                record.version =
                    sqlite3_column_int64(fetch_, static_cast<int>(DataColumns().size() + 1));
            }
        }
        sqlite3_reset(fetch_);
        if (step != SQLITE_DONE) {
            fail(QStringLiteral("leer la tabla de declaraciones"));
        }
    }
}

std::vector<std::int64_t> SqliteDirect::counters(const QString& select) {
    const Statement statement = prepareOn(handle_, select.toUtf8());
    std::vector<std::int64_t> ids;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ids.push_back(sqlite3_column_int64(statement.get(), 0));
    }
    if (step != SQLITE_DONE) {
        fail(kReadingTable);
    }
    return ids;
}

// Where the worker hands out what it has read before the end.
struct SqliteDirect::EarlyOrderParts {
    std::promise<std::vector<std::int64_t>> head;
    std::promise<std::vector<DeclarationRecord>> headRecords;
    std::promise<std::size_t> count;
    int sent = 0;  // how many of the three, in this order
};

// Reads the counters of `select` through its own connection, in one read transaction. The
// first `headSize` of them (all, in a smaller table) are handed out as soon as they are read,
// then the records of the first `headRecords`, then how many rows there are (`countSelect`),
// then, once `restGate` is opened or kRestHold has passed, the rest.
std::vector<std::int64_t> SqliteDirect::readOrderOn(sqlite3* handle, const QByteArray& select,
                                                    const QByteArray& countSelect,
                                                    std::size_t headSize, std::size_t headRecords,
                                                    EarlyOrderParts& early, ReadGate& restGate) {
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> connection(handle,
                                                                           &sqlite3_close_v2);
    // The head first (its reader waits for it), then what is needed a little later.
    const auto sendEarly = [&](const std::vector<std::int64_t>& ids, bool whole) {
        early.head.set_value(ids);
        ++early.sent;
        std::vector<DeclarationRecord> records;
        SqliteDirect(handle).fetch(std::span(ids).first(std::min(headRecords, ids.size())),
                                   records);
        early.headRecords.set_value(std::move(records));
        ++early.sent;
        early.count.set_value(whole ? ids.size()
                                    : static_cast<std::size_t>(singleNumber(handle, countSelect)));
        ++early.sent;
    };
    try {
        if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            failOn(handle, kReadingTable);
        }
        const Statement statement = prepareOn(handle, select);
        sqlite3_stmt* prepared = statement.get();
        std::vector<std::int64_t> ids;
        ids.reserve(headSize);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(prepared, 0));
            if (ids.size() == headSize) {
                sendEarly(ids, false);
                restGate.waitOpen(kRestHold);
            }
        }
        if (step != SQLITE_DONE || FaultPoint("order-rest-error")) {
            failOn(handle, kReadingTable);
        }
        if (early.sent == 0) {
            sendEarly(ids, true);
        }
        return ids;  // the read transaction ends with the connection
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (early.sent < 1) {
            early.head.set_exception(error);
        }
        if (early.sent < 2) {
            early.headRecords.set_exception(error);
        }
        if (early.sent < 3) {
            early.count.set_exception(error);
        }
        throw;
    }
}

std::optional<OrderLoad> SqliteDirect::countersAhead(const QString& select,
                                                     const QString& countSelect,
                                                     std::size_t headSize,
                                                     std::size_t headRecords) {
    const char* file = sqlite3_db_filename(handle_, "main");
    if (sqlite3_get_autocommit(handle_) == 0 || file == nullptr || *file == '\0' || headSize == 0) {
        return std::nullopt;
    }
    sqlite3* reader = nullptr;
    // Read-write, as the main connection is: a reader may have to roll back a journal a
    // crashed writer left behind. Nothing is written.
    if (sqlite3_open_v2(file, &reader, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(reader);
        return std::nullopt;  // the caller reads on its own connection
    }
    sqlite3_busy_timeout(reader, kBusyTimeoutMs);
    // The reader walks the table once from end to end: a page cache of its own would only fill
    // fresh memory (megabytes, page by page) that nothing reads again.
    sqlite3_exec(reader, "PRAGMA cache_size = 32", nullptr, nullptr, nullptr);
    auto early = std::make_unique<EarlyOrderParts>();
    std::future<std::vector<std::int64_t>> headRead = early->head.get_future();
    OrderLoad load;
    load.headRecords = early->headRecords.get_future();
    load.count = early->count.get_future();
    load.restGate = std::make_shared<ReadGate>();
    try {
        load.rest =
            std::async(std::launch::async, [reader, sql = select.toUtf8(),
                                            count = countSelect.toUtf8(), headSize, headRecords,
                                            early = std::move(early), gate = load.restGate] {
                return readOrderOn(reader, sql, count, headSize, headRecords, *early, *gate);
            });
    } catch (const std::system_error&) {
        sqlite3_close_v2(reader);  // no thread to read on: the caller reads on its own
        return std::nullopt;
    }
    // While the reader waits at the gate it holds its read lock: a write on this connection
    // opens the gate instead of waiting for it.
    sideReader_ = load.restGate;
    if (!busyHandlerSet_) {
        sqlite3_busy_handler(handle_, &SqliteDirect::waitWhileBusy, this);
        busyHandlerSet_ = true;
    }
    load.head = headRead.get();  // a failure before the head is the caller's to report
    if (load.head.size() < headSize) {
        load.count = {};
        load.rest = {};  // the whole table was in the head; waits for the worker to finish
    }
    return load;
}

std::int64_t SqliteDirect::insert(const DeclarationRecord& record) {
    if (!insert_) {
        insert_ = prepare(InsertStatement(false));
    }
    int position = 0;
    for (FieldId id : DataColumns()) {
        ++position;
        if (record.isNull(id)) {
            sqlite3_bind_null(insert_, position);
            continue;
        }
        switch (Field(id).type) {
            case FieldType::Number:
                sqlite3_bind_double(insert_, position, record.number(id));
                break;
            case FieldType::Date: {
                const DateValue date = record.dateValue(id);
                if (date.isValid()) {
                    const QByteArray text = date.date().toString(Qt::ISODate).toLatin1();
                    sqlite3_bind_text(insert_, position, text.constData(),
                                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(insert_, position);
                }
                break;
            }
            case FieldType::Text: {
                const QString& text = record.text(id);
                sqlite3_bind_text16(insert_, position, text.utf16(),
                                    static_cast<int>(text.size() * 2), SQLITE_STATIC);
                break;
            }
            case FieldType::Counter:
                break;
        }
    }
    const int step = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    if (step != SQLITE_DONE) {
        fail(QStringLiteral("añadir el registro"));
    }
    return sqlite3_last_insert_rowid(handle_);
}

namespace {

class SqliteAppend : public BulkImport {
public:
    explicit SqliteAppend(SqliteDirect& direct) : direct_(direct) {}

    void add(const DeclarationRecord& record) override {
        try {
            direct_.insert(record);
        } catch (const RecordRefusedError& error) {
            QString message = error.message();
            if (message.endsWith(u'.')) {
                message.chop(1);  // the caller ends the sentence after naming the row
            }
            throw BulkRecordError(message, appended_);
        }
        ++appended_;
    }

    Result finish() override { return {appended_, 0}; }

private:
    SqliteDirect& direct_;
    std::size_t appended_ = 0;
};

}  // namespace

std::unique_ptr<BulkImport> SqliteDirect::startAppending() {
    return std::make_unique<SqliteAppend>(*this);
}

}  // namespace tarsell
