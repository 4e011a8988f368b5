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

// Keeps the catalogue of table formats and turns a format's key into the object that reads or
// writes such a file. FindTableFormat() picks an entry from a key or a file name, and that entry's
// key can then go to OpenTableReader() or CreateTableWriter(), which compare it with their own
// branches. The catalogue's flags and those branches are separate, so adding or dropping a format
// means changing both. ExportText() stands apart and gives exports one Spanish rendering of a
// cell. The list is built once, on the first call, and the reference stays good until the program
// ends.
const std::vector<TableFormat>& TableFormats() {
    // Entries are filled by position: key, description, extensions, canRead, canWrite,
    // whyNotWritable. The two flags are neighbours of the same type, so swapping them still
    // compiles: "html" has false, true (written, not read) and "access" has true, false.
    static const std::vector<TableFormat> formats = {
        // Each reader or writer flips its flag when it exists.
        {QStringLiteral("xls"),
         QStringLiteral("Excel 97-2003 (*.xls)"),
         {QStringLiteral("xls")},
         true,
         true,
         {}},
        {QStringLiteral("xlsx"),
         QStringLiteral("Excel 2007 (*.xlsx)"),
         {QStringLiteral("xlsx")},
         true,
         true,
         {}},
        {QStringLiteral("ods"),
         QStringLiteral("Hoja de cálculo OpenDocument (*.ods)"),
         {QStringLiteral("ods")},
         true,
         true,
         {}},
        {QStringLiteral("paradox"),
         QStringLiteral("Paradox (*.db)"),
         {QStringLiteral("db")},
         true,
         true,
         {}},
        {QStringLiteral("dbase"),
         QStringLiteral("dBase (*.dbf)"),
         {QStringLiteral("dbf")},
         true,
         true,
         {}},
        {QStringLiteral("access"),
         QStringLiteral("Access (*.mdb *.accdb)"),
         {QStringLiteral("mdb"), QStringLiteral("accdb")},
         true,
         false,
         QStringLiteral(
             "Ningún programa libre escribe ficheros de Access: exporte a Excel o a SQLite.")},
        {QStringLiteral("xml"),
         QStringLiteral("XML (*.xml)"),
         {QStringLiteral("xml")},
         true,
         true,
         {}},
        {QStringLiteral("texto"),
         QStringLiteral("Texto (*.txt *.csv)"),
         {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tab")},
         true,
         true,
         {}},
        {QStringLiteral("html"),
         QStringLiteral("HTML (*.html)"),
         {QStringLiteral("html"), QStringLiteral("htm")},
         false,
         true,
         {}},
        {QStringLiteral("sql"),
         QStringLiteral("Guion SQL (*.sql)"),
         {QStringLiteral("sql")},
         false,
         true,
         {}},
        {QStringLiteral("docx"),
         QStringLiteral("Word (*.docx)"),
         {QStringLiteral("docx")},
         false,
         true,
         {}},
        {QStringLiteral("rtf"),
         QStringLiteral("Texto enriquecido (*.rtf)"),
         {QStringLiteral("rtf")},
         false,
         true,
         {}},
        {QStringLiteral("pdf"),
         QStringLiteral("PDF (*.pdf)"),
         {QStringLiteral("pdf")},
         false,
         true,
         {}},
        {QStringLiteral("sqlite"),
         QStringLiteral("Base de datos SQLite (*.sqlite *.db3)"),
         {QStringLiteral("sqlite"), QStringLiteral("db3"), QStringLiteral("sqlite3")},
         true,
         true,
         {}},
    };
    return formats;
}

// The type the value holds decides the text; column.type is not looked at, and the column only
// supplies decimals and grouping for numbers. A text in a Number column therefore comes out
// unchanged.
QString ExportText(const QVariant& value, const TableColumn& column) {
    // A variant can be valid and still null, for example QVariant(QMetaType(QMetaType::Int));
    // without the second test it would go on as the number 0 instead of an empty cell.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm:ss"));
        // The time is written even at midnight: 5 March 2024 gives "05/03/2024 00:00:00".
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        // Integers and doubles share one path. With 2 decimals, 1234.5 becomes "1.234,50"; 0
        // decimals is passed on as -1, meaning as many as the value needs, so it does not round to
        // a whole number.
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

// The entry found may lack the wanted direction ("sql" has canRead false), so callers check its
// flag. Pass on the entry's key rather than the one typed: "XML" is found here, but
// CreateTableWriter() takes only "xml".
std::optional<TableFormat> FindTableFormat(const QString& key, const QString& fileName) {
    if (!key.isEmpty()) {
        for (const TableFormat& format : TableFormats()) {
            if (format.key.compare(key, Qt::CaseInsensitive) == 0)
                return format;
        }
        // An unknown key ends the search without trying the extension: key "zzz" with "a.xlsx"
        // gives nothing.
        return std::nullopt;
    }
    // Only what follows the last dot counts, so "datos.2024.csv" is looked up as "csv". A name
    // without a dot gives an empty suffix, which no entry lists.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const TableFormat& format : TableFormats()) {
        if (format.extensions.contains(suffix, Qt::CaseInsensitive))
            return format;
    }
    return std::nullopt;
}

// The caller owns the reader. The comparisons are tried from top to bottom and the first match
// wins.
std::unique_ptr<TableReader> OpenTableReader(const QString& format, const QString& fileName) {
    // Readers are added here one per format.
    if (format == u"texto")
        return std::make_unique<TextTableReader>(fileName);
    if (format == u"xml")
        return std::make_unique<XmlTableReader>(fileName);
    if (format == u"sqlite")
        return std::make_unique<SqliteTableReader>(fileName);
    // The formats of C libraries that trust their input are read apart, in the reader process.
    if (IsIsolatedFormat(format))
        return std::make_unique<IsolatedTableReader>(format, fileName);
    // Reached only by keys that IsIsolatedFormat() did not claim, since its test comes first;
    // claiming "xlsx" or "ods" there would bypass these branches.
    if (format == u"xlsx")
        return OpenXlsxReader(fileName);
    if (format == u"ods")
        return OpenOdsReader(fileName);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the format's name is
    // not taken for a placeholder. The message carries the file's name without its folder.
    throw TarsellError(QStringLiteral("No se pueden leer ficheros con el formato «%1»: %2")
                           .arg(format, QFileInfo(fileName).fileName()));
}

// The title reaches only the formats whose branch passes it on; xml, sql, sqlite, dbase and
// paradox drop it. The caller owns the writer and must call finish(), or the target is never
// replaced.
std::unique_ptr<TableWriter> CreateTableWriter(const QString& format, const QString& fileName,
                                               const std::vector<TableColumn>& columns,
                                               const QString& title) {
    // Writers are added here one per format.
    if (format == u"texto")
        return std::make_unique<TextTableWriter>(fileName, columns, title);
    if (format == u"xml")
        return std::make_unique<XmlTableWriter>(fileName, columns);
    if (format == u"html")
        return std::make_unique<HtmlTableWriter>(fileName, columns, title);
    if (format == u"sql")
        return std::make_unique<SqlScriptWriter>(fileName, columns);
    if (format == u"sqlite")
        return std::make_unique<SqliteTableWriter>(fileName, columns);
    if (format == u"dbase")
        return std::make_unique<DbaseTableWriter>(fileName, columns);
    if (format == u"paradox")
        return std::make_unique<ParadoxTableWriter>(fileName, columns);
    if (format == u"xls")
        return CreateXlsWriter(fileName, columns, title);
    if (format == u"xlsx")
        return CreateXlsxWriter(fileName, columns, title);
    if (format == u"ods")
        return CreateOdsWriter(fileName, columns, title);
    if (format == u"docx")
        return CreateDocxWriter(fileName, columns, title);
    if (format == u"rtf")
        return CreateRtfWriter(fileName, columns, title);
    if (format == u"pdf")
        return CreatePdfWriter(fileName, columns, title);
    // "access" ends here, in step with its canWrite false. The catalogue's explanation is not part
    // of this message, so a caller wanting to show it reads whyNotWritable beforehand.
    throw TarsellError(QStringLiteral("No se pueden escribir ficheros con el formato «%1»: %2")
                           .arg(format, QFileInfo(fileName).fileName()));
}

}  // namespace tarsell
