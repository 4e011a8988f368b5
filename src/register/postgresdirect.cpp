// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/postgresdirect.h"

#include "core/error.h"
#include "register/sqlschema.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <limits>

#ifdef TARSELL_POSTGRES_DIRECT

#include <libpq-fe.h>

namespace tarsell {

namespace {

// Reads and bulk-loads the declaration table by speaking libpq directly over the connection a Qt
// database already holds. Reading goes through two server-side cursors whose rows arrive in binary
// and become records batch by batch. Importing streams records as binary COPY, into the table
// itself or, with key fields, into temporary tables that SQL then merges. Both work inside a
// transaction the caller opens and ends, and both must take every pending answer off the shared
// connection before another command can use it. Without the client library, attaching gives null.
const QString& kTable = kDeclarationTable;
// Rows asked for in one FETCH. An answer with fewer rows also marks the end of a cursor, so the
// request and that test in next() must use the same number.
constexpr int kCursorBatch = 1000;
// Bytes gathered before they go to the server, 262144. The size is tested after a whole record has
// been added, so the buffer can run past it by part of one record.
constexpr qsizetype kCopyChunk = 1 << 18;
// PostgreSQL counts dates from 2000-01-01.
constexpr std::int32_t kPostgresEpochJulianDay = 2451545;

// libpq allocates its results itself, so they must be released with PQclear; owning them through
// this deleter also frees them when an error is thrown.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

// Gives an empty string when there is no result or the server did not fill in that field. The text
// is copied into the QString, because libpq's pointer dies with the result.
QString errorField(const PGresult* result, int code) {
    const char* text = result ? PQresultErrorField(result, code) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

// The connection state is looked at first, so that a lost link is told apart from a statement the
// server refused. A null result means the command never got an answer; the message then comes from
// the connection and the SQLSTATE is empty.
[[noreturn]] void failWith(PGconn* connection, const QString& action, const PGresult* result) {
    QString reason;
    if (PQstatus(connection) == CONNECTION_BAD) {
        reason = QStringLiteral(
            "se ha perdido la conexión con el servidor; la próxima operación volverá a "
            "conectar");
    } else {
        const QString message = result ? errorField(result, PG_DIAG_MESSAGE_PRIMARY)
                                       : QString::fromUtf8(PQerrorMessage(connection));
        ThrowSqlError(action, errorField(result, PG_DIAG_SQLSTATE), message);
    }
    throw TarsellError(QStringLiteral("No se pudo %1: %2.").arg(action, reason));
}

// For statements without parameters, with answers in text format. It returns only on success, so
// callers can read the result without checking its status again.
PgResult run(PGconn* connection, const QString& statement, const QString& action) {
    PgResult result(PQexec(connection, statement.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        failWith(connection, action, result.get());
    }
    return result;
}

// The cursor casts its columns to these types, so the byte widths readRow() expects hold whatever
// type the table declares: 8 for a number, 4 for a date. The temporary import table uses the same
// types, to match what appendValue() writes.
QString sqlType(FieldId id) {
    switch (Field(id).type) {
        case FieldType::Number:
            return QStringLiteral("float8");
        case FieldType::Date:
            return QStringLiteral("date");
        default:
            return QStringLiteral("text");
    }
}

// The server sends integers with the highest byte first, so each step shifts the earlier bytes up.
// For the four bytes ff ff ff fe the value is 4294967294; moving it up by 32 bits and back down
// brings the sign along and gives -2. The size must be from 1 to 8, as 0 would shift by the full
// 64 bits.
std::int64_t readInteger(const char* data, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    }
    // Sign-extend the 2- and 4-byte integers.
    const int shift = 64 - 8 * size;
    return static_cast<std::int64_t>(value << shift) >> shift;
}

// A float8 travels as its IEEE bit pattern in network byte order. Copying the bits keeps them
// exact, where a cast would convert the integer's value instead.
double readDouble(const char* data) {
    const std::uint64_t bits = static_cast<std::uint64_t>(readInteger(data, 8));
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes the highest byte first, as COPY requires: 8 in 4 bytes becomes 00 00 00 08. Bits above
// the given size are dropped, so a negative number must already be in two's complement at that
// width.
void appendInteger(QByteArray& out, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// The table's records in the default order through a cursor declared in the read transaction.
class PostgresCursor : public RecordCursor {
public:
    // PostgreSQL refuses a cursor without HOLD outside a transaction block, so the caller must
    // have begun one and keep it open while reading.
    explicit PostgresCursor(PGconn* connection) : connection_(connection) {
        const QString action = QStringLiteral("leer la tabla %1").arg(kTable);
        const PgResult count(
            run(connection_, QStringLiteral("SELECT count(*) FROM %1").arg(kTable), action));
        // This result is in text format, unlike the fetched batches, so the count is parsed from
        // decimal digits.
        size_ = std::strtoull(PQgetvalue(count.get(), 0, 0), nullptr, 10);
        // readRow() finds values by position: "Auto" is column 0, the data columns follow from 1
        // in the order of DataColumns(), and the version comes last. A change to this list must be
        // made there too.
        QStringList columns{QStringLiteral("\"Auto\"::int8")};
        for (FieldId id : DataColumns()) {
            columns << QuotedName(id) + QStringLiteral("::") + sqlType(id);
        }
        columns << kVersionColumn + QStringLiteral("::int8");
        // The default order in two cursors, records without a code first: the second one
        // follows the unique index of Codnin instead of sorting the whole table.
        const QString select =
            QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns.join(u','), kTable);
        const QString parts[] = {QStringLiteral("\"Codnin\" IS NULL ORDER BY \"Auto\""),
                                 QStringLiteral("\"Codnin\" IS NOT NULL ORDER BY \"Codnin\"")};
        for (int part = 0; part < kParts; ++part) {
            run(connection_,
                QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2")
                    .arg(cursorName(part), select + parts[part]),
                action);
        }
    }

    // The answer of a batch fetched ahead is discarded first. While it is outstanding the
    // transaction status is "active" rather than "in transaction", so the test below would return
    // early and leave the cursors open.
    ~PostgresCursor() override {
        if (pending_) {
            while (PGresult* result = PQgetResult(connection_)) {
                PQclear(result);
            }
        }
        if (PQtransactionStatus(connection_) != PQTRANS_INTRANS) {
            return;  // the cursors ended with the transaction
        }
        // Only cursors not read to their end are closed: both when part_ is 0, none when it is 2.
        // The results are ignored because a destructor must not throw.
        for (int part = part_; part < kParts; ++part) {
            PQclear(PQexec(connection_, ("CLOSE " + cursorName(part)).toUtf8().constData()));
        }
    }

    std::size_t size() const override { return size_; }

    // Each call hands over one batch and, while rows may remain, has already asked for another.
    // With 3 records without a code and 1500 with one, the calls give 3, 1000 and 500 records and
    // then false. The batch is left empty at the end.
    bool next(std::vector<DeclarationRecord>& batch) override {
        batch.clear();
        while (part_ < kParts) {
            if (!pending_) {
                sendFetch();
            }
            const PgResult result(takeFetch());
            const int rows = PQntuples(result.get());
            // A full batch does not tell whether more rows follow. A cursor of exactly 1000 rows
            // is therefore asked again and answers with 0 rows, which ends it.
            if (rows < kCursorBatch) {
                ++part_;  // that cursor is done; it ends with the transaction
            }
            // This must come after part_ has moved on, because sendFetch() names the cursor from
            // it; otherwise the finished cursor would be asked again.
            if (part_ < kParts) {
                // The server reads the next batch while this one is turned into records.
                sendFetch();
            }
            // An empty answer does not end the reading: if the other cursor is still to come, its
            // FETCH is already on the way and the loop goes on to take it.
            if (rows == 0) {
                continue;
            }
            batch.resize(static_cast<std::size_t>(rows));
            for (int row = 0; row < rows; ++row) {
                readRow(result.get(), row, batch[static_cast<std::size_t>(row)]);
            }
            return true;
        }
        return false;
    }

private:
    // Expects a freshly made record, as null columns are skipped and keep their initial state.
    // next() ensures this by clearing the batch before resizing it.
    static void readRow(const PGresult* result, int row, DeclarationRecord& record) {
        const std::vector<FieldId>& columns = DataColumns();
        record.autoId = readInteger(PQgetvalue(result, row, 0), 8);
        const int versionColumn = static_cast<int>(columns.size() + 1);
        record.version = readInteger(PQgetvalue(result, row, versionColumn), 8);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int column = static_cast<int>(c + 1);
            if (PQgetisnull(result, row, column)) {
                continue;
            }
            const char* data = PQgetvalue(result, row, column);
            const FieldId id = columns[c];
            switch (Field(id).type) {
                case FieldType::Number:
                    record.setNumber(id, readDouble(data));
                    break;
                case FieldType::Date: {
                    // The value is a signed count of days from the epoch: 0 is 2000-01-01, 366 is
                    // 2001-01-01 and -1 is 1999-12-31. The sum below is done in 64 bits so that it
                    // cannot overflow.
                    const auto days = static_cast<std::int32_t>(readInteger(data, 4));
                    // "infinity" and "-infinity" are the extremes; no day of the register.
                    const bool finite = days != std::numeric_limits<std::int32_t>::max() &&
                                        days != std::numeric_limits<std::int32_t>::min();
                    record.setDate(id, finite ? DateValue::fromDate(QDate::fromJulianDay(
                                                    kPostgresEpochJulianDay + qint64(days)))
                                              : DateValue{DateValue::Kind::Unreadable, 0});
                    break;
                }
                case FieldType::Text:
                    record.setText(id, QString::fromUtf8(data, PQgetlength(result, row, column)));
                    break;
                case FieldType::Counter:
                    break;
            }
        }
    }

    void sendFetch() {
        const QByteArray fetch = QStringLiteral("FETCH FORWARD %1 FROM %2")
                                     .arg(kCursorBatch)
                                     .arg(cursorName(part_))
                                     .toUtf8();
        // The last argument asks for the rows in binary, which PQsendQuery cannot do. The call
        // returns without waiting for the answer, and no other command may be sent on this
        // connection until takeFetch() has collected it.
        if (PQsendQueryParams(connection_, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr,
                              1) != 1) {
            failWith(connection_, QStringLiteral("leer la tabla %1").arg(kTable), nullptr);
        }
        pending_ = true;
    }

    // libpq accepts a new command only after PQgetResult has returned null, hence the loop after
    // the first result. pending_ is cleared before the status check, so that after a failure the
    // destructor does not look for an answer already taken.
    PgResult takeFetch() {
        PgResult result(PQgetResult(connection_));
        while (PGresult* rest = PQgetResult(connection_)) {
            PQclear(rest);
        }
        pending_ = false;
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
            failWith(connection_, QStringLiteral("leer la tabla %1").arg(kTable), result.get());
        }
        return result;
    }

    static constexpr int kParts = 2;
    static QString cursorName(int part) { return QStringLiteral("tarsell_recorrido_%1").arg(part); }

    // Borrowed from the caller; the cursor never closes it, so the connection must outlive the
    // cursor.
    PGconn* connection_;
    std::size_t size_ = 0;
    int part_ = 0;          // the cursor being read
    bool pending_ = false;  // a FETCH sent whose answer has not been taken yet
};

// COPY in the binary format, straight into the table or, with key fields, into a temporary
// table that is then merged into it in SQL.
class PostgresCopyImport : public BulkImport {
public:
    // Leaves the connection in COPY mode, where it takes only data until finish() or the
    // destructor ends it. That is why the temporary table has to be created before the COPY
    // starts.
    PostgresCopyImport(PGconn* connection, std::vector<FieldId> fields, std::vector<FieldId> keys)
        : connection_(connection), fields_(std::move(fields)), keys_(std::move(keys)) {
        QStringList names;
        for (FieldId id : fields_) {
            names << QuotedName(id);
        }
        const QString action = QStringLiteral("importar en la tabla %1").arg(kTable);
        QString copy;
        if (keys_.empty()) {
            copy = QStringLiteral("COPY %1 (%2) FROM STDIN (FORMAT binary)")
                       .arg(kTable, names.join(QLatin1Char(',')));
        } else {
            // The extra column keeps each record's position in the import. The merge uses it to
            // pick the last of several rows with equal keys and to name a row that fails.
            QStringList columns{QStringLiteral("line int4")};
            for (FieldId id : fields_) {
                columns << QuotedName(id) + QLatin1Char(' ') + sqlType(id);
            }
            run(connection_,
                QStringLiteral("CREATE TEMPORARY TABLE tarsell_importacion (%1) ON COMMIT DROP")
                    .arg(columns.join(QLatin1Char(','))),
                action);
            copy = QStringLiteral("COPY tarsell_importacion (line,%1) FROM STDIN (FORMAT binary)")
                       .arg(names.join(QLatin1Char(',')));
        }
        const PgResult result(PQexec(connection_, copy.toUtf8().constData()));
        if (PQresultStatus(result.get()) != PGRES_COPY_IN) {
            failWith(connection_, action, result.get());
        }
        // Set only once the server has accepted the COPY; from here on the destructor has to end
        // it if finish() is not reached.
        copying_ = true;
        buffer_.reserve(kCopyChunk + 4096);
        // The signature ends in a zero byte, so its length of 11 is given explicitly; taken as a C
        // string it would lose that byte.
        buffer_.append("PGCOPY\n\377\r\n\0", 11);
        appendInteger(buffer_, 0, 4);  // flags
        appendInteger(buffer_, 0, 4);  // header extension
    }

