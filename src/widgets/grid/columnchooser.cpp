// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/columnchooser.h"

#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridmime.h"
#include "widgets/grid/gridtexts.h"

#include <QDragEnterEvent>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarsell {

ColumnListWidget::ColumnListWidget(DataGrid* grid, QWidget* parent)
    : QListWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("columnList"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // itemChanged also fires for the changes refresh() makes while it fills the list; filling_
    // tells those from a tick by the user, and only the latter reaches the grid.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_) {
            // The list already shows the change; it is not rebuilt under the item.
            const QScopedValueRollback guard(filling_, true);
            grid_->setColumnVisible(item->data(Qt::UserRole).toInt(),
                                    item->checkState() == Qt::Checked);
        }
    });
    connect(grid, &DataGrid::columnsChanged, this, &ColumnListWidget::refresh);
    refresh();
}

// Rebuilds the list from the grid. It does nothing while filling_ is set, whether by a rebuild
// already running or by a tick being passed to the grid.
void ColumnListWidget::refresh() {
    if (filling_) {
        return;
    }
    filling_ = true;
    // Read before clear() deletes the items. The column number is kept, not the row, since rows
    // move when columns are reordered or grouped.
    const int selected = currentItem() ? currentItem()->data(Qt::UserRole).toInt() : -1;
    clear();
    // Columns in the grid's order; grouped columns are shown by their group, not here.
    QList<int> columns;
    for (int visual = 0; visual < grid_->columnCount(); ++visual) {
        columns << grid_->columnAtVisualIndex(visual);
    }
    // With visual order 2, 0, 1 and column 0 grouped, the list shows 2, then 1.
    for (int column : columns) {
        if (column < 0 || grid_->groupColumns().contains(column)) {
            continue;
        }
        // Passing the list as parent appends the item at once, so the setters below already raise
        // itemChanged.
        auto* item = new QListWidgetItem(grid_->columnCaption(column), this);
        item->setData(Qt::UserRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(grid_->isColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
        // The -1 for no selection matches nothing, as negative columns were skipped. A selected
        // column that has since been grouped leaves the list without a current item.
        if (column == selected) {
            setCurrentItem(item);
        }
    }
    filling_ = false;
}

QStringList ColumnListWidget::mimeTypes() const {
    return {kColumnDragMime};
}

// Single selection means the first item is the whole drag. The caller takes ownership of the
// released data. Its Chooser origin makes the drop handlers below refuse an item dragged back onto
// its own list.
QMimeData* ColumnListWidget::mimeData(const QList<QListWidgetItem*>& items) const {
    if (items.isEmpty()) {
        return nullptr;
    }
    return MakeColumnDrag(grid_, items.front()->data(Qt::UserRole).toInt(),
                          ColumnDragOrigin::Chooser)
        .release();
}

Qt::DropActions ColumnListWidget::supportedDropActions() const {
    return Qt::MoveAction;
}

void ColumnListWidget::dragEnterEvent(QDragEnterEvent* event) {
    const auto drag = ReadColumnDrag(event->mimeData(), grid_);
    if (drag && drag->origin == ColumnDragOrigin::Header) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Repeats the test made on entry, because the base class would otherwise judge each move by its
// own rules for items.
void ColumnListWidget::dragMoveEvent(QDragMoveEvent* event) {
    const auto drag = ReadColumnDrag(event->mimeData(), grid_);
    if (drag && drag->origin == ColumnDragOrigin::Header) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// The base class is not called, so no item is inserted from the dropped data. The header's row
// stays, and its tick follows when the grid emits columnsChanged and refresh() runs.
void ColumnListWidget::dropEvent(QDropEvent* event) {
    const auto drag = ReadColumnDrag(event->mimeData(), grid_);
    if (!drag || drag->origin != ColumnDragOrigin::Header) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A header dropped here leaves the grid.
    grid_->setColumnVisible(drag->column, false);
}

// The dialog keeps no column state: the list reads the grid when built and follows its signal
// afterwards.
ColumnChooser::ColumnChooser(DataGrid* grid, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("customization"));
    setWindowTitle(GridTexts::CustomizationCaption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* tabs = new QTabWidget(this);
    list_ = new ColumnListWidget(grid, tabs);
    tabs->addTab(list_, GridTexts::CustomizationColumnsPage);
    layout->addWidget(tabs);
    resize(220, 340);
}

}  // namespace tarsell
