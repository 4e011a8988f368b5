// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/tablefile.h"

#include "core/error.h"
#include "formats/cellvalues.h"
#include "formats/dbasefile.h"
#include "formats/docxwriter.h"
#include "formats/htmlfile.h"
#include "formats/isolatedreader.h"
#include "formats/odsreader.h"
#include "formats/odswriter.h"
#include "formats/paradoxfile.h"
#include "formats/pdfwriter.h"
#include "formats/rtfwriter.h"
#include "formats/sqlitefile.h"
#include "formats/sqlscriptfile.h"
#include "formats/textfile.h"
#include "formats/xlswriter.h"
#include "formats/xlsxreader.h"
#include "formats/xlsxwriter.h"
#include "formats/xmlfile.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tarsell {

namespace {

using ReaderFactory = std::unique_ptr<TableReader> (*)(const QString& key, const QString& fileName);
using WriterFactory = std::unique_ptr<TableWriter> (*)(const QString& fileName,
                                                       const std::vector<TableColumn>& columns,
                                                       const QString& title);

// One row per format: what the user sees of it, and how it is read and written (nothing for
// what cannot be). Adding a format is adding its row.
struct FormatRow {
    QString key;
    QString description;
    QStringList extensions;
    ReaderFactory read = nullptr;
    WriterFactory write = nullptr;
    QString whyNotWritable;
};

template <typename Reader>
std::unique_ptr<TableReader> ReadWith(const QString&, const QString& fileName) {
    return std::make_unique<Reader>(fileName);
}

// The formats of C libraries that trust their input are read apart, in the reader process.
std::unique_ptr<TableReader> ReadIsolated(const QString& key, const QString& fileName) {
    return std::make_unique<IsolatedTableReader>(key, fileName);
}

template <auto Open>
std::unique_ptr<TableReader> ReadThrough(const QString&, const QString& fileName) {
    return Open(fileName);
}

// Writers that take the columns, and those that take the title line too.
template <typename Writer>
std::unique_ptr<TableWriter> WriteWith(const QString& fileName,
                                       const std::vector<TableColumn>& columns, const QString&) {
    return std::make_unique<Writer>(fileName, columns);
}

template <typename Writer>
std::unique_ptr<TableWriter> WriteTitledWith(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title) {
    return std::make_unique<Writer>(fileName, columns, title);
}

template <auto Create>
std::unique_ptr<TableWriter> WriteThrough(const QString& fileName,
                                          const std::vector<TableColumn>& columns,
                                          const QString& title) {
    return Create(fileName, columns, title);
}

// In the order the wizards offer them.
const std::vector<FormatRow>& FormatRows() {
    static const std::vector<FormatRow> rows = {
        {QStringLiteral("xls"),
         QStringLiteral("Excel 97-2003 (*.xls)"),
         {QStringLiteral("xls")},
         ReadIsolated,
         WriteThrough<CreateXlsWriter>,
         {}},
        {QStringLiteral("xlsx"),
         QStringLiteral("Excel 2007 (*.xlsx)"),
         {QStringLiteral("xlsx")},
         ReadThrough<OpenXlsxReader>,
         WriteThrough<CreateXlsxWriter>,
         {}},
        {QStringLiteral("ods"),
         QStringLiteral("Hoja de cálculo OpenDocument (*.ods)"),
         {QStringLiteral("ods")},
         ReadThrough<OpenOdsReader>,
         WriteThrough<CreateOdsWriter>,
         {}},
        {QStringLiteral("paradox"),
         QStringLiteral("Paradox (*.db)"),
         {QStringLiteral("db")},
         ReadIsolated,
         WriteWith<ParadoxTableWriter>,
         {}},
        {QStringLiteral("dbase"),
         QStringLiteral("dBase (*.dbf)"),
         {QStringLiteral("dbf")},
         ReadIsolated,
         WriteWith<DbaseTableWriter>,
         {}},
        {QStringLiteral("access"),
         QStringLiteral("Access (*.mdb *.accdb)"),
         {QStringLiteral("mdb"), QStringLiteral("accdb")},
         ReadIsolated,
         nullptr,
         QStringLiteral(
             "Ningún programa libre escribe ficheros de Access: exporte a Excel o a SQLite.")},
        {QStringLiteral("xml"),
         QStringLiteral("XML (*.xml)"),
         {QStringLiteral("xml")},
         ReadWith<XmlTableReader>,
         WriteWith<XmlTableWriter>,
         {}},
        {QStringLiteral("texto"),
         QStringLiteral("Texto (*.txt *.csv)"),
         {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tab")},
         ReadWith<TextTableReader>,
         WriteTitledWith<TextTableWriter>,
         {}},
        {QStringLiteral("html"),
         QStringLiteral("HTML (*.html)"),
         {QStringLiteral("html"), QStringLiteral("htm")},
         nullptr,
         WriteTitledWith<HtmlTableWriter>,
         {}},
        {QStringLiteral("sql"),
         QStringLiteral("Guion SQL (*.sql)"),
         {QStringLiteral("sql")},
         nullptr,
         WriteWith<SqlScriptWriter>,
         {}},
        {QStringLiteral("docx"),
         QStringLiteral("Word (*.docx)"),
         {QStringLiteral("docx")},
         nullptr,
         WriteThrough<CreateDocxWriter>,
         {}},
        {QStringLiteral("rtf"),
         QStringLiteral("Texto enriquecido (*.rtf)"),
         {QStringLiteral("rtf")},
         nullptr,
         WriteThrough<CreateRtfWriter>,
         {}},
        {QStringLiteral("pdf"),
         QStringLiteral("PDF (*.pdf)"),
         {QStringLiteral("pdf")},
         nullptr,
         WriteThrough<CreatePdfWriter>,
         {}},
        {QStringLiteral("sqlite"),
         QStringLiteral("Base de datos SQLite (*.sqlite *.db3)"),
         {QStringLiteral("sqlite"), QStringLiteral("db3"), QStringLiteral("sqlite3")},
         ReadWith<SqliteTableReader>,
         WriteWith<SqliteTableWriter>,
         {}},
    };
    return rows;
}

const FormatRow* FindRow(const QString& key) {
    for (const FormatRow& row : FormatRows()) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<TableFormat>& TableFormats() {
    static const std::vector<TableFormat> formats = [] {
        std::vector<TableFormat> list;
        for (const FormatRow& row : FormatRows()) {
            list.push_back({row.key, row.description, row.extensions, row.read != nullptr,
                            row.write != nullptr, row.whyNotWritable});
        }
        return list;
    }();
    return formats;
}

QString ExportText(const QVariant& value, const TableColumn& column) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Qt's Spanish locale leaves numbers below 10 000 ungrouped; exports group them all.
            return SpanishNumberText(value.toDouble(), column.decimals > 0 ? column.decimals : -1,
                                     column.grouping);
        default:
            return value.toString();
    }
}

std::optional<TableFormat> FindTableFormat(const QString& key, const QString& fileName) {
    if (!key.isEmpty()) {
        for (const TableFormat& format : TableFormats()) {
            if (format.key.compare(key, Qt::CaseInsensitive) == 0)
                return format;
        }
        return std::nullopt;
    }
    const QString suffix = QFileInfo(fileName).suffix();
    for (const TableFormat& format : TableFormats()) {
        if (format.extensions.contains(suffix, Qt::CaseInsensitive))
            return format;
    }
    return std::nullopt;
}

std::unique_ptr<TableReader> OpenTableReader(const QString& format, const QString& fileName) {
    const FormatRow* row = FindRow(format);
    if (row == nullptr || row->read == nullptr) {
        throw TarsellError(QStringLiteral("No se pueden leer ficheros con el formato «%1»: %2")
                               .arg(format, QFileInfo(fileName).fileName()));
    }
    return row->read(format, fileName);
}

std::unique_ptr<TableWriter> CreateTableWriter(const QString& format, const QString& fileName,
                                               const std::vector<TableColumn>& columns,
                                               const QString& title) {
    const FormatRow* row = FindRow(format);
    if (row == nullptr || row->write == nullptr) {
        throw TarsellError(QStringLiteral("No se pueden escribir ficheros con el formato «%1»: %2")
                               .arg(format, QFileInfo(fileName).fileName()));
    }
    return row->write(fileName, columns, title);
}

}  // namespace tarsell
