// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/tableorder.h"

#include <exception>
#include <utility>

namespace tarsell {

namespace {

// Whether the reader told another row count than `size` (nothing told is no difference).
bool countDiffers(const std::shared_future<std::size_t>& told, std::size_t size) {
    try {
        return told.valid() && told.get() != size;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TableOrder::~TableOrder() {
    forgetReader();
}

void TableOrder::start(DeclarationStore& store, OrderLoad&& load) {
    forgetReader();
    store_ = &store;
    order_ = std::move(load.head);
    pendingCount_ = load.count.share();
    pending_ = std::move(load.rest);
    restGate_ = std::move(load.restGate);
}

void TableOrder::load(DeclarationStore& store) {
    forgetReader();
    store_ = &store;
    order_ = store.loadOrder();
}

void TableOrder::clear() {
    forgetReader();
    store_ = nullptr;
    order_.clear();
}

void TableOrder::resumeReading() const {
    if (restGate_) {
        restGate_->open();
    }
}

void TableOrder::forgetReader() {
    resumeReading();
    restGate_.reset();
    pendingCount_ = {};
    pending_ = {};  // waits for the reader to finish
}

const std::vector<std::int64_t>& TableOrder::whole() const {
    if (pending_.valid()) {
        resumeReading();
        std::future<std::vector<std::int64_t>> pending = std::move(pending_);
        const std::shared_future<std::size_t> told = std::exchange(pendingCount_, {});
        try {
            order_ = pending.get();
        } catch (const std::exception&) {
            // The other connection failed after the first page: read again on this one.
            order_ = store_->loadOrder();
            if (countDiffers(told, order_.size()) && onRecounted) {
                onRecounted();  // another seat changed the table in between
            }
        }
    }
    return order_;
}

int TableOrder::count() const {
    if (pending_.valid() && pendingCount_.valid()) {
        try {
            return static_cast<int>(pendingCount_.get());
        } catch (const std::exception&) {
            // counted from the whole order below
        }
    }
    return static_cast<int>(whole().size());
}

}  // namespace tarsell
