// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace tarsell {

// Reads the user tables of an Access database (.mdb of Access 97 to 2003, .accdb) through
// mdbtools. Writing Access files is not offered: no free library writes them.
class AccessTableReader : public TableReader {
public:
    explicit AccessTableReader(const QString& fileName);
    ~AccessTableReader() override;

    QStringList tables() const override { return tables_; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return rowNumber_; }

private:
    // mdbtools' database handle and table definition, freed when they go: also when the
    // constructor throws, and the table before the database it belongs to.
    struct MdbCloser {
        void operator()(void* mdb) const;
    };
    struct TableFreer {
        void operator()(void* table) const;
    };

    [[noreturn]] void fail(const QString& problem) const;

    QString displayName_;
    std::unique_ptr<void, MdbCloser> mdb_;     // MdbHandle
    std::unique_ptr<void, TableFreer> table_;  // MdbTableDef
    QStringList tables_;
    std::vector<TableColumn> columns_;
    std::vector<int> types_;
    std::vector<QByteArray> buffers_;
    std::vector<int> lengths_;
    int rowNumber_ = 0;
};

}  // namespace tarsell
