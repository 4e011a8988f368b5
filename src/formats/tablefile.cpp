#include "formats/tablefile.h"

#include "data/error.h"

#include <QFileInfo>

namespace tarsell {

const std::vector<TableFormat>& TableFormats() {
    static const std::vector<TableFormat> formats = {
        // Each reader or writer flips its flag when it exists.
        {QStringLiteral("xls"),
         QStringLiteral("Excel 97-2003 (*.xls)"),
         {QStringLiteral("xls")},
         false,
         false,
         {}},
        {QStringLiteral("xlsx"),
         QStringLiteral("Excel 2007 (*.xlsx)"),
         {QStringLiteral("xlsx")},
         false,
         false,
         {}},
        {QStringLiteral("ods"),
         QStringLiteral("Hoja de cálculo OpenDocument (*.ods)"),
         {QStringLiteral("ods")},
         false,
         false,
         {}},
        {QStringLiteral("paradox"),
         QStringLiteral("Paradox (*.db)"),
         {QStringLiteral("db")},
         false,
         false,
         {}},
        {QStringLiteral("dbase"),
         QStringLiteral("dBase (*.dbf)"),
         {QStringLiteral("dbf")},
         false,
         false,
         {}},
        {QStringLiteral("access"),
         QStringLiteral("Access (*.mdb *.accdb)"),
         {QStringLiteral("mdb"), QStringLiteral("accdb")},
         false,
         false,
         QStringLiteral(
             "Ningún programa libre escribe ficheros de Access: exporte a Excel o a SQLite.")},
        {QStringLiteral("xml"),
         QStringLiteral("XML (*.xml)"),
         {QStringLiteral("xml")},
         false,
         false,
         {}},
        {QStringLiteral("texto"),
         QStringLiteral("Texto (*.txt *.csv)"),
         {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tab")},
         false,
         false,
         {}},
        {QStringLiteral("html"),
         QStringLiteral("HTML (*.html)"),
         {QStringLiteral("html"), QStringLiteral("htm")},
         false,
         false,
         {}},
        {QStringLiteral("sql"),
         QStringLiteral("Guion SQL (*.sql)"),
         {QStringLiteral("sql")},
         false,
         false,
         {}},
        {QStringLiteral("docx"),
         QStringLiteral("Word (*.docx)"),
         {QStringLiteral("docx")},
         false,
         false,
         {}},
        {QStringLiteral("rtf"),
         QStringLiteral("Texto enriquecido (*.rtf)"),
         {QStringLiteral("rtf")},
         false,
         false,
         {}},
        {QStringLiteral("pdf"),
         QStringLiteral("PDF (*.pdf)"),
         {QStringLiteral("pdf")},
         false,
         false,
         {}},
        {QStringLiteral("sqlite"),
         QStringLiteral("Base de datos SQLite (*.sqlite *.db3)"),
         {QStringLiteral("sqlite"), QStringLiteral("db3"), QStringLiteral("sqlite3")},
         false,
         false,
         {}},
    };
    return formats;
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
    // Readers are added here one per format.
    throw TarsellError(QStringLiteral("No se pueden leer ficheros con el formato «%1»: %2")
                           .arg(format, QFileInfo(fileName).fileName()));
}

std::unique_ptr<TableWriter> CreateTableWriter(const QString& format, const QString& fileName,
                                               const std::vector<TableColumn>& columns,
                                               const QString& title) {
    Q_UNUSED(columns);
    Q_UNUSED(title);
    // Writers are added here one per format.
    throw TarsellError(QStringLiteral("No se pueden escribir ficheros con el formato «%1»: %2")
                           .arg(format, QFileInfo(fileName).fileName()));
}

}  // namespace tarsell
