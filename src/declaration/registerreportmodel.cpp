// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/registerreportmodel.h"

#include "data/fields.h"
#include "data/recordwalk.h"
#include "formats/registerexport.h"

namespace tarsell {

namespace {

QVariant TypedValue(const DeclarationRecord& record, FieldId id) {
    if (Field(id).type == FieldType::Counter) {
        return record.autoId == 0 ? QVariant() : QVariant(static_cast<double>(record.autoId));
    }
    const QVariant value = RegisterExportValue(record, id);
    // An empty text prints like an empty number: nothing.
    if (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()) {
        return {};
    }
    return value;
}

}  // namespace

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
    return TypedValue(records_[static_cast<std::size_t>(index.row())],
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
