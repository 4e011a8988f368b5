// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridviewstate.h"

class QSettings;

namespace tarsell {

class DataGrid;

// Binds a grid to its saved views: what a view keeps of the grid, and the grid set up as a view
// says (columns found again by name; the ones the view does not know stay out of sight).
class GridViewBinding {
public:
    static GridViewState capture(const DataGrid& grid);
    static void apply(DataGrid& grid, const GridViewState& state);
};

void SaveGridView(const DataGrid& grid, QSettings& settings,
                  const QString& viewName = kDefaultViewName);
// Restores the stored view as far as it can; false when there is none. Never throws.
bool RestoreGridView(DataGrid& grid, QSettings& settings,
                     const QString& viewName = kDefaultViewName);

}  // namespace tarsell
