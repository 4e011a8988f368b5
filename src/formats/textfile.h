// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/checkedsavefile.h"

#include "formats/csv.h"
#include "formats/tablefile.h"

#include <QFile>
#include <memory>

namespace tarsell {

// A delimited text table: the column names on the first line (or on the second, under a title
// line), separated by commas, semicolons or tabs, UTF-8, UTF-16 with its byte order mark or
// Windows-1252, and the decimal separator of its numbers, all detected from the start of the
// file. Every value is text; an empty cell is empty.
class TextTableReader : public TableReader {
public:
    // Reads `fileName`; messages start with the file's name.
    explicit TextTableReader(const QString& fileName);
    // Reads an open device; messages name lines only.
    explicit TextTableReader(QIODevice& device);

    QStringList tables() const override { return {}; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return reader_->lineNumber(); }
    QString rowLabel() const override { return QStringLiteral("Línea"); }
    int headerRowNumber() const override { return headerLine_; }
    bool readsOnAnyThread() const override { return plainDevice_; }
    std::optional<QChar> detectedDecimalSeparator() const override { return decimal_; }

    char separator() const { return separator_; }
    CsvReader::Encoding encoding() const { return encoding_; }

private:
    void start(QIODevice& device);
    [[noreturn]] void fail(const QString& message) const;

    QString displayName_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<CsvReader> reader_;
    char separator_ = ',';
    CsvReader::Encoding encoding_ = CsvReader::Encoding::Utf8;
    std::unique_ptr<QIODevice> utf16_;  // a UTF-16 file as UTF-8, read by reader_
    std::optional<QChar> decimal_;
    std::vector<TableColumn> columns_;
    int headerLine_ = 1;
    QStringList cells_;  // also a row read while looking for a title line
    bool pendingRow_ = false;
    // A file or a buffer, which needs no event loop to be read.
    bool plainDevice_ = false;
};

// Writes a tab-separated Windows-1252 text with CR LF line ends: the title line (when given),
// the column names, then one line per row with the values as ExportText writes them. A value
// holding a tab, a line break or a quote is quoted, its quotes doubled.
class TextTableWriter : public TableWriter {
public:
    TextTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                    const QString& title);

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    void appendLine(const QStringList& cells);

    CheckedSaveFile file_;
    std::vector<TableColumn> columns_;
    QByteArray line_;
    int rowNumber_ = 0;  // of the file's lines, for messages
};

}  // namespace tarsell
