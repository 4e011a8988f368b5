// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/odswriter.h"

#include "core/checkedsavefile.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "formats/excelserial.h"
#include "formats/ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace tarsell {

namespace {

// Writes one table as an OpenDocument spreadsheet. The XML of the content goes row by row to a
// scratch file, so the table is never held whole in memory: the constructor writes the styles and
// the bold header row and leaves the table element open, writeRow() adds to it, and finish()
// closes the document, packs it into a zip with its type and manifest, and commits the result. The
// calls must come in that order, with finish() once at the end. The style names given to cells
// must be ones that writeStyles() defines.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

// Used twice, as the mimetype entry and as the type of "/" in the manifest; the two must agree.
const QByteArray kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// One paragraph per line; runs of spaces, and tabs, as the format spells them.
void WriteParagraphs(QXmlStreamWriter& xml, const QString& text) {
    // An empty text still gives one part, and so one empty paragraph.
    const QStringList lines = text.split(u'\n');
    for (const QString& rawLine : lines) {
        QString line = rawLine;
        // Lines ending in "\r\n" are split at the "\n", which leaves a "\r" to take away.
        line.remove(u'\r');
        xml.writeStartElement(kText, QStringLiteral("p"));
        QString pending;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == u'\t') {
                // The text gathered so far goes out before the element, or the tab would come
                // ahead of it.
                xml.writeCharacters(pending);
                pending.clear();
                xml.writeEmptyElement(kText, QStringLiteral("tab"));
            } else if (c == u' ' && (i == 0 || line.at(i - 1) == u' ')) {
                // Plain XML spaces in a row are collapsed to one by programs that read the format,
                // and those at the start of a paragraph are lost. A single space after another
                // character stays as text; in "a   b" the first space stays with "a" and the other
                // two become one element with a count of 2.
                qsizetype run = 1;
                while (i + run < line.size() && line.at(i + run) == u' ')
                    ++run;
                xml.writeCharacters(pending);
                pending.clear();
                xml.writeEmptyElement(kText, QStringLiteral("s"));
                // Without the count the element stands for one space, which is also how the ods
                // reader takes it.
                if (run > 1)
                    xml.writeAttribute(kText, QStringLiteral("c"), QString::number(run));
                // One less than the run, because the loop adds the last step itself.
                i += run - 1;
            } else if (c.unicode() < 0x20) {
                continue;  // not allowed in XML
            } else {
                pending += c;
            }
        }
        xml.writeCharacters(pending);
        xml.writeEndElement();
    }
}

// 15:10:05 gives "PT15H10M5S", and with 250 milliseconds "PT15H10M5.250S". The decimals are
// written only when there are milliseconds.
QString Duration(QTime time) {
    return QStringLiteral("PT%1H%2M%3S")
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.second() + time.msec() / 1000.0, 0, 'f', time.msec() ? 3 : 0);
}

