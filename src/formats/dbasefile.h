// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/pendingfile.h"
#include "formats/codepage.h"
#include "formats/tablefile.h"

#include <QFile>
#include <memory>

namespace tarsell {

// An open shapelib table (a DBFHandle), closed when it goes: also when a constructor that
// opened it throws, since its members are destroyed then.
struct DbfCloser {
    void operator()(void* dbf) const;
};
using DbfTable = std::unique_ptr<void, DbfCloser>;

// Reads a dBase, FoxPro or Visual FoxPro table (.dbf) with its memo file (.dbt or .fpt), in the
// code page its language driver byte (or its .cpg file) names; without one, DOS 850. Deleted
// records are skipped; the hidden _NullFlags column is not shown.
class DbaseTableReader : public TableReader {
public:
    explicit DbaseTableReader(const QString& fileName);
    ~DbaseTableReader() override;

    QStringList tables() const override { return {}; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return record_ + 1; }
    QString rowLabel() const override { return QStringLiteral("Registro"); }

    int codePage() const { return codePage_->number(); }

private:
    void checkField(int field, const QString& name, char type) const;
    [[noreturn]] void fail(const QString& problem) const;
    QVariant value(int field, const char* raw);
    QString memoText(const char* raw, int width);

    QString displayName_;
    DbfTable dbf_;
    std::unique_ptr<CodePage> codePage_;
    std::unique_ptr<QFile> memo_;
    int memoBlockSize_ = 512;
    bool foxMemo_ = false;
    std::vector<int> fields_;  // the file's field number of each column
    std::vector<TableColumn> columns_;
    int record_ = -1;
};

// Writes a dBase table in Windows-1252 (language driver 0x57): text as C, numbers as N with
// the column's decimals, dates as D, booleans as L, times as C. Names are cut to the 10
// characters dBase allows. Rows go to a temporary table beside the target, renamed in finish().
class DbaseTableWriter : public TableWriter {
public:
    DbaseTableWriter(const QString& fileName, const std::vector<TableColumn>& columns);
    ~DbaseTableWriter() override;

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    [[noreturn]] void fail(const QString& problem) const;
    [[noreturn]] void cellFail(int column, const QString& problem) const;

    QString fileName_;
    PendingFile pending_;  // before the table, so that the table is closed before it is removed
    DbfTable dbf_;
    std::vector<TableColumn> columns_;
    std::vector<int> widths_;
    CodePage codePage_{1252};
    int row_ = 0;
};

// The code page a dBase language driver byte names, or 0 when it names none.
int DbaseLanguageDriverCodePage(int driver);

}  // namespace tarsell
