// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <deque>
#include <memory>

namespace tarsell {

// The largest sheet the spreadsheet programs make (columns A to XFD): a cell a file places
// beyond it is damaged.
constexpr int kMaxSheetColumns = 16384;
constexpr int kMaxSheetRows = 1048576;
// The longest text of one cell read (the programs keep at most 32 767 characters).
constexpr qsizetype kMaxCellTextBytes = 1 << 20;

// One non-empty cell of a spreadsheet row.
struct SheetCell {
    int column = 0;  // 0-based
    QVariant value;
};

// One non-empty row of a sheet, as a spreadsheet file stores it.
struct SheetRow {
    int number = 0;                // 1-based, as the user sees it
    std::vector<SheetCell> cells;  // in column order
};

// The sheets of one spreadsheet file, read row by row. Each spreadsheet format supplies one.
class SheetSource {
public:
    virtual ~SheetSource() = default;

    virtual QStringList sheets() const = 0;
    // Starts reading the sheet at `index` from its first row.
    virtual void openSheet(int index) = 0;
    // The next row with at least one value; false after the last one.
    virtual bool nextRow(SheetRow& row) = 0;
};

// Turns a sheet into a table. The header is the fullest of the sheet's first rows (so a title
// line above the column names is skipped); the columns are its cells, and each column's type
// is the kind of value the first rows below the header hold.
class SheetTableReader : public TableReader {
public:
    SheetTableReader(std::unique_ptr<SheetSource> source, const QString& fileName);

    QStringList tables() const override;
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override;
    bool readRow(TableRow& row) override;
    int rowNumber() const override;
    int headerRowNumber() const override;
    bool canChooseHeaderRow() const override { return true; }
    void chooseHeaderRow(int row) override;
    bool readsOnAnyThread() const override { return true; }

private:
    void restartSheet();
    void findHeader();
    void sampleRows();
    // Columns from `first` to `last`, under the names of `names` where it has a cell.
    void nameColumns(const SheetRow* names, int first, int last);
    void guessTypes();
    bool nextSourceRow(SheetRow& row);

    std::unique_ptr<SheetSource> source_;
    QString fileName_;
    std::vector<TableColumn> columns_;
    int sheet_ = 0;
    int headerRow_ = 0;
    int firstColumn_ = 0;
    std::deque<SheetRow> ahead_;
    bool sourceDone_ = false;
    int rowNumber_ = 0;
};

}  // namespace tarsell
