#pragma once

#include "data/fields.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace tarsell {

// A browser's columns over the declaration table model: which fields, in which order, under
// which captions. Rows, values and changes are the source's.
class FieldColumnsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        FieldId field;
        QString caption;  // empty: the field name
    };

    FieldColumnsModel(QAbstractItemModel& source, std::vector<Column> columns,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int columnOf(FieldId field) const;

private:
    QPointer<QAbstractItemModel> source_;
    std::vector<Column> columns_;
};

}  // namespace tarsell