    ~PostgresCopyImport() override {
        if (copying_) {
            // An import given up half-way: the server drops what it got, and the caller's
            // transaction is rolled back.
            PQputCopyEnd(connection_, "importación cancelada");
            // Until the answers are taken the connection stays busy and could not carry the
            // caller's rollback.
            while (PGresult* result = PQgetResult(connection_)) {
                PQclear(result);
            }
        }
    }

    // A binary row is a 2-byte field count followed by a 4-byte length and the bytes of each
    // field. With keys and five fields the count is 6, and the row opens with length 4 and the
    // line number. The values must follow the column order of the COPY statement, which was built
    // from the same fields_.
    void add(const DeclarationRecord& record) override {
        const bool keyed = !keys_.empty();
        appendInteger(buffer_, fields_.size() + (keyed ? 1 : 0), 2);
        if (keyed) {
            appendInteger(buffer_, 4, 4);
            appendInteger(buffer_, sent_, 4);
        }
        for (FieldId id : fields_) {
            appendValue(record, id);
        }
        ++sent_;
        if (buffer_.size() >= kCopyChunk) {
            send();
        }
    }

    // Refusals of copied rows come to light here, when the server answers the end of the COPY, and
    // not necessarily in add(). To be called once, after the last record.
    BulkImport::Result finish() override {
        // Stands where the next row's field count would be; as a signed 16-bit number it is -1.
        appendInteger(buffer_, 0xffff, 2);  // the end of the rows
        send();
        // Cleared before ending the COPY, so that the destructor does not try to end it a second
        // time if something below throws.
        copying_ = false;
        if (PQputCopyEnd(connection_, nullptr) != 1) {
            failWith(connection_, action(), nullptr);
        }
        while (PGresult* next = PQgetResult(connection_)) {
            PgResult result(next);
            if (PQresultStatus(next) != PGRES_COMMAND_OK) {
                // The remaining answers are taken before throwing, as the destructor no longer
                // does so. The failed result stays valid because it is owned separately from the
                // connection.
                while (PGresult* rest = PQgetResult(connection_)) {
                    PQclear(rest);
                }
                failCopy(next);
            }
        }
        if (keys_.empty()) {
            return {sent_, 0};
        }
        const std::size_t appended = merge();
        // The second number is every sent row that was not appended, including rows replaced by a
        // later one with the same keys. Ten rows of which four are appended give 4 and 6.
        return {appended, sent_ - appended};
    }

private:
    QString action() const { return QStringLiteral("importar en la tabla %1").arg(kTable); }

