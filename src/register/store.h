// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/error.h"
#include "register/readgate.h"
#include "register/record.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QObject;

namespace tarsell {

// An update or delete refused because another seat changed or deleted the record since it was
// read. `currentVersion` is the record's version now, or empty when it no longer exists.
class StaleRecordError : public TarsellError {
public:
    StaleRecordError(const QString& message, std::optional<std::int64_t> currentVersion)
        : TarsellError(message), currentVersion_(currentVersion) {}
    std::optional<std::int64_t> currentVersion() const { return currentVersion_; }

private:
    std::optional<std::int64_t> currentVersion_;
};

// Every record of the table in the default order (ascending Codnin), a batch at a time,
// inside the caller's read transaction, without holding more than one batch in memory.
class RecordCursor {
public:
    virtual ~RecordCursor() = default;
    // How many records the walk will give.
    virtual std::size_t size() const = 0;
    // The next records (counter, stored fields and version); false after the last one.
    virtual bool next(std::vector<DeclarationRecord>& batch) = 0;
};

// A failure of one of the records handed to a BulkImport: `index` counts them from 0 in the
// order they were added.
class BulkRecordError : public RecordRefusedError {
public:
    BulkRecordError(const QString& message, std::size_t index)
        : RecordRefusedError(message), index_(index) {}
    std::size_t index() const { return index_; }

private:
    std::size_t index_;
};

// Writes many imported records at once, inside the caller's transaction. Each record carries
// the imported fields only, already checked by the caller against the register's rules (they
// are not checked again); with key fields, the record whose keys match (the last of the
// table's order when several do) is updated in those fields, a later record with the same
// keys as an earlier one wins, and the others are appended. A record the database refuses is
// reported by add() or by finish().
class BulkImport {
public:
    virtual ~BulkImport() = default;
    virtual void add(const DeclarationRecord& record) = 0;
    struct Result {
        std::size_t appended = 0;
        std::size_t updated = 0;
    };
    // Sends what is left and merges. The caller's transaction undoes whatever was written
    // when add() or finish() fails.
    virtual Result finish() = 0;
};

// The table's order being read while its reader goes on with other work: `head` holds the first
// counters at once, `headRecords` the records of the first of them (as many as were asked for,
// a screenful) as fetch() gives them, `count` how many rows
// there are in all, and `rest` the whole order (head included) when it is ready. All come from
// one read of the table. Without a shared state in `rest`, `head` is all; without one in
// `headRecords`, the reader fetches them itself. The rest is read once `restGate` is opened (or
// after a short while), so that it does not compete with the window showing the first page.
struct OrderLoad {
    std::vector<std::int64_t> head;
    std::future<std::vector<DeclarationRecord>> headRecords;
    std::future<std::size_t> count;
    std::future<std::vector<std::int64_t>> rest;
    std::shared_ptr<ReadGate> restGate;
};

// Where the declaration table lives. The dataset and the bulk tools speak only to this
// interface, so SQLite and PostgreSQL installations run the same code.
class DeclarationStore {
public:
    virtual ~DeclarationStore() = default;

    // The counters of every record in the table's default order: ascending Codnin.
    virtual std::vector<std::int64_t> loadOrder() = 0;
    // The same order, of which only the first `headSize` counters are waited for, and the
    // records of the first `headRecords` of them; stores that cannot read on another
    // connection read the order all at once.
    virtual OrderLoad startLoadingOrder(std::size_t headSize, std::size_t headRecords) {
        (void)headSize;
        (void)headRecords;
        return {loadOrder(), {}, {}, {}, {}};
    }

    // Reads the records with the given counters, in the same order; a counter whose record
    // no longer exists leaves its entry with autoId 0.
    virtual void fetch(std::span<const std::int64_t> ids, std::vector<DeclarationRecord>& out) = 0;

    // Inserts a record and answers the counter the table gave it.
    virtual std::int64_t insert(const DeclarationRecord& record) = 0;

    // Writes every stored field of a record over the one with the same counter and version
    // and counts the version up; fails with a StaleRecordError when that record no longer
    // exists or another seat has changed it since it was read.
    virtual void update(const DeclarationRecord& record) = 0;

    virtual void remove(std::int64_t id) = 0;
    // Deletes the record if it still has the version it was read with; a record already gone
    // is not an error, one changed since fails with a StaleRecordError.
    virtual void removeIfUnchanged(std::int64_t id, std::int64_t version) = 0;
    // One more than the highest Codnin in the table (1 when empty), as committed now.
    virtual std::int64_t nextFreeCode() = 0;
    // The highest counter of the table's records, 0 when it has none: records added later
    // have higher ones.
    virtual std::int64_t highestCounter();
    // Gives the records with a counter above `counter` that have no Codnin the next free codes,
    // in the order they were added (as "Añadir" numbers one record after another); answers
    // how many got one.
    virtual std::size_t codeRecordsAbove(std::int64_t counter);
    virtual void removeAll() = 0;

    // Makes every committed change durable on disk.
    virtual void flush() = 0;

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // A transaction that only reads and sees one committed state of the table from its first
    // read to its end, whatever other connections commit meanwhile; it holds the engine's read
    // lock from the start, so a locked table fails here rather than part-way through a walk.
    virtual void beginReadTransaction() { beginTransaction(); }
    virtual void endReadTransaction() { rollback(); }

    // A cursor over every record in the default order, or nothing when this store reads by
    // counters only (RecordWalk then reads the order and fetches batches).
    virtual std::unique_ptr<RecordCursor> openCursor() { return nullptr; }

    // A bulk writer for the given fields (and key fields among them), or nothing when this
    // store imports through insert() and update() one record at a time.
    virtual std::unique_ptr<BulkImport> startBulkImport(const std::vector<FieldId>& fields,
                                                        const std::vector<FieldId>& keys) {
        (void)fields;
        (void)keys;
        return nullptr;
    }

    // Where the data is, for messages: a file path or a server description.
    virtual QString location() const = 0;

    // Calls onChange, on context's thread, when another connection commits a change to the
    // table; stores that cannot tell never call it.
    virtual void watchChanges(QObject* context, std::function<void()> onChange) = 0;
};

// Runs a block of changes as one transaction: rolled back unless commit() was reached.
class StoreTransaction {
public:
    explicit StoreTransaction(DeclarationStore& store) : store_(store) {
        store_.beginTransaction();
    }
    ~StoreTransaction() {
        if (!done_) {
            try {
                store_.rollback();
            } catch (...) {
                // The connection is already failing; the error that got us here is the one
                // the user needs to see.
            }
        }
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    void commit() {
        store_.commit();
        done_ = true;
    }

private:
    DeclarationStore& store_;
    bool done_ = false;
};

}  // namespace tarsell
