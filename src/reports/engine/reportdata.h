// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/record.h"
#include "reports/engine/queryguard.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarsell {
class DeclarationStore;
}

namespace tarsell::reports {

struct Report;
struct ReportDataSet;

// The name of the declaration records' data set.
inline const QString kHaciendaDataSet = QStringLiteral("hacienda");
// The centre's own data (name, NIF, authorisation, signer): one row.
inline const QString kCentreDataSet = QStringLiteral("centro");

// Where a run finds the data sets a report names. The caller gives one to the run.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // The rows of the data set `name` (a report's own data sets are in `report`), read within
    // the request's limits. Throws TarsellError with a Spanish cause when there is no such
    // data set, it cannot be read or a limit was reached, and ReportCancelled when cancelled.
    virtual std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                                     const DataRequest& request) = 0;
    // With the default limits and no cancelling.
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report) {
        return open(name, report, DataRequest{});
    }
    // The data sets of one row that every band reads besides the one the detail walks, as
    // "centro.nombre" (in scripts also centro.nombre); none unless a source says so.
    virtual QStringList oneRowDataSets() const { return {}; }
};

// The centre's data read from the register's database, as the one row of `centro`; an
// invalid connection (a register that is not an SQL database) gives empty items. Throws
// TarsellError with a Spanish cause when the database cannot be read.
std::unique_ptr<QAbstractItemModel> OpenCentreData(const QSqlDatabase& database);

// Which records of the table a run reads.
struct HaciendaOptions {
    // Only the records with these codes (`Codnin`), still in the table's order; every record
    // when unset.
    std::optional<std::vector<std::int64_t>> codes;
};

// The declaration records as a table: every field of the declaration table and the derived
// ones, one row per record in the table's default order. The records are read once, in one
// read transaction, typed and compact; the shared cursor is never moved.
class HaciendaModel : public QAbstractTableModel {
public:
    // Throws TarsellError when the table cannot be read.
    HaciendaModel(DeclarationStore& store, const QDate& today, const HaciendaOptions& options = {});
    explicit HaciendaModel(std::vector<DeclarationRecord> records);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const DeclarationRecord& record(int row) const {
        return records_[static_cast<std::size_t>(row)];
    }
    // The codes of the options that no record carries, in the order they were given.
    const std::vector<std::int64_t>& missingCodes() const { return missingCodes_; }

private:
    std::vector<DeclarationRecord> records_;
    std::vector<std::int64_t> missingCodes_;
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

// Runs a data set's query read-only: on SQLite on a separate connection opened read-only,
// with `query_only` and a QueryGuard that lets it read and nothing else; on PostgreSQL in a
// read-only transaction with a statement timeout. Either within the request's time and memory
// limits; a statement that would write or a limit ends it with a TarsellError naming the data
// set and the cause (ReportCancelled when cancelled).
std::unique_ptr<QAbstractItemModel> RunReadOnlyQuery(const QSqlDatabase& database,
                                                     const ReportDataSet& set,
                                                     const DataRequest& request = {});

// The data sets of an installation: "hacienda" from the declaration store, "centro" from its
// database and the report's own queries on the store's database (or on the database file a data set
// names).
class DatabaseDataSource : public ReportDataSource {
public:
    // The store is not owned; `database` is the connection the store uses ("tarsell").
    DatabaseDataSource(DeclarationStore& store, QSqlDatabase database, const QDate& today);

    using ReportDataSource::open;
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                             const DataRequest& request) override;
    QStringList oneRowDataSets() const override { return {kCentreDataSet}; }

private:
    DeclarationStore& store_;
    QSqlDatabase database_;
    QDate today_;
};

// The data sets of a window that already has the declaration records as a model: `hacienda`
// is that model, shown as it is (so a report prints as it does over the model itself); `centro`
// and a report's own queries are read from the database the application works on, looked up
// when the report runs (the user may have changed database since).
class ModelDataSource : public ReportDataSource {
public:
    using Database = std::function<QSqlDatabase()>;
    // The model is not owned and must outlive every run made with this source.
    ModelDataSource(const QAbstractItemModel& hacienda, Database database);

    using ReportDataSource::open;
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                             const DataRequest& request) override;
    QStringList oneRowDataSets() const override { return {kCentreDataSet}; }

private:
    const QAbstractItemModel& hacienda_;
    Database database_;
};

// The connection a store reads through; none (a query on it cannot open) when the store is
// not an SQL database.
QSqlDatabase StoreConnection(DeclarationStore& store);

}  // namespace tarsell::reports
