// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include "core/checkedsavefile.h"

namespace tarsell {

// Writes an SQL script (UTF-8): CREATE TABLE with the columns' types, then one INSERT per row.
// The table is named after the file. Identifiers are in double quotes and texts in single
// quotes, each with its quotes doubled; numbers are plain, dates and times ISO texts, booleans
// TRUE and FALSE, empty values NULL.
class SqlScriptWriter : public TableWriter {
public:
    SqlScriptWriter(const QString& fileName, const std::vector<TableColumn>& columns);

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    void write(const QString& text);

    CheckedSaveFile file_;
    std::vector<TableColumn> columns_;
    QString insertHead_;
};

// An identifier as SQL quotes it: "a""b".
QString SqlIdentifier(const QString& name);
// A value as an SQL literal, as SqlScriptWriter writes it.
QString SqlLiteral(const QVariant& value);
// The SQL type of a column.
QString SqlType(const TableColumn& column);

}  // namespace tarsell