    void appendValue(const DeclarationRecord& record, FieldId id) {
        // A length of -1 marks a null, and no bytes follow it.
        const auto null = [this] { appendInteger(buffer_, 0xffffffff, 4); };
        switch (Field(id).type) {
            case FieldType::Number: {
                if (record.isNull(id)) {
                    return null();
                }
                const double value = record.number(id);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                appendInteger(buffer_, 8, 4);
                appendInteger(buffer_, bits, 8);
                return;
            }
            case FieldType::Date: {
                const DateValue date = record.dateValue(id);
                if (!date.isValid()) {
                    return null();
                }
                appendInteger(buffer_, 4, 4);
                // Days before the epoch are negative and are written in two's complement:
                // 1999-12-31 is day 2451544, hence -1. It cannot be mistaken for a null, because
                // the length 4 comes before it.
                appendInteger(buffer_,
                              static_cast<std::uint32_t>(date.julianDay - kPostgresEpochJulianDay),
                              4);
                return;
            }
            case FieldType::Text: {
                if (record.isNull(id)) {
                    return null();
                }
                const QByteArray text = record.text(id).toUtf8();
                // The length counts UTF-8 bytes and not characters: "año" has three characters but
                // takes 4 bytes.
                appendInteger(buffer_, static_cast<std::uint32_t>(text.size()), 4);
                buffer_.append(text);
                return;
            }
            case FieldType::Counter:
                return null();
        }
    }

