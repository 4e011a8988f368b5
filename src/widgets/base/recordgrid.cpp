// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/base/recordgrid.h"

#include <algorithm>

namespace tarsell {

// Keeps a table view's selected column even when there is no current cell. The column of each
// valid current cell is stored, and selectedColumn falls back on it.
RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent) {}

int RecordGrid::selectedColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : selectedColumn_;
}

void RecordGrid::setSelectedColumn(int column) {
    const int count = fieldCount();
    // With 5 columns, 9 becomes 4 and -1 becomes 0. Without columns the clamp's range would be
    // inverted, hence the direct 0.
    selectedColumn_ = count > 0 ? std::clamp(column, 0, count - 1) : 0;
    if (model() == nullptr || model()->rowCount(rootIndex()) == 0) {
        return;
    }
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    setCurrentIndex(model()->index(row, selectedColumn_, rootIndex()));
}

int RecordGrid::fieldCount() const {
    return model() != nullptr ? model()->columnCount(rootIndex()) : 0;
}

void RecordGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Losing the current cell leaves the stored column alone.
    if (current.isValid()) {
        selectedColumn_ = current.column();
    }
}

}  // namespace tarsell
