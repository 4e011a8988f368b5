// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/pendingfile.h"
#include "formats/tablefile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace tarsell {

// A Qt SQL connection of one reader or writer, under a unique name, closed and removed when it
// goes: also when a constructor that added it throws, since its members are destroyed then.
class OwnSqliteConnection {
public:
    explicit OwnSqliteConnection(const char* role);
    ~OwnSqliteConnection();
    OwnSqliteConnection(const OwnSqliteConnection&) = delete;
    OwnSqliteConnection& operator=(const OwnSqliteConnection&) = delete;

    QSqlDatabase database() const;

private:
    QString name_;
};

// Reads the tables of an SQLite database, opened read-only on a connection of its own. Column
// types come from the declared types (INTEGER, REAL, NUMERIC... numbers; DATE, TIME,
// DATETIME/TIMESTAMP; BOOLEAN; anything else text).
class SqliteTableReader : public TableReader {
public:
    explicit SqliteTableReader(const QString& fileName);
    ~SqliteTableReader() override;

    QStringList tables() const override { return tables_; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return rowNumber_; }

private:
    [[noreturn]] void fail(const QString& problem) const;

    QString displayName_;
    OwnSqliteConnection connection_{"lectura"};
    std::unique_ptr<QSqlQuery> query_;  // after the connection, so that it goes first
    QStringList tables_;
    std::vector<TableColumn> columns_;
    int rowNumber_ = 0;
};

// Writes one table, named after the file, into a new SQLite database: rows go to a temporary
// database beside the target inside one transaction, and finish() renames it over the target.
class SqliteTableWriter : public TableWriter {
public:
    SqliteTableWriter(const QString& fileName, const std::vector<TableColumn>& columns);
    ~SqliteTableWriter() override;

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    [[noreturn]] void fail(const QSqlError& error) const;

    QString fileName_;
    PendingFile pending_;  // the temporary database; before the connection, which goes first
    std::unique_ptr<OwnSqliteConnection> connection_;
    std::unique_ptr<QSqlQuery> insert_;
    std::vector<TableColumn> columns_;
};

}  // namespace tarsell
