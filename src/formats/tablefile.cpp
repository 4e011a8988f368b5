#include "formats/tablefile.h"

#include "data/error.h"

#include <QFileInfo>
#include <QLocale>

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

QString ExportText(const QVariant& value, const TableColumn& column)
{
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
    case QMetaType::ULongLong: {
        static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
        const double number = value.toDouble();
        if (column.decimals > 0)
            return spanish.toString(number, 'f', column.decimals);
        QString text = spanish.toString(number, 'f', QLocale::FloatingPointShortest);
        return text;
    }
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
