// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/rowcache.h"

#include "register/store.h"
#include "register/tableorder.h"

#include <algorithm>
#include <exception>

namespace tarsell {

RowCache::RowCache(const TableOrder& order, const std::function<QDate()>& today)
    : order_(order), today_(today) {}

void RowCache::clear() {
    rows_.clear();
    firstPage_.clear();
    firstPageDerived_.clear();
    pendingFirstPage_ = {};  // read before whatever made the cache stale
}

void RowCache::adoptFirstPage(std::future<std::vector<DeclarationRecord>> records) {
    pendingFirstPage_ = std::move(records);
}

const std::vector<std::int64_t>& RowCache::countersUpTo(int row) const {
    const std::vector<std::int64_t>& known = order_.known();
    return static_cast<std::size_t>(row) < known.size() ? known : order_.whole();
}

const DeclarationRecord& RowCache::at(int row) {
    if (const DeclarationRecord* record = find(row)) {
        return *record;
    }
    // Views scroll through neighbouring rows: the rest of the page comes along.
    const int first = row / kPageSize * kPageSize;
    const int last = std::min(first + kPageSize, static_cast<int>(countersUpTo(row).size()));
    std::vector<int> page;
    page.reserve(static_cast<std::size_t>(last - first));
    for (int index = first; index < last; ++index) {
        page.push_back(index);
    }
    read(page);
    return *find(row);
}

const DeclarationRecord* RowCache::find(int row) {
    if (pendingFirstPage_.valid()) {
        takeFirstPage();
    }
    const auto index = static_cast<std::size_t>(row);
    if (index < firstPage_.size() && firstPage_[index].autoId != 0) {
        DeclarationRecord& record = firstPage_[index];
        if (!firstPageDerived_[index]) {
            record.derived = haciendaCalcFields(record, today_());
            firstPageDerived_[index] = true;
        }
        return &record;
    }
    const auto found = rows_.find(row);
    if (found == rows_.end()) {
        return nullptr;
    }
    found->second.lastUse = ++useCounter_;
    return &found->second.record;
}

void RowCache::takeFirstPage() {
    std::future<std::vector<DeclarationRecord>> pending = std::move(pendingFirstPage_);
    try {
        firstPage_ = pending.get();
    } catch (const std::exception&) {
        return;  // read as any other page
    }
    // Kept where they came: copying a page of records costs more than reading it. Their
    // derived fields are computed as each row is first wanted; most are never shown.
    const std::vector<std::int64_t>& known = order_.known();
    for (std::size_t i = 0; i < firstPage_.size(); ++i) {
        // Only where the order read since still has that record there.
        if (i >= known.size() || firstPage_[i].autoId != known[i]) {
            firstPage_[i].autoId = 0;
        }
    }
    firstPageDerived_.assign(firstPage_.size(), false);
}

void RowCache::read(const std::vector<int>& rows) {
    if (rows.empty()) {
        return;
    }
    const std::vector<std::int64_t>& counters =
        countersUpTo(*std::max_element(rows.begin(), rows.end()));
    std::vector<int> missing;
    std::vector<std::int64_t> ids;
    for (int row : rows) {
        if (!find(row)) {
            missing.push_back(row);
            ids.push_back(counters[static_cast<std::size_t>(row)]);
        }
    }
    if (missing.empty()) {
        return;
    }
    makeRoomFor(missing.size());
    std::vector<DeclarationRecord> records;
    store_->fetch(ids, records);
    const QDate today = today_();
    for (std::size_t i = 0; i < missing.size(); ++i) {
        CachedRow& cached = rows_[missing[i]];
        cached.record = std::move(records[i]);
        cached.record.derived = haciendaCalcFields(cached.record, today);
        cached.lastUse = ++useCounter_;
    }
}

void RowCache::makeRoomFor(std::size_t count) {
    if (rows_.empty() || rows_.size() + count <= kMaxRows) {
        return;
    }
    // Keep the most recently used half; the rows being read come in after.
    std::vector<std::uint64_t> uses;
    uses.reserve(rows_.size());
    for (const auto& [row, cached] : rows_) {
        uses.push_back(cached.lastUse);
    }
    const std::size_t keep = std::min(rows_.size(), kMaxRows / 2);
    std::nth_element(uses.begin(), uses.end() - static_cast<std::ptrdiff_t>(keep), uses.end());
    const std::uint64_t threshold = uses[uses.size() - keep];
    std::erase_if(rows_,
                  [threshold](const auto& entry) { return entry.second.lastUse < threshold; });
}

}  // namespace tarsell
