// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <span>

namespace tarsell {

// A table model whose rows are read from storage implements this so that a view can have the
// rows it is about to show read in one go (a sorted view shows rows from all over the table).
class RowPrefetch {
public:
    virtual ~RowPrefetch() = default;
    virtual void prefetchRows(std::span<const int> rows) const = 0;
};

}  // namespace tarsell
