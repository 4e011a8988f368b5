// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's columns: names, visibility, widths, order and alignment.

#include "widgets/grid/datagrid.h"

#include "widgets/grid/gridcolumnnames.h"
#include "widgets/grid/gridfooter.h"
#include "widgets/grid/gridheader.h"
#include "widgets/grid/gridtableview.h"

#include <algorithm>

namespace tarsell {

// Column operations are handed to whichever object holds the state: the model keeps captions and
// alignment, the table view and its header keep hiding, widths and order. Columns are named by
// logical number, which stays the same when a column is moved. Visual places are counted without
// the leading indentation section, so they are one less than the header's own. Changes that alter
// what the footer shows also repaint it.
int DataGrid::columnCount() const {
    return model_->sourceColumnCount();
}

QString DataGrid::columnCaption(int column) const {
    return model_->columnCaption(column);
}

QString DataGrid::columnName(int column) const {
    return GridColumnName(*model_, column);
}

int DataGrid::columnByName(const QString& name) const {
    return GridColumnByName(*model_, name);
}

bool DataGrid::isColumnVisible(int column) const {
    // The range test comes first, so a number such as the -1 of a failed name lookup is simply not
    // visible and does not reach the view.
    return column >= 0 && column < columnCount() && !view_->isColumnHidden(column);
}

void DataGrid::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= columnCount() || isColumnVisible(column) == visible) {
        return;
    }
    // Read before hiding, so the answer can't depend on what hiding does to the focus.
    const bool wasFocused = view_->focusedColumn() == column;
    view_->setColumnHidden(column, !visible);
    if (wasFocused && !visible) {
        view_->setFocusedColumn(view_->firstVisibleColumn());
    }
    footer_->update();
    Q_EMIT columnsChanged();
}

int DataGrid::columnWidth(int column) const {
    // A hidden section has size 0 in a Qt header; the view is then asked for the width instead.
    return view_->gridHeader()->sectionSize(column) > 0 ? view_->gridHeader()->sectionSize(column)
                                                        : view_->columnWidth(column);
}

void DataGrid::setColumnWidth(int column, int width) {
    if (column >= 0 && column < columnCount() && width > 0) {
        view_->setColumnWidth(column, width);
    }
}

int DataGrid::visualIndex(int column) const {
    if (column < 0 || column >= columnCount()) {
        return -1;
    }
    // The group indentation is the first section and no column of the grid.
    return view_->gridHeader()->visualIndex(column) - 1;
}

int DataGrid::columnAtVisualIndex(int visual) const {
    if (visual < 0 || visual >= columnCount()) {
        return -1;
    }
    // The reverse of visualIndex(): place 2 is read from header section 3.
    return view_->gridHeader()->logicalIndex(visual + 1);
}

void DataGrid::moveColumn(int column, int visual) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    GridHeader* header = view_->gridHeader();
    // With five columns, a request for place 9 is clamped to 4 and becomes section 5; a negative
    // one becomes section 1, just after the indentation. The check above also guarantees at least
    // one column, so the clamp's bounds are in order.
    const int to = std::clamp(visual, 0, columnCount() - 1) + 1;
    const int from = header->visualIndex(column);
    if (from != to) {
        header->moveSection(from, to);
    }
}

std::optional<Qt::Alignment> DataGrid::columnAlignment(int column) const {
    return model_->columnAlignment(column);
}

void DataGrid::setColumnAlignment(int column, std::optional<Qt::Alignment> alignment) {
    model_->setColumnAlignment(column, alignment);
    footer_->update();
}

void DataGrid::bestFit(int column) {
    // bestFitAll() relies on this test to pass over hidden columns.
    if (isColumnVisible(column)) {
        view_->resizeColumnToContents(column);
    }
}

void DataGrid::bestFitAll() {
    for (int column = 0; column < columnCount(); ++column) {
        bestFit(column);
    }
}

}  // namespace tarsell
