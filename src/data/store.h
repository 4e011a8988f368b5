#pragma once

#include "data/error.h"
#include "data/record.h"

#include <QString>
#include <cstdint>
#include <functional>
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

// Where the declaration table lives. The dataset and the bulk tools speak only to this
// interface, so SQLite and PostgreSQL installations run the same code.
class DeclarationStore {
public:
    virtual ~DeclarationStore() = default;

    // The counters of every record in the table's default order: ascending Codnin.
    virtual std::vector<std::int64_t> loadOrder() = 0;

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