    // COPY data may be cut at any point, so a chunk need not end with a row.
    void send() {
        if (buffer_.isEmpty()) {
            return;
        }
        if (PQputCopyData(connection_, buffer_.constData(), static_cast<int>(buffer_.size())) !=
            1) {
            failWith(connection_, action(), nullptr);
        }
        buffer_.clear();
    }

    bool hasField(FieldId wanted) const {
        return std::find(fields_.begin(), fields_.end(), wanted) != fields_.end();
    }

    // A failed COPY, naming the record when the server does ("COPY aeat2018, line 5").
    [[noreturn]] void failCopy(const PGresult* result) {
        static const QRegularExpression linePattern(QStringLiteral("line (\\d+)"));
        const QRegularExpressionMatch line = linePattern.match(errorField(result, PG_DIAG_CONTEXT));
        // The record is named only when rows go straight into the table. With keys the COPY fills
        // the temporary table, and refusals by the real table appear later, in the merge.
        if (line.hasMatch() && keys_.empty() && PQstatus(connection_) == CONNECTION_OK &&
            IsRecordRefusal(errorField(result, PG_DIAG_SQLSTATE), {})) {
            throw BulkRecordError(recordFailure(QStringLiteral("añadir el registro"), result),
                                  line.captured(1).toULongLong() - 1);
        }
        failWith(connection_, action(), result);
    }

