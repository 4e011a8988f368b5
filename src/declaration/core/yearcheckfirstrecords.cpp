// SPDX-License-Identifier: GPL-3.0-or-later
// The year check's table of the first record of each child: open addressing over two 64-bit
// digests of the key, as it runs for every record of the register.
#include "declaration/core/yearcheck.h"

#include <QHashFunctions>
#include <algorithm>
#include <utility>

namespace tarsell {

void YearCheck::FirstRecords::reserve(std::size_t count) {
    std::size_t slots = 16;
    while (2 * slots < 3 * count) {  // at most two thirds full
        slots *= 2;
    }
    if (slots > slots_.size()) {
        grow(slots);
    }
}

void YearCheck::FirstRecords::grow(std::size_t slots) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
    const std::size_t mask = slots - 1;
    for (const Slot& slot : old) {
        if (slot.first != 0) {
            std::size_t at = slot.first & mask;
            while (slots_[at].first != 0) {
                at = (at + 1) & mask;
            }
            slots_[at] = slot;
        }
    }
}

std::optional<double> YearCheck::FirstRecords::findOrInsert(QStringView key, double code) {
    if (3 * (used_ + 1) > 2 * slots_.size()) {
        grow(std::max<std::size_t>(16, 2 * slots_.size()));
    }
    const std::uint64_t first =
        std::max<std::uint64_t>(1, qHash(key, std::size_t(0x9e3779b97f4a7c15ULL)));
    const std::uint64_t second = qHash(key, std::size_t(0xc2b2ae3d27d4eb4fULL));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = first & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.first == 0) {
            slot = {first, second, code};
            ++used_;
            return std::nullopt;
        }
        if (slot.first == first && slot.second == second) {
            return slot.code;
        }
    }
}

}  // namespace tarsell
