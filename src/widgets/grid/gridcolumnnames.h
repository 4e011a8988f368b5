// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tarsell {

class GridModel;

// Saved views and saved filters name a column by its caption; names are found again without
// regard to case. -1 when no column has the name.
QString GridColumnName(const GridModel& model, int column);
int GridColumnByName(const GridModel& model, const QString& name);

}  // namespace tarsell