    // Worded as a failure of that one record would be outside a bulk import.
    static QString recordFailure(const QString& what, const PGresult* result) {
        return QStringLiteral("No se pudo %1: %2")
            .arg(what, DescribeSqlError(errorField(result, PG_DIAG_SQLSTATE),
                                        errorField(result, PG_DIAG_MESSAGE_PRIMARY)));
    }

    // Two key values match when both are empty or both are equal; written so that the server
    // can join on it by hashing.
    QString keysMatch(const QString& left, const QString& right) const {
        QStringList terms;
        for (FieldId id : keys_) {
            const QString name = QuotedName(id);
            const QString empty = Field(id).type == FieldType::Number ? QStringLiteral("0")
                                  : Field(id).type == FieldType::Date
                                      ? QStringLiteral("DATE '2000-01-01'")
                                      : QStringLiteral("''");
            terms << QStringLiteral("(%1.%3 IS NULL) = (%2.%3 IS NULL)").arg(left, right, name)
                  << QStringLiteral("coalesce(%1.%3, %4) = coalesce(%2.%3, %4)")
                         .arg(left, right, name, empty);
        }
        return terms.join(QStringLiteral(" AND "));
    }

    // Merges the copied rows into the table; answers how many records were appended.
    std::size_t merge() {
        QStringList keyNames;
        QStringList names;
        QStringList assignments;
        for (FieldId id : keys_) {
            keyNames << QuotedName(id);
        }
        for (FieldId id : fields_) {
            names << QuotedName(id);
            // A record keeps its code when the file gives none.
            assignments << (id == FieldId::Codnin
                                ? QStringLiteral("%1=coalesce(s.%1,a.%1)").arg(QuotedName(id))
                                : QuotedName(id) + QStringLiteral("=s.") + QuotedName(id));
        }
        // Each updated record's version goes up by one, even if the imported values equal the
        // stored ones.
        assignments << kVersionColumn + QStringLiteral("=a.") + kVersionColumn +
                           QStringLiteral("+1");
        const QString keyList = keyNames.join(QLatin1Char(','));
        const QString nameList = names.join(QLatin1Char(','));
        // The last row of the file for each key, and the record it goes to: the last of the
        // table's order with those keys, or none.
        const QStringList statements = {
            QStringLiteral("CREATE TEMPORARY TABLE tarsell_origen ON COMMIT DROP AS SELECT "
                           "DISTINCT ON (%1) *, NULL::int8 AS target FROM tarsell_importacion "
                           "ORDER BY %1, line DESC")
                .arg(keyList),
            QStringLiteral("ANALYZE tarsell_origen"),
            QStringLiteral("UPDATE tarsell_origen s SET target = t.\"Auto\" FROM (SELECT "
                           "DISTINCT ON (%1) \"Auto\", %1 FROM %2 ORDER BY %1, \"Codnin\" DESC "
                           "NULLS LAST, \"Auto\" DESC) t WHERE %3")
                .arg(keyList, kTable, keysMatch(QStringLiteral("s"), QStringLiteral("t"))),
            // A refused code undoes the writes only, so the rows can still be asked about.
            QStringLiteral("SAVEPOINT tarsell_mezcla"),
            QStringLiteral("UPDATE %1 a SET %2 FROM tarsell_origen s WHERE a.\"Auto\" = s.target")
                .arg(kTable, assignments.join(QLatin1Char(','))),
        };
        // The order matters: targets are settled before anything is written, so the update cannot
        // change which rows match, and rows still without a target are exactly those to insert.
        for (const QString& statement : statements) {
            runMerge(statement);
        }
        // Inserting in line order lets the table assign "Auto" in the order of the import.
        const PgResult inserted =
            runMerge(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM tarsell_origen WHERE "
                                    "target IS NULL ORDER BY line")
                         .arg(kTable, nameList));
        run(connection_, QStringLiteral("RELEASE SAVEPOINT tarsell_mezcla"), action());
        return std::strtoull(PQcmdTuples(inserted.get()), nullptr, 10);
    }

