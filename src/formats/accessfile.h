#pragma once

#include "formats/tablefile.h"

#include <QByteArray>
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
    [[noreturn]] void fail(const QString& problem) const;
    void closeTable();

    QString displayName_;
    void* mdb_ = nullptr;    // MdbHandle
    void* table_ = nullptr;  // MdbTableDef
    QStringList tables_;
    std::vector<TableColumn> columns_;
    std::vector<int> types_;
    std::vector<QByteArray> buffers_;
    std::vector<int> lengths_;
    int rowNumber_ = 0;
};

}  // namespace tarsell
