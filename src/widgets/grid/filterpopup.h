// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/filter.h"
#include "widgets/grid/gridmodel.h"

#include <QFrame>

class QListView;

namespace tarsell {

// A column's filter drop-down: "(Todos)", "(Personalizado...)", "(Vacíos)", "(NoVacíos)" and
// the column's values. Picking an entry filters at once and closes the list.
class FilterPopup : public QFrame {
    Q_OBJECT

public:
    FilterPopup(GridModel* model, int column, QWidget* parent = nullptr);

    int column() const { return column_; }
    QStringList entries() const;
    QListView* list() const { return list_; }
    // Acts as a click on the entry at that place of the list.
    void choose(int row);

    // Entries that come before the values.
    static constexpr int kAll = 0;
    static constexpr int kCustom = 1;
    static constexpr int kBlanks = 2;
    static constexpr int kNonBlanks = 3;
    static constexpr int kFirstValue = 4;

Q_SIGNALS:
    // A filter for the column; without conditions it removes the column's filter.
    void filterChosen(const tarsell::ColumnFilter& filter);
    void customRequested(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridModel* model_;
    int column_;
    std::vector<GridModel::DistinctValue> values_;
    QListView* list_;
    QAbstractListModel* entries_;
};

}  // namespace tarsell
