// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/htmlfile.h"

#include "core/error.h"

#include <QFileInfo>

namespace tarsell {

// Writes the page piece by piece, so no rows are held in memory. The constructor starts the file
// and writes everything up to the open table body, writeRow adds one line of cells per call, and
// finish closes the tags and saves. Rows must therefore come before finish.
HtmlTableWriter::HtmlTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                                 const QString& title)
    : file_(fileName), columns_(columns) {
    file_.start();
    const QString heading = title.toHtmlEscaped();
    QString head = QStringLiteral(
                       "<!DOCTYPE html>\r\n<html lang=\"es\">\r\n<head>\r\n<meta "
                       "charset=\"utf-8\">\r\n<title>%1</title>\r\n<style>table{border-collapse:"
                       "collapse}th,td{border:1px solid #999;padding:2px "
                       "6px}td.n{text-align:right}</style>\r\n</head>\r\n<body>\r\n")
                       .arg(heading);
    // An empty title still leaves an empty title element in the head, but no heading in the page.
    if (!title.isEmpty())
        head += QStringLiteral("<h1>%1</h1>\r\n").arg(heading);
    head += QStringLiteral("<table>\r\n<thead>\r\n<tr>");
    for (const TableColumn& column : columns_)
        head += QStringLiteral("<th>%1</th>").arg(column.name.toHtmlEscaped());
    head += QStringLiteral("</tr>\r\n</thead>\r\n<tbody>\r\n");
    write(head);
}

void HtmlTableWriter::writeRow(const TableRow& row) {
    QString line = QStringLiteral("<tr>");
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // A row shorter than the columns is filled up with null values and extra values are
        // dropped, so the cells stay under their headers.
        const QVariant value = i < row.size() ? row[i] : QVariant();
        const QString text = ExportText(value, columns_[i]).toHtmlEscaped();
        // The alignment follows the column's type, not the value, so empty cells of a number
        // column get the class too.
        line += columns_[i].type == CellType::Number ? QStringLiteral("<td class=\"n\">")
                                                     : QStringLiteral("<td>");
        line += text;
        line += QStringLiteral("</td>");
    }
    line += QStringLiteral("</tr>\r\n");
    write(line);
}

void HtmlTableWriter::write(const QString& text) {
    file_.writeAll(text.toUtf8());
}

void HtmlTableWriter::finish() {
    // The end tags have to be written before save(), which ends the writing.
    write(QStringLiteral("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n"));
    file_.save();
}

}  // namespace tarsell
