// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/grid/gridnavigator.h"

#include <QObject>
#include <QVariant>

namespace tarsell {

class GridFocusKeeper;
class GridModel;
class GridTableView;

// What the record navigator's buttons do to the grid: moving the focus over the rows, keeping
// a bookmark of a record (by its key column) and going back to it, and the "record n of m" it
// shows. "Actualizar datos" and "Filtrar" are passed on to whoever shows the data.
class GridRecordNavigation : public QObject {
    Q_OBJECT

public:
    GridRecordNavigation(GridModel& model, GridTableView& view, GridNavigator& navigator,
                         const GridFocusKeeper& focus, QObject* parent = nullptr);

    void navigate(NavigatorButton which, int keyColumn);
    void forgetBookmark();
    // Shows the focused record's place among the rows that pass the filter.
    void updateRecordInfo();

Q_SIGNALS:
    void refreshRequested();
    void filterRequested();

private:
    int pageRows() const;

    GridModel& model_;
    GridTableView& view_;
    GridNavigator& navigator_;
    const GridFocusKeeper& focus_;
    QVariant bookmark_;
};

}  // namespace tarsell
