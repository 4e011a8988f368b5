// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"
#include "register/record.h"
#include "tabular/rowprefetch.h"

#include <QAbstractTableModel>
#include <vector>

namespace tarsell {

class DataSource;
class DeclarationDataset;
class DataGrid;

// The declaration table as a read-only item model: one row per record of the shared dataset,
// one column per chosen field (all of them unless a browser chooses). Display texts follow the
// system's formats (money "#,0.00", dates dd/mm/yyyy); the edit role gives typed values
// (double, QDate, QString; nothing when empty) for sorting and filtering. The record being
// edited shows its edit buffer. Rows are read from the dataset on demand, through its row
// cache: the model keeps no copy of its own.
class DeclarationTableModel : public QAbstractTableModel, public RowPrefetch {
    Q_OBJECT

public:
    // A column of the model: a field under a caption (empty: the field's name).
    struct Column {
        FieldId field;
        QString caption;
    };

    // Every field of the dataset, in its order, under the field names.
    explicit DeclarationTableModel(DataSource& source, QObject* parent = nullptr);
    // The given fields, in the given order, under the given captions: a browser's columns.
    DeclarationTableModel(DataSource& source, std::vector<Column> columns,
                          QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The column showing the field; -1 when the model has none.
    int columnOf(FieldId id) const;
    FieldId fieldOf(int column) const { return columns_[static_cast<std::size_t>(column)].field; }

    void prefetchRows(std::span<const int> rows) const override;

private:
    const DeclarationRecord& record(int row) const;

    DataSource& source_;
    DeclarationDataset& dataset_;
    std::vector<Column> columns_;
};

// Binds a grid over a DeclarationTableModel to the dataset's current record, both ways: the
// record focused in the grid becomes the current one, and moving the current record focuses
// it in the grid. Once the grid has painted its first page, the dataset reads the rest of the
// table's order.
void BindCurrentRecord(DataGrid& grid, DataSource& source);

}  // namespace tarsell