    // Like run(), but a unique violation (SQLSTATE 23505) is traced back to its row when the
    // import includes codes; other failures are reported for the import as a whole.
    PgResult runMerge(const QString& statement) {
        PgResult result(PQexec(connection_, statement.toUtf8().constData()));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            return result;
        }
        if (errorField(result.get(), PG_DIAG_SQLSTATE) == u"23505" && hasField(FieldId::Codnin)) {
            failOnDuplicateCode(result.get());
        }
        failWith(connection_, action(), result.get());
    }

    // Names the row that claimed a code another one holds: of the rows with that code, the
    // last, as the one that fails when the rows are written one after another.
    [[noreturn]] void failOnDuplicateCode(const PGresult* failure) {
        // "Key ("Codnin")=(5) already exists.", in whatever language the server speaks.
        static const QRegularExpression valuePattern(QStringLiteral("\\)=\\((.*)\\)"));
        const QRegularExpressionMatch value =
            valuePattern.match(errorField(failure, PG_DIAG_MESSAGE_DETAIL));
        if (value.hasMatch()) {
            // After an error the server refuses queries until the transaction is rolled back to a
            // savepoint. tarsell_origen was created before this one, so it survives and can be
            // searched.
            PQclear(PQexec(connection_, "ROLLBACK TO SAVEPOINT tarsell_mezcla"));
            const QByteArray code = value.captured(1).toUtf8();
            const char* parameters[] = {code.constData()};
            const PgResult row(
                PQexecParams(connection_,
                             "SELECT line, target IS NOT NULL FROM tarsell_origen "
                             "WHERE \"Codnin\" = $1::float8 ORDER BY line DESC LIMIT 1",
                             1, nullptr, parameters, nullptr, nullptr, 0));
            if (PQresultStatus(row.get()) == PGRES_TUPLES_OK && PQntuples(row.get()) == 1) {
                const bool updating = PQgetvalue(row.get(), 0, 1)[0] == 't';
                // The line column was filled from sent_, which starts at 0, so it is already the
                // index wanted, without the subtraction failCopy() makes. The wording follows
                // whether the row was updating a record or adding one.
                throw BulkRecordError(recordFailure(updating ? QStringLiteral("guardar el registro")
                                                             : QStringLiteral("añadir el registro"),
                                                    failure),
                                      std::strtoull(PQgetvalue(row.get(), 0, 0), nullptr, 10));
            }
        }
        // Reached when the detail holds no value or no row with that code is found; the error then
        // names no record.
        failWith(connection_, action(), failure);
    }

