// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include "formats/boundeddevice.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>
#include "core/checkedsavefile.h"

namespace tarsell {

// Reads records written as XML: elements RECORD or ROW (any letter case, inside RECORDS or any
// other root) whose values are child elements or attributes named after the columns. The
// columns are every name that any record uses, in order of first appearance. Also reads the
// XML spreadsheets of Excel 2003 (Workbook, Worksheet, Row, Cell): one table per worksheet,
// column names on its first row.
class XmlTableReader : public TableReader {
public:
    explicit XmlTableReader(const QString& fileName);

    QStringList tables() const override { return sheets_; }
    void selectTable(const QString& name) override;
    std::vector<TableColumn> columns() const override { return columns_; }
    bool readRow(TableRow& row) override;
    int rowNumber() const override { return rowNumber_; }
    QString rowLabel() const override;
    int headerRowNumber() const override { return headerRow_; }
    // Records hold their numbers as text: the separator their first records' numbers use.
    std::optional<QChar> detectedDecimalSeparator() const override { return decimal_; }

private:
    enum class Shape { Records, Workbook };

    void rewind();
    [[noreturn]] void fail(const QString& problem) const;
    void checkXml() const;
    static bool isRecordName(QStringView name);
    void scanRecordColumns();
    std::optional<QChar> voteOnFirstRecords();
    bool readRecord(TableRow& row);
    bool nextRecordStart();
    bool readSheetRow(std::vector<QVariant>& cells);
    bool enterSheet(const QString& name);
    QString readText();

    QString displayName_;
    QFile file_;
    std::unique_ptr<BoundedDevice> bounded_;  // over file_
    QXmlStreamReader xml_;
    Shape shape_ = Shape::Records;
    QStringList sheets_;
    std::vector<TableColumn> columns_;
    QHash<QString, qsizetype> columnIndex_;  // by name, for the records
    int rowNumber_ = 0;
    int headerRow_ = 0;
    std::optional<QChar> decimal_;
};

// Writes <RECORDS> with one <RECORD> per row and one child element per column, named after the
// column (names that are not XML names are made so), values as ExportText writes them; an
// empty value is an empty element.
class XmlTableWriter : public TableWriter {
public:
    XmlTableWriter(const QString& fileName, const std::vector<TableColumn>& columns);

    void writeRow(const TableRow& row) override;
    void finish() override;

private:
    CheckedSaveFile file_;
    QXmlStreamWriter xml_;
    std::vector<TableColumn> columns_;
    QStringList tags_;
};

// An XML element name for a column name: characters that cannot be in a name become "_", and
// a name that cannot start as it is gets a leading "_" ("1apell" becomes "_1apell").
QString XmlElementName(const QString& columnName);

}  // namespace tarsell
