// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/declarationmodel.h"

#include "core/numeric.h"
#include "register/dataset.h"
#include "register/datasource.h"
#include "widgets/grid/datagrid.h"
#include "widgets/grid/gridtableview.h"

#include <QEvent>
#include <QLocale>

namespace tarsell {

namespace {

// Once the grid has painted its first page, lets the dataset read the rest of its order.
class ResumeOrderAfterPaint : public QObject {
public:
    ResumeOrderAfterPaint(QWidget& viewport, DataSource& source)
        : QObject(&viewport), source_(source) {
        // As a child of the viewport, the filter is also deleted with it if no paint ever comes.
        viewport.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Unhooked at the first paint, so a second one cannot queue the reading again. The
            // queued call captures the data source and not this object, which may already be gone
            // when it runs; if the source is destroyed first, Qt drops the call.
            watched->removeEventFilter(this);
            // After the paint, not before it.
            QMetaObject::invokeMethod(
                &source_, [&source = source_] { source.dataset().resumeOrderReading(); },
                Qt::QueuedConnection);
            // Deletion is deferred because the object is still running its own event filter.
            deleteLater();
        }
        // False lets the paint event go on to the viewport.
        return false;
    }

private:
    DataSource& source_;
};

// The total and the satisfied amount are named here so that they get the money format whatever
// their field's money flag says.
bool isMoney(FieldId id) {
    return Field(id).money || id == FieldId::total || id == FieldId::isatisfecho;
}

// Used only for alignment: these columns are set to the right, the others to the left.
bool isNumeric(FieldId id) {
    const FieldType type = Field(id).type;
    return type == FieldType::Number || type == FieldType::Counter || id == FieldId::total ||
           id == FieldId::isatisfecho || id == FieldId::edad;
}

}  // namespace

namespace {

std::vector<DeclarationTableModel::Column> everyField() {
    std::vector<DeclarationTableModel::Column> columns;
    // The cast relies on the FieldId values running from 0 to kFieldCount - 1 without gaps.
    for (int i = 0; i < kFieldCount; ++i) {
        columns.push_back({static_cast<FieldId>(i), {}});
    }
    return columns;
}

}  // namespace

DeclarationTableModel::DeclarationTableModel(DataSource& source, QObject* parent)
    : DeclarationTableModel(source, everyField(), parent) {}

DeclarationTableModel::DeclarationTableModel(DataSource& source, std::vector<Column> columns,
                                             QObject* parent)
    : QAbstractTableModel(parent),
      source_(source),
      dataset_(source.dataset()),
      columns_(std::move(columns)) {
    // Nothing happens between begin and end because the model keeps no copy of the rows; the reset
    // just makes the views ask the dataset again.
    connect(&source_, &DataSource::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&source_, &DataSource::fieldChanged, this, [this](FieldId id) {
        const int row = dataset_.recNo();
        if (row >= 0 && row < rowCount()) {
            // A field changes derived fields too: the whole row is read again.
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        Q_UNUSED(id);
    });
    // Starting or ending an edit switches record() between the edit buffer and the stored row, so
    // the row is announced as changed even if no field was touched.
    connect(&source_, &DataSource::stateChanged, this, [this](DatasetState) {
        const int row = dataset_.recNo();
        if (row >= 0 && row < rowCount()) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
}

const DeclarationRecord& DeclarationTableModel::record(int row) const {
    // The record being edited shows its buffer; every other row what the table holds.
    if (dataset_.state() == DatasetState::Edit && row == dataset_.recNo()) {
        return dataset_.current();
    }
    return dataset_.recordAt(row);
}

void DeclarationTableModel::prefetchRows(std::span<const int> rows) const {
    if (dataset_.isOpen()) {
        dataset_.prefetch(rows);
    }
}

int DeclarationTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gives 0; a closed dataset also shows as empty.
    return parent.isValid() || !dataset_.isOpen() ? 0 : dataset_.recordCount();
}

int DeclarationTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int DeclarationTableModel::columnOf(FieldId id) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field == id) {
            return static_cast<int>(i);
        }
    }
    // -1 tells the caller that the model was built without that field.
    return -1;
}

QVariant DeclarationTableModel::data(const QModelIndex& index, int role) const {
    // A view may still hold an index from before the table shrank, so the row is checked against
    // the current count.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const FieldId id = fieldOf(index.column());
    switch (role) {
        case Qt::DisplayRole: {
            const DeclarationRecord& shown = record(index.row());
            // A missing amount is shown as empty text, not as zero.
            if (isMoney(id)) {
                const QVariant value = FieldValue(shown, id);
                return value.isValid()
                           ? FormatGrouped(static_cast<double>(RoundDecimals(2, value.toDouble())),
                                           2)
                           : QString();
            }
            return DeclarationDataset::fieldText(shown, id);
        }
        case Qt::EditRole:
            // The raw value, without rounding or grouping; the browser's check of the focused
            // record's code depends on it.
            return FieldValue(record(index.row()), id);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::Alignment((isNumeric(id) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant DeclarationTableModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const Column& column = columns_[static_cast<std::size_t>(section)];
    // A column listed without a caption falls back to the field's name.
    return column.caption.isEmpty() ? FieldName(column.field) : column.caption;
}

Qt::ItemFlags DeclarationTableModel::flags(const QModelIndex& index) const {
    // No editable flag is given, so cells cannot be changed in the grid itself.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Ties the grid's focused row and the dataset's current record in both directions. The test for a
// different row stops the echo: when the dataset moves to row 5 and the grid follows, the grid's
// signal finds recNo() already at 5 and does nothing.
void BindCurrentRecord(DataGrid& grid, DataSource& source) {
    DeclarationDataset& dataset = source.dataset();
    QObject::connect(&grid, &DataGrid::currentSourceRowChanged, &source, [&dataset](int row) {
        if (dataset.isOpen() && row >= 0 && row < dataset.recordCount() && row != dataset.recNo()) {
            dataset.moveTo(row);
        }
    });
    QObject::connect(&source, &DataSource::currentChanged, &grid,
                     [&grid, &dataset] { grid.setCurrentSourceRow(dataset.recNo()); });
    // Qt calls slots in the order they were connected, so the model must be created before this
    // binding: its reset then runs first and the row is set on the new rows.
    QObject::connect(&source, &DataSource::rowsReset, &grid,
                     [&grid, &dataset] { grid.setCurrentSourceRow(dataset.recNo()); });
    // The signals report only later changes, so the starting position is copied once by hand.
    grid.setCurrentSourceRow(dataset.recNo());
    new ResumeOrderAfterPaint(*grid.view()->viewport(), source);  // owned by the viewport
}

}  // namespace tarsell
