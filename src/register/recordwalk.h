// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"
#include "register/store.h"

#include <QDate>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarsell {

// Walks the records of the declaration table (all of them in the default order, ascending
// Codnin, or the ones a view shows in its order) inside
// one read transaction, so that the walk sees one committed state of the table even while
// another program commits changes, and never moves the shared cursor. The constructor takes
// the read lock and reads the order, so a locked or unreadable table fails there, before the
// caller has written anything.
class RecordWalk {
public:
    // Derived fields (ages) are computed for `today`. The store must not be inside another
    // transaction.
    RecordWalk(DeclarationStore& store, const QDate& today);
    // Walks the given records in the given order (a view's rows as it shows them); records
    // deleted since the ids were read are left out.
    RecordWalk(DeclarationStore& store, const QDate& today, std::vector<std::int64_t> ids);
    ~RecordWalk();
    RecordWalk(const RecordWalk&) = delete;
    RecordWalk& operator=(const RecordWalk&) = delete;

    std::size_t size() const { return cursor_ ? cursor_->size() : order_.size(); }

    // The next record with its derived fields, or nullptr after the last one. The pointer is
    // valid until the next call.
    const DeclarationRecord* next();

private:
    static constexpr std::size_t kBatch = 256;

    const DeclarationRecord* nextFromCursor();

    DeclarationStore& store_;
    // The whole table through the store's cursor when it has one; otherwise `order_` is read
    // first and the records fetched a batch at a time.
    std::unique_ptr<RecordCursor> cursor_;
    QDate today_;
    std::vector<std::int64_t> order_;
    std::vector<DeclarationRecord> batch_;
    std::size_t batchStart_ = 0;
    std::size_t position_ = 0;
};

}  // namespace tarsell
