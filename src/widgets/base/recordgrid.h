// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTableView>

namespace tarsell {

// The record grid of the data dialogs (for example `DBGrid1` of the presentation dialog): a
// plain table view with a selected column. The data dialogs move that column with Enter
// instead of closing; the browsers use another grid and are not affected.
class RecordGrid : public QTableView {
    Q_OBJECT

public:
    explicit RecordGrid(QWidget* parent = nullptr);

    // The column of the current cell; the grid keeps it also while it has no rows.
    int selectedColumn() const;
    // Selects that column in the current row (the first row when none is current), clamped
    // to the model's columns.
    void setSelectedColumn(int column);

    // The model's column count; 0 without a model.
    int fieldCount() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int selectedColumn_ = 0;
};

}  // namespace tarsell
