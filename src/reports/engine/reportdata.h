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
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarsell {
class DeclarationStore;
class RecordWalk;
}  // namespace tarsell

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

// Which records of the table a run reads, and how.
struct HaciendaOptions {
    // Only the records with these codes (`Codnin`), still in the table's order, all read at
    // once; every record when unset.
    std::optional<std::vector<std::int64_t>> codes;
    std::size_t window = 0;  // records kept when every record is read; 0: all of them
};

// The declaration records as a table: every field of the declaration table and the derived
// ones, one row per record in the table's default order, typed and compact; the shared cursor
// is never moved. Each pass over the rows reads them in one read transaction.
//
// By default every record is read at once and kept. With a window the model keeps only the
// last `window` records it read: rows are read forward as they are asked for, in one walk
// (one read transaction) that ends at the last row; a row behind the window starts a new walk
// from the first record, and a row only a few windows behind (a page of more rows than the
// window) makes the window grow to twice that distance. A report laid out and printed in one
// pass then holds no more than the window, whatever the number of records.
class HaciendaModel : public QAbstractTableModel {
public:
    using Options = HaciendaOptions;

    // Throws TarsellError when the table cannot be read.
    HaciendaModel(DeclarationStore& store, const QDate& today, Options options = {});
    explicit HaciendaModel(std::vector<DeclarationRecord> records);
    ~HaciendaModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The record of a row (an empty one when the row is gone since the first walk). Valid
    // until the next row is asked for. Throws TarsellError when a new walk cannot read.
    const DeclarationRecord& record(int row) const;
    // How many records the model holds now.
    std::size_t heldRecords() const { return held_.size(); }
    // The codes of the options that no record carries, in the order they were given.
    const std::vector<std::int64_t>& missingCodes() const { return missingCodes_; }

private:
    void readThrough(std::size_t row) const;

    // A row this close behind the window (in windows) makes the window grow.
    static constexpr std::size_t kNearBehind = 4;

    DeclarationStore* store_ = nullptr;  // for a windowed model's walks
    QDate today_;
    Options options_;
    mutable std::size_t window_ = 0;  // grown past options_.window by pages of more rows
    std::size_t rows_ = 0;
    mutable std::deque<DeclarationRecord> held_;
    mutable std::size_t heldFrom_ = 0;  // the row of held_.front()
    mutable std::unique_ptr<RecordWalk> walk_;
    mutable std::size_t walked_ = 0;  // rows the walk has given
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
    // `hacienda`: how the declaration records are read (all at once by default; a report that
    // sorts or groups them always reads them all at once).
    DatabaseDataSource(DeclarationStore& store, QSqlDatabase database, const QDate& today,
                       HaciendaModel::Options hacienda = {});

    using ReportDataSource::open;
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const Report& report,
                                             const DataRequest& request) override;
    QStringList oneRowDataSets() const override { return {kCentreDataSet}; }

private:
    DeclarationStore& store_;
    QSqlDatabase database_;
    QDate today_;
    HaciendaModel::Options hacienda_;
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