class OdsTableWriter : public TableWriter {
public:
    // Leaves the document open inside the table element, after the header row, which is where
    // writeRow() needs it. The scratch path comes from file_, so file_ has to be built first.
    OdsTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                   const QString& title)
        : file_(fileName),
          content_(file_.scratchPath(QStringLiteral("content.xml")), fileName),
          columns_(columns) {
        // Comes before the XML writer gets the device, since the writer sends its first bytes a
        // few lines below.
        content_.start();
        xml_.setDevice(&content_);
        xml_.writeStartDocument();
        // Declared before the root element, the namespaces are written on it and hold for the
        // whole document. Without this the XML writer would make up prefixes of its own.
        xml_.writeNamespace(kOffice, QStringLiteral("office"));
        xml_.writeNamespace(kStyle, QStringLiteral("style"));
        xml_.writeNamespace(kText, QStringLiteral("text"));
        xml_.writeNamespace(kTable, QStringLiteral("table"));
        xml_.writeNamespace(kNumber, QStringLiteral("number"));
        xml_.writeNamespace(kFo, QStringLiteral("fo"));
        xml_.writeStartElement(kOffice, QStringLiteral("document-content"));
        xml_.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
        // The format wants the automatic styles ahead of the body.
        writeStyles();
        xml_.writeStartElement(kOffice, QStringLiteral("body"));
        xml_.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
        xml_.writeStartElement(kTable, QStringLiteral("table"));
        xml_.writeAttribute(kTable, QStringLiteral("name"), SheetNameFor(title));
        xml_.writeEmptyElement(kTable, QStringLiteral("table-column"));
        // At least 1, since a repetition of 0 is not valid: a table without columns still declares
        // one.
        xml_.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                            QString::number(std::max<size_t>(1, columns_.size())));
        xml_.writeStartElement(kTable, QStringLiteral("table-row"));
        for (const TableColumn& column : columns_) {
            xml_.writeStartElement(kTable, QStringLiteral("table-cell"));
            xml_.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("negrita"));
            xml_.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
            WriteParagraphs(xml_, column.name);
            xml_.writeEndElement();
        }
        xml_.writeEndElement();
    }

    void writeRow(const TableRow& row) override {
        xml_.writeStartElement(kTable, QStringLiteral("table-row"));
        for (size_t i = 0; i < columns_.size(); ++i) {
            // The columns set the width: a shorter row is filled up with blank cells, and values
            // past the last column are not written.
            const QVariant value = i < row.size() ? row[i] : QVariant();
            if (!value.isValid() || value.isNull()) {
                // A blank cell is still written, or the values after it would move one column to
                // the left. A null value of a known type, such as a null QString, counts as blank
                // too.
                xml_.writeEmptyElement(kTable, QStringLiteral("table-cell"));
                continue;
            }
            xml_.writeStartElement(kTable, QStringLiteral("table-cell"));
            writeValue(value);
            xml_.writeEndElement();
        }
        xml_.writeEndElement();
        // The XML writer does not throw when the device refuses data, it only keeps a flag. Asking
        // after each row stops a long export early, not at its end.
        if (xml_.hasError())
            content_.fail();
    }

    void finish() override {
        // Also closes the elements the constructor left open, from the table out to the root.
        xml_.writeEndDocument();
        if (xml_.hasError())
            content_.fail();
        // The scratch file must be complete before the zip takes it in by its name.
        content_.save();
        ZipWriter zip(file_.path(), file_.target());
        // The format wants this entry first, so that programs can tell the kind of file from its
        // first bytes.
        zip.add(QStringLiteral("mimetype"), kMimeType, true);
        zip.add(QStringLiteral("META-INF/manifest.xml"), manifest());
        zip.addFile(QStringLiteral("content.xml"), content_.fileName());
        zip.close();
        // Last of all, once the zip is closed: any earlier and an unfinished archive would be
        // committed.
        file_.commit();
    }

