// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/tablerefresh.h"

#include "core/error.h"
#include "register/datamodule.h"
#include "widgets/base/messages.h"
#include "widgets/grid/datagrid.h"

namespace tarsell {

// Ties the grid's refresh signal to the data module, with `window` as the connection's context so
// that it ends with that window; the handler catches TarsellError before it can unwind through
// Qt's signal delivery.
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
