// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/store.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace tarsell {

// The counters of the table's rows in its default order. Right after start() only the first
// page may be known, the rest being read on another connection while the program builds its
// windows: the row count waits only for the reader's count, and whole() waits for the rest.
class TableOrder {
public:
    TableOrder() = default;
    ~TableOrder();  // lets the reader go on and waits for it
    TableOrder(const TableOrder&) = delete;
    TableOrder& operator=(const TableOrder&) = delete;

    // Takes over an order being read; `store` reads it again should the reader fail.
    void start(DeclarationStore& store, OrderLoad&& load);
    // Reads the whole order at once.
    void load(DeclarationStore& store);
    void clear();

    // The counters known so far: the first page, or all of them.
    const std::vector<std::int64_t>& known() const { return order_; }
    // Every counter; waits for the part still being read.
    const std::vector<std::int64_t>& whole() const;
    int count() const;
    bool isEmpty() const { return order_.empty(); }

    // Lets the reader go on with the rest now instead of after a while.
    void resumeReading() const;

    // Called when reading the order again (after the reader failed) found another number of
    // rows than the reader had told: views must take every row anew.
    std::function<void()> onRecounted;

private:
    void forgetReader();

    DeclarationStore* store_ = nullptr;
    mutable std::vector<std::int64_t> order_;
    mutable std::future<std::vector<std::int64_t>> pending_;
    // How many rows there are while the order is being read.
    mutable std::shared_future<std::size_t> pendingCount_;
    // Holds the reader before the rest of the order.
    std::shared_ptr<ReadGate> restGate_;
};

}  // namespace tarsell
