// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/viewexport.h"

#include "formats/registerexport.h"
#include "register/recordwalk.h"

namespace tarsell {

// Exports chosen records of a dataset, in the order of their ids, either to a table file or to
// clipboard texts. Both routes open a RecordWalk over the store and hand it to walk(), which turns
// each record into a row and passes it to the route's own callback. When the progress callback
// cancels, both answer nothing. The dataset is held by reference and has to outlive this object.
ViewExport::ViewExport(DeclarationDataset& dataset, std::vector<ViewColumn> columns,
                       std::vector<std::int64_t> ids)
    : dataset_(dataset), columns_(std::move(columns)), ids_(std::move(ids)) {}

std::vector<TableColumn> ViewExport::tableColumns() const {
    std::vector<TableColumn> columns;
    columns.reserve(columns_.size());
    for (const ViewColumn& view : columns_) {
        // Type, width and decimals come from the field; only the name is replaced, and an empty
        // caption keeps the field's own name. The order matches the values walk() puts in each
        // row.
        TableColumn column = RegisterExportColumn(view.field);
        if (!view.caption.isEmpty())
            column.name = view.caption;
        columns.push_back(column);
    }
    return columns;
}

bool ViewExport::walk(RecordWalk& records, const std::function<void(const TableRow&)>& take,
                      const Progress& progress) const {
    const int total = static_cast<int>(records.size());
    // One row is reused for all records, so `take` must copy whatever it keeps after returning.
    TableRow row(columns_.size());
    int done = 0;
    while (const DeclarationRecord* record = records.next()) {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            row[i] = FieldValue(*record, columns_[i].field);
        take(row);
        ++done;
        // Asked after the row was taken, so a refusal at 3 of 3 still counts as cancelled and the
        // whole export is dropped.
        if (progress && !progress(done, total))
            return false;
    }
    return true;
}

std::optional<int> ViewExport::writeFile(const QString& format, const QString& fileName,
                                         const QString& title, const Progress& progress) const {
    // The walk takes the read lock first: a locked table fails before any file is started.
    RecordWalk records(dataset_.store(), dataset_.today(), ids_);
    const auto writer = CreateTableWriter(format, fileName, tableColumns(), title);
    int rows = 0;
    const bool complete = walk(
        records,
        [&](const TableRow& row) {
            writer->writeRow(row);
            ++rows;
        },
        progress);
    if (!complete)
        return std::nullopt;  // the writer goes without finishing: no file is left
    writer->finish();
    return rows;
}

std::optional<ClipboardTable> ViewExport::clipboardTable(const Progress& progress) const {
    RecordWalk records(dataset_.store(), dataset_.today(), ids_);
    // Worked out once and used for each cell below, since ExportText() needs the column's decimals
    // and grouping.
    const std::vector<TableColumn> columns = tableColumns();
    ClipboardTable table;
    QStringList captions;
    QString htmlHeader;
    for (const TableColumn& column : columns) {
        captions << column.name;
        htmlHeader += QStringLiteral("<th>%1</th>").arg(column.name.toHtmlEscaped());
    }
    table.text = captions.join(u'\t') + QStringLiteral("\r\n");
    table.html = QStringLiteral("<table border=\"1\">\n<tr>%1</tr>\n").arg(htmlHeader);
    const bool complete = walk(
        records,
        [&](const TableRow& row) {
            QStringList cells;
            QString htmlRow;
            for (std::size_t i = 0; i < row.size(); ++i) {
                // A tab or line break inside a value would split the cell in a spreadsheet.
                QString cell = ExportText(row[i], columns[i]);
                // The HTML cell is built before the replacements, so it keeps its tabs and line
                // breaks. In the plain text each such character becomes one space: a CR LF pair
                // leaves two.
                htmlRow += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
                cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
                cells << cell;
            }
            table.text += cells.join(u'\t') + QStringLiteral("\r\n");
            table.html += QStringLiteral("<tr>%1</tr>\n").arg(htmlRow);
            ++table.rows;
        },
        progress);
    // The partly built texts are discarded, so the caller never gets a table without its closing
    // tag.
    if (!complete)
        return std::nullopt;
    table.html += QStringLiteral("</table>\n");
    return table;
}

}  // namespace tarsell
