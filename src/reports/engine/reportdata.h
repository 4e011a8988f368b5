#pragma once

#include "data/record.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace tarsell {
class DeclarationStore;
}

namespace tarsell::reports {

struct Report;
struct ReportDataSet;

// The name of the declaration records' data set.
inline const QString kHaciendaDataSet = QStringLiteral("hacienda");

// Where a run finds the data sets a report names. The caller gives one to the run.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // The rows of the data set `name` (a report's own data sets are in `report`); null and a
    // Spanish message when there is no such data set or it cannot be read.
    virtual std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                                     QString* error) = 0;
};

// The declaration records as a table: every field of the declaration table and the derived
// ones, one row per record in the table's default order. The records are read once, in one
// read transaction, typed and compact; the shared cursor is never moved.
class HaciendaModel : public QAbstractTableModel {
public:
    // Throws TarsellError when the table cannot be read.
    HaciendaModel(DeclarationStore& store, const QDate& today);
    explicit HaciendaModel(std::vector<DeclarationRecord> records);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const DeclarationRecord& record(int row) const {
        return records_[static_cast<std::size_t>(row)];
    }

private:
    std::vector<DeclarationRecord> records_;
};

// Rows read whole from a query, as a table.
class ValueTableModel : public QAbstractTableModel {
public:
    ValueTableModel(QStringList headers, std::vector<QVariant> cells);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList headers_;
    std::vector<QVariant> cells_;  // row by row
};

// Some rows of another model, in a given order, with extra computed columns after the
// source's. The source is not owned and must outlive this model.
class RowSubsetModel : public QAbstractTableModel {
public:
    // Without rows: all of the source's rows.
    RowSubsetModel(const QAbstractItemModel& source, std::optional<std::vector<int>> rows);
    // A column of computed values, one per row of this model.
    void addColumn(const QString& name, std::vector<QVariant> values);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int sourceRow(int row) const;

    const QAbstractItemModel& source_;
    std::optional<std::vector<int>> rows_;
    QStringList extraNames_;
    std::vector<std::vector<QVariant>> extraValues_;
};

// Runs a data set's query read-only: on a separate connection opened read-only (SQLite) or in
// a read-only transaction (PostgreSQL, and SQLite besides), so a report can never change data;
// a statement that would write fails with the database's own message.
std::unique_ptr<QAbstractItemModel> RunReadOnlyQuery(const QSqlDatabase& database,
                                                     const ReportDataSet& set, QString* error);

// The data sets of an installation: "hacienda" from the declaration store and the report's
// own queries on the store's database (or on the database file a data set names).
class DatabaseDataSource : public ReportDataSource {
public:
    // The store is not owned; `database` is the connection the store uses ("tarsell").
    DatabaseDataSource(DeclarationStore& store, QSqlDatabase database, const QDate& today);

    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                             QString* error) override;

private:
    DeclarationStore& store_;
    QSqlDatabase database_;
    QDate today_;
};

}  // namespace tarsell::reports
