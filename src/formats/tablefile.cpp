#include "formats/tablefile.h"

#include "data/error.h"
#include "formats/docxwriter.h"
#include "formats/odsreader.h"
#include "formats/odswriter.h"
#include "formats/pdfwriter.h"
#include "formats/rtfwriter.h"
#include "formats/xlsreader.h"
#include "formats/xlswriter.h"
#include "formats/xlsxreader.h"
#include "formats/xlsxwriter.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tarsell {

const std::vector<TableFormat>& TableFormats() {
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
        // Amounts (columns with decimals) are grouped by hand: Qt's Spanish locale leaves
        // four-digit numbers ungrouped ("1234,50"). Codes and years stay ungrouped.
        const double number = value.toDouble();
        const QString plain = QString::number(
            std::abs(number), 'f',
            column.decimals > 0 ? column.decimals : QLocale::FloatingPointShortest);
        const qsizetype point = plain.indexOf(u'.');
        QString digits = plain.left(point < 0 ? plain.size() : point);
        for (qsizetype at = digits.size() - 3; column.decimals > 0 && at > 0; at -= 3)
            digits.insert(at, u'.');
        // No "-0,00": the sign shows only where a digit does.
        static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
        const QString sign =
            number < 0 && plain.contains(nonZero) ? QStringLiteral("-") : QString();
        return sign + digits + (point < 0 ? QString() : u',' + plain.mid(point + 1));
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
    if (format == u"xls")
        return OpenXlsReader(fileName);
    if (format == u"xlsx")
        return OpenXlsxReader(fileName);
    if (format == u"ods")
        return OpenOdsReader(fileName);
    throw TarsellError(QStringLiteral("No se pueden leer ficheros con el formato «%1»: %2")
                           .arg(format, QFileInfo(fileName).fileName()));
}

std::unique_ptr<TableWriter> CreateTableWriter(const QString& format, const QString& fileName,
                                               const std::vector<TableColumn>& columns,
                                               const QString& title) {
    // Writers are added here one per format.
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
    throw TarsellError(QStringLiteral("No se pueden escribir ficheros con el formato «%1»: %2")
                           .arg(format, QFileInfo(fileName).fileName()));
}

}  // namespace tarsell