    PGconn* connection_;
    std::vector<FieldId> fields_;
    std::vector<FieldId> keys_;
    QByteArray buffer_;
    // Rows added so far, and so also the index of the next one, counted from 0.
    std::size_t sent_ = 0;
    bool copying_ = false;
};

}  // namespace

// Returns null when the driver is missing or is not PostgreSQL's, which tells the caller that
// there is no direct path. The connection still belongs to Qt, so the object must not be used once
// the database is closed.
std::unique_ptr<PostgresDirect> PostgresDirect::attach(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type after the structure PGconn stands for.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 ||
                             qstrcmp(handle.typeName(), "PGconn*") == 0)) {
        // The variant holds the pointer itself, so data() is the address of that pointer and has
        // to be dereferenced once.
        if (auto* connection = *static_cast<PGconn* const*>(handle.data())) {
            return std::unique_ptr<PostgresDirect>(new PostgresDirect(connection));
        }
    }
    return nullptr;
}

// PQstatus gives the state libpq last noticed and does not ask the server, so a dropped link shows
// only after an operation has run into it.
bool PostgresDirect::connectionBroken() const {
    return PQstatus(connection_) == CONNECTION_BAD;
}

std::unique_ptr<RecordCursor> PostgresDirect::openCursor() {
    return std::make_unique<PostgresCursor>(connection_);
}

// Binary COPY converts nothing: 8 bytes of float8 sent to a numeric column would be refused or
// misread, so each data column must have exactly the expected type. The answer is kept after the
// first successful query; if the query throws, the next call asks again.
bool PostgresDirect::tableHasOwnTypes() {
    if (!ownTypes_) {
        const PgResult result(run(
            connection_,
            QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                           "WHERE attrelid = '%1'::regclass AND attnum > 0 AND NOT attisdropped")
                .arg(kTable),
            QStringLiteral("leer la estructura de la tabla %1").arg(kTable)));
        QHash<QString, QString> types;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            types.insert(QString::fromUtf8(PQgetvalue(result.get(), row, 0)),
                         QString::fromUtf8(PQgetvalue(result.get(), row, 1)));
        }
        bool own = true;
        for (FieldId id : DataColumns()) {
            // A column missing from the table yields an empty type name, which fits none of the
            // cases and so rules out the direct import.
            const QString type = types.value(FieldName(id));
            switch (Field(id).type) {
                case FieldType::Number:
                    own = own && type == u"double precision";
                    break;
                case FieldType::Date:
                    own = own && type == u"date";
                    break;
                default:
                    // format_type appends the length, as in "character varying(50)", hence the
                    // comparison by prefix.
                    own = own && (type.startsWith(u"character varying") || type == u"text");
                    break;
            }
        }
        ownTypes_ = own;
    }
    return *ownTypes_;
}

// Null means that the direct import cannot be used, either because there are no fields or because
// of the column types; nothing has been sent to the table then. An empty key list appends every
// record, otherwise matching ones are updated.
std::unique_ptr<BulkImport> PostgresDirect::startBulkImport(const std::vector<FieldId>& fields,
                                                            const std::vector<FieldId>& keys) {
    if (fields.empty() || !tableHasOwnTypes()) {
        return nullptr;
    }
    return std::make_unique<PostgresCopyImport>(connection_, fields, keys);
}

}  // namespace tarsell

#else  // without the client library: no direct paths

namespace tarsell {

// Answers the same as for a foreign driver, so callers need no separate case for a build without
// libpq.
std::unique_ptr<PostgresDirect> PostgresDirect::attach(const QSqlDatabase&) {
    return nullptr;
}
bool PostgresDirect::connectionBroken() const {
    return false;
}
std::unique_ptr<RecordCursor> PostgresDirect::openCursor() {
    return nullptr;
}
std::unique_ptr<BulkImport> PostgresDirect::startBulkImport(const std::vector<FieldId>&,
                                                            const std::vector<FieldId>&) {
    return nullptr;
}

}  // namespace tarsell

#endif
