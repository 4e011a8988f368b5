// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/store.h"

#include <algorithm>

namespace tarsell {

// Stores that cannot ask the engine read every record; the SQL store asks in one statement.

std::int64_t DeclarationStore::highestCounter() {
    const std::vector<std::int64_t> ids = loadOrder();
    return ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
}

std::size_t DeclarationStore::codeRecordsAbove(std::int64_t counter) {
    std::vector<std::int64_t> uncoded;
    std::vector<DeclarationRecord> records;
    fetch(loadOrder(), records);
    for (const DeclarationRecord& record : records) {
        if (record.autoId > counter && record.isNull(FieldId::Codnin))
            uncoded.push_back(record.autoId);
    }
    if (uncoded.empty())
        return 0;
    std::sort(uncoded.begin(), uncoded.end());
    std::int64_t next = nextFreeCode();
    fetch(uncoded, records);
    for (DeclarationRecord& record : records) {
        record.setNumber(FieldId::Codnin, static_cast<double>(next++));
        update(record);
    }
    return uncoded.size();
}

}  // namespace tarsell
