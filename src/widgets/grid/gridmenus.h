// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <memory>

class QMenu;
class QModelIndex;
class QPoint;

namespace tarsell {

class ColumnChooser;
class DataGrid;

// The grid's right-click menus (column header, footer and group footer, group-by box and group
// rows) and the column customisation windows they open: the field chooser and the quick
// customisation list of the header's corner button.
class GridMenus {
public:
    explicit GridMenus(DataGrid& grid);
    ~GridMenus();
    GridMenus(const GridMenus&) = delete;
    GridMenus& operator=(const GridMenus&) = delete;

    std::unique_ptr<QMenu> headerMenu(int column);
    std::unique_ptr<QMenu> footerMenu(int column, int groupFooterRow = -1);
    std::unique_ptr<QMenu> groupByBoxMenu(int column);
    // Shows the menu of a group or group footer row at a cell; false for a record's row, which
    // has no menu of the grid's own.
    bool showForCell(const QModelIndex& index, const QPoint& globalPos);
    static void exec(std::unique_ptr<QMenu> menu, const QPoint& globalPos);

    ColumnChooser* showColumnChooser();
    void showQuickCustomization();

private:
    DataGrid& grid_;
    QPointer<ColumnChooser> chooser_;
};

}  // namespace tarsell