private:
    // Called just after the cell's start tag. The attributes must all be written before the first
    // paragraph, since the XML writer takes none once the element has content. Cases that write
    // their own paragraphs return; the others break and share the display text at the end.
    void writeValue(const QVariant& value) {
        const auto valueType = [this](const QString& type) {
            xml_.writeAttribute(kOffice, QStringLiteral("value-type"), type);
        };
        switch (value.typeId()) {
            case QMetaType::QString:
                valueType(QStringLiteral("string"));
                WriteParagraphs(xml_, value.toString());
                return;
            case QMetaType::Bool:
                valueType(QStringLiteral("boolean"));
                xml_.writeAttribute(
                    kOffice, QStringLiteral("boolean-value"),
                    value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
                break;
            case QMetaType::QDate:
                xml_.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("fecha"));
                valueType(QStringLiteral("date"));
                xml_.writeAttribute(kOffice, QStringLiteral("date-value"),
                                    value.toDate().toString(Qt::ISODate));
                break;
            case QMetaType::QDateTime:
                xml_.writeAttribute(kTable, QStringLiteral("style-name"),
                                    QStringLiteral("fechahora"));
                valueType(QStringLiteral("date"));
                // Goes down to whole seconds; milliseconds are not written. A value at exactly
                // midnight comes back from the ods reader as a plain date.
                xml_.writeAttribute(
                    kOffice, QStringLiteral("date-value"),
                    value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                break;
            case QMetaType::QTime:
                xml_.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("hora"));
                valueType(QStringLiteral("time"));
                xml_.writeAttribute(kOffice, QStringLiteral("time-value"),
                                    Duration(value.toTime()));
                break;
            default:
                // Takes the number types. With 17 significant digits a double reads back as the
                // same double, at the price of texts such as 0.10000000000000001 for 0.1. The
                // display text is made apart from this.
                if (value.canConvert<double>()) {
                    valueType(QStringLiteral("float"));
                    xml_.writeAttribute(kOffice, QStringLiteral("value"),
                                        QString::number(value.toDouble(), 'g', 17));
                } else {
                    // What cannot be turned into a number is kept as text.
                    valueType(QStringLiteral("string"));
                    WriteParagraphs(xml_, value.toString());
                    return;
                }
        }
        // What the cell shows where the program does not format the value itself.
        xml_.writeTextElement(kText, QStringLiteral("p"), ExportText(value, {}));
    }

    // The long form keeps leading zeros and the full year, so 1 May 2024 shows as 01/05/2024. The
    // attribute lands on the element just begun, which the writer holds open until something else
    // is written.
    void writeDatePart(const QString& part) {
        xml_.writeEmptyElement(kNumber, part);
        xml_.writeAttribute(kNumber, QStringLiteral("style"), QStringLiteral("long"));
    }

    void writeSeparator(const QString& text) {
        xml_.writeTextElement(kNumber, QStringLiteral("text"), text);
    }

    // Shared by the date style and the date-and-time style, so both show the day in the same way.
    void writeDateParts() {
        writeDatePart(QStringLiteral("day"));
        writeSeparator(QStringLiteral("/"));
        writeDatePart(QStringLiteral("month"));
        writeSeparator(QStringLiteral("/"));
        writeDatePart(QStringLiteral("year"));
    }

    void writeTimeParts() {
        writeDatePart(QStringLiteral("hours"));
        writeSeparator(QStringLiteral(":"));
        writeDatePart(QStringLiteral("minutes"));
        writeSeparator(QStringLiteral(":"));
        writeDatePart(QStringLiteral("seconds"));
    }

    // Cells cannot name a data style directly: a cell names a cell style, and that one names the
    // data style. A date cell goes from "fecha" to "N1", which shows it as 01/05/2024.
    void writeCellStyle(const QString& name, const QString& dataStyle) {
        xml_.writeStartElement(kStyle, QStringLiteral("style"));
        xml_.writeAttribute(kStyle, QStringLiteral("name"), name);
        xml_.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
        xml_.writeAttribute(kStyle, QStringLiteral("data-style-name"), dataStyle);
        xml_.writeEndElement();
    }

    // The names defined here are repeated as plain strings in writeValue() and in the header row;
    // one renamed in a single place would leave its cells without their format.
    void writeStyles() {
        xml_.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
        xml_.writeStartElement(kNumber, QStringLiteral("date-style"));
        xml_.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("N1"));
        writeDateParts();
        xml_.writeEndElement();
        xml_.writeStartElement(kNumber, QStringLiteral("time-style"));
        xml_.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("N2"));
        writeTimeParts();
        xml_.writeEndElement();
        // A date style may hold time parts as well, so one style shows both: 01/05/2024 15:10:10.
        xml_.writeStartElement(kNumber, QStringLiteral("date-style"));
        xml_.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("N3"));
        writeDateParts();
        writeSeparator(QStringLiteral(" "));
        writeTimeParts();
        xml_.writeEndElement();
        writeCellStyle(QStringLiteral("fecha"), QStringLiteral("N1"));
        writeCellStyle(QStringLiteral("hora"), QStringLiteral("N2"));
        writeCellStyle(QStringLiteral("fechahora"), QStringLiteral("N3"));
        // Written by hand because it formats the letters and has no data style, which
        // writeCellStyle() always names.
        xml_.writeStartElement(kStyle, QStringLiteral("style"));
        xml_.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("negrita"));
        xml_.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
        xml_.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
        xml_.writeAttribute(kFo, QStringLiteral("font-weight"), QStringLiteral("bold"));
        xml_.writeEndElement();
        xml_.writeEndElement();
    }

    // Lists the package itself, as "/", and its content. The path "content.xml" must be the name
    // finish() gives that entry in the zip.
    static QByteArray manifest() {
        QByteArray data;
        QXmlStreamWriter xml(&data);
        xml.writeStartDocument();
        xml.writeNamespace(kManifest, QStringLiteral("manifest"));
        xml.writeStartElement(kManifest, QStringLiteral("manifest"));
        xml.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.2"));
        const auto entry = [&xml](const QString& path, const QString& type) {
            xml.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
            xml.writeAttribute(kManifest, QStringLiteral("full-path"), path);
            xml.writeAttribute(kManifest, QStringLiteral("media-type"), type);
        };
        entry(QStringLiteral("/"), QString::fromLatin1(kMimeType));
        entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
        // Closes the root element, so the data is complete before it is returned.
        xml.writeEndDocument();
        return data;
    }

    // The order matters: content_ is built with a path taken from file_, and xml_, which writes to
    // content_, is destroyed before it.
    PendingFile file_;
    CheckedSaveFile content_;  // in the pending folder, removed with it
    QXmlStreamWriter xml_;
    std::vector<TableColumn> columns_;
};

}  // namespace

std::unique_ptr<TableWriter> CreateOdsWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title) {
    // The title becomes the sheet's name through SheetNameFor(). The zip is made only in finish(),
    // so a writer dropped before that leaves no spreadsheet.
    return std::make_unique<OdsTableWriter>(fileName, columns, title);
}

}  // namespace tarsell
