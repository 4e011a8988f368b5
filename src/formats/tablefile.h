// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace tarsell {

// The kinds of value a table file holds. A cell is a QVariant: invalid (empty), QString,
// double, QDate, QTime, QDateTime or bool.
enum class CellType { Text, Number, Date, Time, DateTime, Boolean };

struct TableColumn {
    QString name;
    CellType type = CellType::Text;
    // Text: the longest text the column holds (0 = no limit). Number: total digits
    // (0 = the format's default) and digits after the decimal mark.
    int width = 0;
    int decimals = 0;
    // Number: "." between thousands in text exports; codes and years go without.
    bool grouping = true;
};

using TableRow = std::vector<QVariant>;

// Reads one table file. Opening a file that is not of the format, or is damaged, throws
// TarsellError naming the file; a bad row throws naming the file, the row and, where it can,
// the column.
class TableReader {
public:
    virtual ~TableReader() = default;

    // The sheets or tables the file holds, in the file's order; one name (or none, for
    // formats without names) for single-table formats.
    virtual QStringList tables() const = 0;
    // Chooses the sheet or table the next calls read; the first one is chosen on opening.
    virtual void selectTable(const QString& name) = 0;

    virtual std::vector<TableColumn> columns() const = 0;
    // Replaces `row` with the next row (one value per column); false after the last one.
    virtual bool readRow(TableRow& row) = 0;
    // Readers whose every value is text (text files) can also hand a row over as the UTF-8
    // bytes of its values, an empty value empty: no QVariant or QString per cell.
    virtual bool readsUtf8Rows() const { return false; }
    // Like readRow(), one view per column, valid until the next read.
    virtual bool readUtf8Row(std::vector<QByteArrayView>& row) {
        (void)row;
        return false;
    }
    // 1-based number of the last row read, as the user would find it in the file (for
    // spreadsheets, the sheet's row number).
    virtual int rowNumber() const = 0;
    // How messages name a row: "Fila 3", or "Línea 3" in text files.
    virtual QString rowLabel() const { return QStringLiteral("Fila"); }
    // The row that holds the column names, for messages about a column name; 0 when the
    // names are not in a row of data (database tables keep them in their structure).
    virtual int headerRowNumber() const { return 0; }

    // Spreadsheets look for the row with the column names themselves; a caller that knows
    // better names it with chooseHeaderRow(): the sheet's row number, or 0 when the sheet has
    // no such row (the columns are then named by their letters and every row is data). The
    // rows above it are not read. It holds for the current sheet until selectTable(). Formats
    // that keep the names apart from the data cannot (false) and ignore it.
    virtual bool canChooseHeaderRow() const { return false; }
    virtual void chooseHeaderRow(int /*row*/) {}

    // The decimal separator the file's numbers are written with, where the reader can tell
    // (text files whose decimal numbers all use ","); nothing when it cannot.
    virtual std::optional<QChar> detectedDecimalSeparator() const { return std::nullopt; }

    // Whether readRow() may be called from a thread other than the one that opened the
    // reader (one thread at a time): true for readers that own a plain file, false for those
    // bound to a connection or to a device someone else uses.
    virtual bool readsOnAnyThread() const { return false; }
};

// Writes one table file atomically: rows go to a temporary file beside the target, which
// replaces the target only in finish(). Destroying a writer before finish() leaves no file
// and any earlier file untouched.
class TableWriter {
public:
    virtual ~TableWriter() = default;

    virtual void writeRow(const TableRow& row) = 0;
    virtual void finish() = 0;
};

// A value as exports that carry text show it: dates day/month/year with "/" and a four-digit
// year, times with ":", numbers with "." for thousands (unless the column has no grouping)
// and "," for decimals (the column's decimals, or as many as the value needs), booleans
// "Verdadero" and "Falso", empty as "".
QString ExportText(const QVariant& value, const TableColumn& column);

// How a format is named and what can be done with it.
struct TableFormat {
    QString key;             // as the command line takes it: "xlsx", "csv", "paradox"...
    QString description;     // as the user sees it: "Excel 2007 (*.xlsx)"
    QStringList extensions;  // without the dot, the first is the proposed one
    bool canRead = false;
    bool canWrite = false;
    QString whyNotWritable;  // for formats that can only be read: said where the user looks
};

// Every format the system knows, in the order the wizards offer them.
const std::vector<TableFormat>& TableFormats();
// The format of a key or, when `key` is empty, of the file's extension.
std::optional<TableFormat> FindTableFormat(const QString& key, const QString& fileName = {});

// Opens `fileName` as `format` (a key of TableFormats()).
std::unique_ptr<TableReader> OpenTableReader(const QString& format, const QString& fileName);
// Starts writing `fileName` as `format` with these columns; `title` is the line some formats
// put above the header (the text export's title line, the PDF's heading).
std::unique_ptr<TableWriter> CreateTableWriter(const QString& format, const QString& fileName,
                                               const std::vector<TableColumn>& columns,
                                               const QString& title = {});

}  // namespace tarsell
