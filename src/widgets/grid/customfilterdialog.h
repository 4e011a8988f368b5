// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tabular/filter.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QRadioButton;
class QLabel;

namespace tarsell {

class GridModel;

// "Filtro Personalizado": up to two conditions on a column joined with Y or O. As the filter
// builder ("Constructor de Filtro") it also lets the user pick the column.
class CustomFilterDialog : public QDialog {
    Q_OBJECT

public:
    // columns: the columns the builder offers (empty for the one-column dialog).
    CustomFilterDialog(GridModel* model, int column, const QList<int>& columns = {},
                       QWidget* parent = nullptr);

    int column() const { return column_; }
    // Condition 0 or 1; the second one may be left out with std::nullopt.
    void setCondition(int which, std::optional<FilterOperator> op, const QString& value);
    void setMatchAny(bool any);
    ColumnFilter columnFilter() const;

private:
    void loadColumn();
    void fillValues(QComboBox* box);
    std::optional<FilterCondition> condition(int which) const;

    GridModel* model_;
    int column_;
    QList<int> columns_;
    QComboBox* columnBox_ = nullptr;
    QLabel* caption_;
    QComboBox* operators_[2];
    QComboBox* values_[2];
    QRadioButton* and_;
    QRadioButton* or_;
};

}  // namespace tarsell
