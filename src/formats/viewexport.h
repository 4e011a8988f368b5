// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"
#include "register/dataset.h"
#include "register/fields.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarsell {

class RecordWalk;

// A column of a grid view as an export writes it: the field it shows, under its caption.
struct ViewColumn {
    FieldId field;
    QString caption;
};

// The rows as the clipboard carries them, for spreadsheets and for word processors.
struct ClipboardTable {
    QString text;  // captions, then one line per row; cells separated by tabs, CR LF line ends
    QString html;  // the same as an HTML table
    int rows = 0;
};

// Writes what a grid view holds: its columns, and the given records in the given order,
// with their stored values (not the texts the grid shows). Records are read in one read
// transaction without moving the shared cursor.
class ViewExport {
public:
    // Called after each row with the rows done and the total; answering false cancels.
    using Progress = std::function<bool(int done, int total)>;

    ViewExport(DeclarationDataset& dataset, std::vector<ViewColumn> columns,
               std::vector<std::int64_t> ids);

    // The columns as table files declare them, named by the captions.
    std::vector<TableColumn> tableColumns() const;

    // Writes `fileName` as `format` (a key of TableFormats()) with `title` above the header
    // where the format has one. Answers the rows written, or nothing when cancelled: then no
    // file is left and an earlier file stays as it was. Failures throw TarsellError.
    std::optional<int> writeFile(const QString& format, const QString& fileName,
                                 const QString& title, const Progress& progress = {}) const;

    // The rows as clipboard texts, or nothing when cancelled.
    std::optional<ClipboardTable> clipboardTable(const Progress& progress = {}) const;

private:
    // Walks the rows, giving each to `take`; false when cancelled.
    bool walk(RecordWalk& records, const std::function<void(const TableRow&)>& take,
              const Progress& progress) const;

    DeclarationDataset& dataset_;
    std::vector<ViewColumn> columns_;
    std::vector<std::int64_t> ids_;
};

}  // namespace tarsell
