// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/registerreportmodel.h"

#include "data/fields.h"
#include "data/recordwalk.h"

namespace tarsell {

// Serves a report from copies of the records taken here, so data() needs neither the store nor the
// walk afterwards. The walk hands out one record at a time and ends with a null pointer. A row is
// an index into the copies and a column is the FieldId's own value, which lets data() and
// headerData() cast it directly.
RegisterReportModel::RegisterReportModel(DeclarationStore& store, const QDate& today,
                                         QObject* parent)
    : QAbstractTableModel(parent) {
    RecordWalk walk(store, today);
    records_.reserve(walk.size());
    while (const DeclarationRecord* record = walk.next()) {
        records_.push_back(*record);
    }
}

int RegisterReportModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int RegisterReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFieldCount;
}

QVariant RegisterReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return FieldValue(records_[static_cast<std::size_t>(index.row())],
                      static_cast<FieldId>(index.column()));
}

QVariant RegisterReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return FieldName(static_cast<FieldId>(section));
}

}  // namespace tarsell
