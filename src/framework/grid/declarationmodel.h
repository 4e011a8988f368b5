#pragma once

#include "data/fields.h"
#include "data/record.h"

#include <QAbstractTableModel>
#include <deque>
#include <unordered_map>

namespace tarsell {

class DataSource;
class DeclarationDataset;
class DataGrid;

// The declaration table as a read-only item model: one row per record of the shared dataset,
// one column per dataset field (headers are the field names). Display texts follow the
// system's formats (money "#,0.00", dates dd/mm/yyyy); the edit role gives typed values
// (double, QDate, QString; nothing when empty) for sorting and filtering. The record being
// edited shows its edit buffer. Rows are read from the dataset on demand.
class DeclarationTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DeclarationTableModel(DataSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static int columnOf(FieldId id) { return static_cast<int>(id); }

private:
    const DeclarationRecord& record(int row, bool keep) const;
    void forget();

    DataSource& source_;
    DeclarationDataset& dataset_;
    // The rows on screen are read again at every repaint; sorted, they come from all over the
    // table, so the last rows read are kept here rather than re-read a page at a time.
    mutable std::unordered_map<int, DeclarationRecord> cache_;
    mutable std::deque<int> cacheOrder_;
};

// Binds a grid over a DeclarationTableModel to the dataset's current record, both ways: the
// record focused in the grid becomes the current one, and moving the current record focuses
// it in the grid.
void BindCurrentRecord(DataGrid& grid, DataSource& source);

}  // namespace tarsell
