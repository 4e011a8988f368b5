#pragma once

#include "data/record.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarsell {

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

    // Writes every stored field of a record over the one with the same counter; fails when
    // that record no longer exists.
    virtual void update(const DeclarationRecord& record) = 0;

    virtual void remove(std::int64_t id) = 0;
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
