// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace tarsell {

class DataGrid;
class DataModule;

// Wires the grid's "Actualizar datos" to the declaration table: pending writes are made durable
// and the table is read again from the store, so the grid shows what other seats added,
// changed or removed. While a record is being edited nothing is read again. A failure is
// reported over `window`.
void RefreshTableOnRequest(DataGrid& grid, DataModule& data, QWidget* window);

}  // namespace tarsell
