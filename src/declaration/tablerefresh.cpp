// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/tablerefresh.h"

#include "data/datamodule.h"
#include "data/error.h"
#include "framework/grid/datagrid.h"
#include "framework/messages.h"

namespace tarsell {

// Answers the grid's refresh requests and shows a failure as a message. `window` is the
// connection's context, so the connection ends with it; `data` is held by reference and must
// outlive the connection.
void RefreshTableOnRequest(DataGrid& grid, DataModule& data, QWidget* window) {
    QObject::connect(&grid, &DataGrid::refreshRequested, window, [&data, window] {
        try {
            data.FlushAndRefresh();
        } catch (const TarsellError& error) {
            Messages::showError(error.message(), window);
        }
    });
}

}  // namespace tarsell
