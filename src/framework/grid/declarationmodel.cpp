/*
 * Answers a view's requests by fetching a record through record() and turning the wanted field
 * into display text or a typed value. Painting goes through a bounded cache of rows, bulk reads of
 * typed values bypass it, and the row being edited comes from the dataset's buffer. Signals from
 * the data source drop what is cached before the views are told to read again. BindCurrentRecord()
 * separately keeps the grid's focus and the dataset's current row in step.
 */
#include "framework/grid/declarationmodel.h"

#include "data/dataset.h"
#include "data/datasource.h"
#include "data/numeric.h"
#include "framework/grid/datagrid.h"

#include <QLocale>

namespace tarsell {

namespace {

constexpr std::size_t kCachedRows = 1024;

// Gives an invalid QVariant for an empty field. The derived numbers total, isatisfecho and edad
// are answered first and have no null test, so a total of 0 counts as a value and is shown
// formatted, not blank.
QVariant typedValue(const DeclarationRecord& record, FieldId id) {
    switch (id) {
        case FieldId::total:
            return record.derived.total;
        case FieldId::isatisfecho:
            return record.derived.isatisfecho;
        case FieldId::edad:
            return static_cast<double>(record.derived.edad);
        case FieldId::ncompleton:
        case FieldId::ncompletop:
        case FieldId::ncompletom: {
            // Comes from the same fieldText() call that data() uses for display, so filtering on
            // these fields sees the text the user sees.
            const QString text = DeclarationDataset::fieldText(record, id);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        default:
            break;
    }
    const FieldDef& field = Field(id);
    switch (field.type) {
        case FieldType::Text: {
            const QString& text = record.text(id);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case FieldType::Counter:
            // An autoId of 0 is treated as empty, so it sorts and filters as a missing value
            // instead of as the number 0.
            return record.autoId == 0 ? QVariant() : QVariant(static_cast<double>(record.autoId));
        case FieldType::Number:
            return record.isNull(id) ? QVariant() : QVariant(record.number(id));
        case FieldType::Date: {
            const DateValue value = record.dateValue(id);
            return value.isValid() ? QVariant(value.date()) : QVariant();
        }
    }
    return {};
}

bool isMoney(FieldId id) {
    return Field(id).money || id == FieldId::total || id == FieldId::isatisfecho;
}

// Decides alignment only. edad is right-aligned here but is not money, so its text still comes
// from fieldText().
bool isNumeric(FieldId id) {
    const FieldType type = Field(id).type;
    return type == FieldType::Number || type == FieldType::Counter || id == FieldId::total ||
           id == FieldId::isatisfecho || id == FieldId::edad;
}

}  // namespace

DeclarationTableModel::DeclarationTableModel(DataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source), dataset_(source.dataset()) {
    connect(&source_, &DataSource::rowsReset, this, [this] {
        beginResetModel();
        // Emptied inside the reset, because endResetModel() sends the views back to data(), which
        // would otherwise paint old records.
        forget();
        endResetModel();
    });
    connect(&source_, &DataSource::fieldChanged, this, [this](FieldId id) {
        // The signal names only the field, so the changed row is taken to be the dataset's current
        // one. recNo() may lie outside the table, hence the range test before index() is used.
        const int row = dataset_.recNo();
        cache_.erase(row);
        if (row >= 0 && row < rowCount()) {
            // A field changes derived fields too: the whole row is read again.
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        Q_UNUSED(id);
    });
    connect(&source_, &DataSource::stateChanged, this, [this](DatasetState) {
        // Entering or leaving edit switches record() between buffer and table for this row even
        // when no field has changed, so it is dropped and repainted.
        const int row = dataset_.recNo();
        cache_.erase(row);
        if (row >= 0 && row < rowCount()) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
}

void DeclarationTableModel::forget() {
    cache_.clear();
    cacheOrder_.clear();
}

const DeclarationRecord& DeclarationTableModel::record(int row, bool keep) const {
    // The record being edited shows its buffer; every other row what the table holds.
    if (dataset_.state() == DatasetState::Edit && row == dataset_.recNo()) {
        return dataset_.current();
    }
    // Sorting or filtering walks the whole table; storing those rows would push out the ones on
    // screen.
    if (!keep) {
        return dataset_.recordAt(row);
    }
    const auto found = cache_.find(row);
    if (found != cache_.end()) {
        return found->second;
    }
    // Eviction is first in, first out: a cache hit does not move a row back in the queue.
    if (cacheOrder_.size() >= kCachedRows) {
        cache_.erase(cacheOrder_.front());
        cacheOrder_.pop_front();
    }
    cacheOrder_.push_back(row);
    // Growing an unordered_map leaves references to its elements valid, so the returned one holds
    // until this row is erased.
    return cache_.emplace(row, dataset_.recordAt(row)).first->second;
}

int DeclarationTableModel::rowCount(const QModelIndex& parent) const {
    // A closed dataset counts as zero rows, which also makes data() return before it asks for a
    // record.
    return parent.isValid() || !dataset_.isOpen() ? 0 : dataset_.recordCount();
}

int DeclarationTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFieldCount;
}

QVariant DeclarationTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kFieldCount) {
        return {};
    }
    const auto id = static_cast<FieldId>(index.column());
    switch (role) {
        case Qt::DisplayRole: {
            const DeclarationRecord& shown = record(index.row(), true);
            if (isMoney(id)) {
                const QVariant value = typedValue(shown, id);
                return value.isValid()
                           ? FormatGrouped(static_cast<double>(RoundDecimals(2, value.toDouble())),
                                           2)
                           : QString();
            }
            return DeclarationDataset::fieldText(shown, id);
        }
        case Qt::EditRole:
            // Typed values are read in bulk for sorting and filtering: straight from the table.
            return typedValue(record(index.row(), false), id);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::Alignment((isNumeric(id) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant DeclarationTableModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kFieldCount ||
        role != Qt::DisplayRole) {
        return {};
    }
    return FieldName(static_cast<FieldId>(section));
}

Qt::ItemFlags DeclarationTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void BindCurrentRecord(DataGrid& grid, DataSource& source) {
    DeclarationDataset& dataset = source.dataset();
    QObject::connect(&grid, &DataGrid::currentSourceRowChanged, &source, [&dataset](int row) {
        // The test against recNo() ends the round trip: moving the dataset focuses the grid, whose
        // signal then finds the row already current.
        if (dataset.isOpen() && row >= 0 && row < dataset.recordCount() && row != dataset.recNo()) {
            dataset.moveTo(row);
        }
    });
    QObject::connect(&source, &DataSource::currentChanged, &grid,
                     [&grid, &dataset] { grid.setCurrentSourceRow(dataset.recNo()); });
    QObject::connect(&source, &DataSource::rowsReset, &grid,
                     [&grid, &dataset] { grid.setCurrentSourceRow(dataset.recNo()); });
    // Neither signal has fired yet at this point, so the starting row is set by hand.
    grid.setCurrentSourceRow(dataset.recNo());
}

}  // namespace tarsell
