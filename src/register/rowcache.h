// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"

#include <QDate>
#include <cstdint>
#include <functional>
#include <future>
#include <unordered_map>
#include <vector>

namespace tarsell {

class DeclarationStore;
class TableOrder;

// The one cache of records between the store and every view: records by row index, with their
// derived fields, read a page at a time and the least recently used dropped first. The first
// rows of the first page may come from the reader of the table's order, kept as they came.
class RowCache {
public:
    static constexpr int kPageSize = 256;
    static constexpr std::size_t kMaxRows = 4096;
    // Rows a window shows at once: those of the first page read with the table's order.
    static constexpr int kScreenful = 64;

    // Rows are counted in `order`; ages up to the day `today` tells. Both must outlive the cache.
    RowCache(const TableOrder& order, const std::function<QDate()>& today);

    void setStore(DeclarationStore* store) { store_ = store; }
    // Forgets every record, also the first page still on its way.
    void clear();
    // The first records of the order's first page, as its reader will give them.
    void adoptFirstPage(std::future<std::vector<DeclarationRecord>> records);

    // A row of the order; reads its page when it is not cached. The reference holds until the
    // next read of a row that is not cached.
    const DeclarationRecord& at(int row);
    // Reads in one go those of the rows (all of the order) that are not cached.
    void read(const std::vector<int>& rows);

private:
    struct CachedRow {
        DeclarationRecord record;
        std::uint64_t lastUse = 0;
    };

    const DeclarationRecord* find(int row);
    void takeFirstPage();
    const std::vector<std::int64_t>& countersUpTo(int row) const;
    void makeRoomFor(std::size_t count);

    const TableOrder& order_;
    const std::function<QDate()>& today_;
    DeclarationStore* store_ = nullptr;
    std::unordered_map<int, CachedRow> rows_;
    std::uint64_t useCounter_ = 0;
    // The first page as the order's reader read it; a record whose counter is 0 here is not.
    std::vector<DeclarationRecord> firstPage_;
    std::vector<bool> firstPageDerived_;
    std::future<std::vector<DeclarationRecord>> pendingFirstPage_;
};

}  // namespace tarsell
