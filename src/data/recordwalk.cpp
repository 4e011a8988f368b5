#include "data/recordwalk.h"

#include "data/faultpoint.h"

#include <algorithm>
#include <span>

namespace tarsell {

RecordWalk::RecordWalk(DeclarationStore& store, const QDate& today) : store_(store), today_(today) {
    store_.beginReadTransaction();
    try {
        order_ = store_.loadOrder();
    } catch (...) {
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
        store_.endReadTransaction();
    } catch (...) {
        // Nothing was changed, and ending a read cannot lose anything; the connection's own
        // failure shows at its next use.
    }
}

const DeclarationRecord* RecordWalk::next() {
    while (position_ < order_.size()) {
        if (position_ == batchStart_ + batch_.size() || batch_.empty()) {
            batchStart_ = position_;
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

}  // namespace tarsell
