/*
 * Presents chosen fields of a declaration table model as columns with their own order and
 * captions, while row numbers stay those of the source. Reads go from this model's column to its
 * field, and from the field to the source's column. The source's signals are passed on as this
 * model's own, so attached views follow its resets, insertions, removals and edits. Nothing is
 * cached, and once the source is destroyed the model reports no rows.
 */
#include "declaration/fieldcolumnsmodel.h"

#include "framework/grid/declarationmodel.h"

#include <algorithm>

namespace tarsell {

// Each begin call is wired to the source's "about to" signal and its end call to the matching
// later one, so the row count changes between the two, as Qt requires of a model.
FieldColumnsModel::FieldColumnsModel(QAbstractItemModel& source, std::vector<Column> columns,
                                     QObject* parent)
    : QAbstractTableModel(parent), source_(&source), columns_(std::move(columns)) {
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this,
            &FieldColumnsModel::beginResetModel);
    connect(&source, &QAbstractItemModel::modelReset, this, &FieldColumnsModel::endResetModel);
    connect(&source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { Q_EMIT layoutAboutToBeChanged(); });
    connect(&source, &QAbstractItemModel::layoutChanged, this, [this] { Q_EMIT layoutChanged(); });
    // Rows map one to one, so the numbers pass through unchanged; the parent is dropped because
    // this model is a flat table.
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                beginInsertRows(QModelIndex(), first, last);
            });
    connect(&source, &QAbstractItemModel::rowsInserted, this, &FieldColumnsModel::endInsertRows);
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                beginRemoveRows(QModelIndex(), first, last);
            });
    connect(&source, &QAbstractItemModel::rowsRemoved, this, &FieldColumnsModel::endRemoveRows);
    // A change in any field of a row may show in any column of ours (derived fields).
    connect(&source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // A record being appended has no row yet; only rows that exist can change.
                const int first = std::max(topLeft.row(), 0);
                // Clamping leaves an empty range when the change concerns no existing row: a
                // change reported only for row -1 gives first 0 and last -1, and nothing is
                // emitted.
                const int last = std::min(bottomRight.row(), rowCount() - 1);
                if (!columns_.empty() && first <= last) {
                    Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
                }
            });
}

// A valid parent gives 0 because table cells have no children.
int FieldColumnsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int FieldColumnsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant FieldColumnsModel::data(const QModelIndex& index, int role) const {
    if (!source_ || !index.isValid() || index.column() >= columnCount()) {
        return {};
    }
    const FieldId field = columns_[static_cast<std::size_t>(index.column())].field;
    // The source's column depends on the field alone, so two columns here may show the same field,
    // and reordering them does not affect the values.
    return source_->data(source_->index(index.row(), DeclarationTableModel::columnOf(field)), role);
}

// The caption serves as both the header text and its tooltip, with the field name standing in for
// an empty one; other roles of a column header are asked of the source.
QVariant FieldColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount() &&
        (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
        const Column& column = columns_[static_cast<std::size_t>(section)];
        return column.caption.isEmpty() ? FieldName(column.field) : column.caption;
    }
    if (!source_ || section < 0 || section >= columnCount()) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        const FieldId field = columns_[static_cast<std::size_t>(section)].field;
        return source_->headerData(DeclarationTableModel::columnOf(field), orientation, role);
    }
    return source_->headerData(section, orientation, role);
}

// Cells can be selected but not edited, whatever the source would allow.
Qt::ItemFlags FieldColumnsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Gives the first match if a field appears twice, and -1 if it is not shown.
int FieldColumnsModel::columnOf(FieldId field) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field == field) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace tarsell
