// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/recordwalk.h"

#include "core/faultpoint.h"

#include <algorithm>
#include <span>

namespace tarsell {

// Steps through records inside a read transaction that the constructor opens and the destructor
// ends. Batches come from the store's cursor if there is one, otherwise from fetching the ids in
// `order_`. `position_` counts the records passed and `batchStart_` is where the current batch
// begins, so their difference is the index into the batch. A constructor that fails after opening
// the transaction ends it itself, since no destructor runs then.
RecordWalk::RecordWalk(DeclarationStore& store, const QDate& today) : store_(store), today_(today) {
    store_.beginReadTransaction();
    try {
        cursor_ = store_.openCursor();
        if (!cursor_) {
            order_ = store_.loadOrder();
        }
    } catch (...) {
        cursor_.reset();
        store_.endReadTransaction();
        throw;
    }
}

RecordWalk::RecordWalk(DeclarationStore& store, const QDate& today, std::vector<std::int64_t> ids)
    : store_(store), today_(today), order_(std::move(ids)) {
    store_.beginReadTransaction();
}

RecordWalk::~RecordWalk() {
    try {
        cursor_.reset();  // closed while its transaction is still open
        store_.endReadTransaction();
    } catch (...) {
        // Nothing was changed, and ending a read cannot lose anything; the connection's own
        // failure shows at its next use.
    }
}

const DeclarationRecord* RecordWalk::next() {
    if (cursor_) {
        return nextFromCursor();
    }
    while (position_ < order_.size()) {
        if (position_ == batchStart_ + batch_.size() || batch_.empty()) {
            batchStart_ = position_;
            // With 600 ids the batches start at 0, 256 and 512, and the last one holds 88.
            const std::size_t count = std::min(kBatch, order_.size() - position_);
            store_.fetch(std::span(order_).subspan(position_, count), batch_);
        }
        DeclarationRecord& record = batch_[position_ - batchStart_];
        ++position_;
        FaultPoint("walk-row", static_cast<std::int64_t>(position_));
        if (record.autoId == 0) {
            continue;  // cannot happen inside the transaction; kept safe all the same
        }
        record.derived = haciendaCalcFields(record, today_);
        return &record;
    }
    return nullptr;
}

const DeclarationRecord* RecordWalk::nextFromCursor() {
    if (position_ == batchStart_ + batch_.size()) {
        batchStart_ = position_;
        if (!cursor_->next(batch_)) {
            // With the batch empty, the test above holds again, so another call after the end asks
            // the cursor once more instead of indexing an old batch.
            batch_.clear();
            return nullptr;
        }
    }
    DeclarationRecord& record = batch_[position_ - batchStart_];
    ++position_;
    FaultPoint("walk-row", static_cast<std::int64_t>(position_));
    record.derived = haciendaCalcFields(record, today_);
    return &record;
}

}  // namespace tarsell
