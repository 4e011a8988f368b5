// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include "core/checkedsavefile.h"

namespace tarsell {

// Writes one HTML page (UTF-8) with one table: the title as heading when given, the column
// names as header cells, values as ExportText writes them, every text escaped; numbers are
// aligned to the right.
class HtmlTableWriter : public TableWriter {
public:
    HtmlTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                    const QString& title);

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    void write(const QString& text);

    CheckedSaveFile file_;
    std::vector<TableColumn> columns_;
};

}  // namespace tarsell
