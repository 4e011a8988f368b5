/*
 * Reads and writes tables as XML. The reader looks at the root element to tell an Excel 2003
 * workbook from a file of records: for a workbook it lists the sheets and takes the first row of
 * the chosen one as header, for records it makes a full pass to collect the column names and then
 * starts over. readRow continues from wherever the shared stream reader stands, so selecting a
 * sheet restarts the reading. The writer produces RECORD elements under a RECORDS root, and its
 * output is committed in finish.
 */
#include "formats/xmlfile.h"

#include "data/error.h"

#include <QFileInfo>

namespace tarsell {

namespace {

// Attributes are looked up by this namespace and not by prefix, so a file may bind it to something
// other than the usual ss.
const QString kSpreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// Converts a cell by its declared type. Empty text gives a null value, and a number or date that
// does not parse is kept as text, so the content is not lost.
QVariant spreadsheetValue(const QString& type, const QString& text) {
    if (text.isEmpty())
        return {};
    if (type == u"Number") {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? QVariant(value) : QVariant(text);
    }
    if (type == u"Boolean")
        return QVariant(text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0);
    if (type == u"DateTime") {
        QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            return text;
        if (when.time() == QTime(0, 0))
            return when.date();
        // A time of day is stored with this date in front: "1899-12-31T08:30:00" comes back as
        // 08:30.
        if (when.date() == QDate(1899, 12, 31))
            return when.time();
        return when;
    }
    return text;
}

// A name read back from an element written by XmlElementName: "_1apell" is "1apell".
QString columnNameOf(QStringView tag) {
    // The underscore stays when a letter or another underscore follows, because the column name
    // may begin with one itself, as in "_id".
    if (tag.size() > 1 && tag.front() == u'_' && !tag[1].isLetter() && tag[1] != u'_')
        return tag.sliced(1).toString();
    return tag.toString();
}

}  // namespace

// Makes a valid element name from a column name by replacing each unsuitable character with an
// underscore: "Precio (€)" becomes "Precio____".
QString XmlElementName(const QString& columnName) {
    QString name;
    for (const QChar c : columnName) {
        const bool ok = c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
        name += ok ? c : QChar(u'_');
    }
    // An XML name cannot begin with a digit, hyphen or dot, and names starting with "xml" in any
    // case are reserved. An empty name ends up as "_".
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_') ||
        name.startsWith(QStringLiteral("xml"), Qt::CaseInsensitive))
        name.prepend(u'_');
    return name;
}

XmlTableReader::XmlTableReader(const QString& fileName)
    : displayName_(QFileInfo(fileName).fileName()), file_(fileName) {
    if (!file_.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(displayName_, file_.errorString()));
    }
    rewind();
    // The root tells the shape: an Excel 2003 workbook, or records inside any root.
    while (!xml_.atEnd() && !xml_.isStartElement())
        xml_.readNext();
    checkXml();
    if (xml_.atEnd())
        fail(QStringLiteral("no tiene ningún elemento."));
    if (xml_.name() == u"Workbook") {
        shape_ = Shape::Workbook;
        // Runs through the whole file to gather the sheet names, which leaves the reader at the
        // end; selectTable rewinds before it reads.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"Worksheet")
                sheets_
                    << xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Name")).toString();
        }
        checkXml();
        if (sheets_.isEmpty())
            fail(QStringLiteral("el libro no tiene ninguna hoja."));
        selectTable(sheets_.first());
        return;
    }
    scanRecordColumns();
    // The column scan used up the file, so the reading starts over for readRow.
    rewind();
}

QString XmlTableReader::rowLabel() const {
    return shape_ == Shape::Workbook ? QStringLiteral("Fila") : QStringLiteral("Registro");
}

void XmlTableReader::rewind() {
    file_.seek(0);
    // Clearing also detaches the device, so it has to be set again afterwards, with the file
    // already back at its start.
    xml_.clear();
    xml_.setDevice(&file_);
    rowNumber_ = 0;
}

void XmlTableReader::fail(const QString& problem) const {
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, problem));
}

void XmlTableReader::checkXml() const {
    if (xml_.hasError()) {
        fail(QStringLiteral("el XML está mal formado en la línea %1, columna %2.")
                 .arg(xml_.lineNumber())
                 .arg(xml_.columnNumber()));
    }
}

// Compares the whole name, so the RECORDS wrapper is not mistaken for a record.
bool XmlTableReader::isRecordName(QStringView name) {
    return name.compare(u"RECORD", Qt::CaseInsensitive) == 0 ||
           name.compare(u"ROW", Qt::CaseInsensitive) == 0;
}

// First pass: the columns are every attribute and child element any record has.
void XmlTableReader::scanRecordColumns() {
    QStringList names;
    bool anyRecord = false;
    while (nextRecordStart()) {
        anyRecord = true;
        // Names are kept in order of first appearance, and an attribute and a child element of the
        // same name share one column.
        for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
            const QString name = attribute.name().toString();
            if (!names.contains(name))
                names << name;
        }
        while (xml_.readNextStartElement()) {
            const QString name = columnNameOf(xml_.name());
            if (!names.contains(name))
                names << name;
            // Moves to the child's closing tag, so the loop sees the record's direct children and
            // not what is nested in them.
            xml_.skipCurrentElement();
        }
        checkXml();
    }
    checkXml();
    if (!anyRecord) {
        // An empty RECORDS is a table without rows; anything else is not a table of ours.
        rewind();
        while (!xml_.atEnd() && !xml_.isStartElement())
            xml_.readNext();
        if (xml_.name().compare(u"RECORDS", Qt::CaseInsensitive) != 0) {
            fail(
                QStringLiteral("no es un fichero XML de registros: no tiene elementos RECORD "
                               "ni ROW."));
        }
    }
    for (const QString& name : names)
        columns_.push_back({name, CellType::Text, 0, 0});
}

// Stops on the opening tag of the next record at any depth, so its attributes can be read straight
// away. Returns false at the end of the file and throws if the XML is malformed.
bool XmlTableReader::nextRecordStart() {
    while (!xml_.atEnd()) {
        xml_.readNext();
        if (xml_.isStartElement() && isRecordName(xml_.name()))
            return true;
    }
    checkXml();
    return false;
}

// A record file has one unnamed table, so just an empty name is accepted. For a workbook this
// starts again from the top and leaves the reader after the header row, where readRow goes on. A
// sheet without a table or rows ends up with no columns.
void XmlTableReader::selectTable(const QString& name) {
    if (shape_ == Shape::Records) {
        if (!name.isEmpty())
            fail(QStringLiteral("no tiene tablas con nombre («%1»).").arg(name));
        return;
    }
    if (!sheets_.contains(name))
        fail(QStringLiteral("no tiene ninguna hoja «%1».").arg(name));
    columns_.clear();
    headerRow_ = 0;
    if (!enterSheet(name))
        return;
    std::vector<QVariant> header;
    if (!readSheetRow(header))
        return;
    headerRow_ = rowNumber_;
    for (std::size_t i = 0; i < header.size(); ++i) {
        QString text = ExportText(header[i], TableColumn{});
        // Keeps a blank header usable: the third column becomes "Columna 3".
        if (text.isEmpty())
            text = QStringLiteral("Columna %1").arg(i + 1);
        columns_.push_back({text, CellType::Text, 0, 0});
    }
}

// Leaves the reader inside the worksheet's Table, before its first Row.
bool XmlTableReader::enterSheet(const QString& name) {
    rewind();
    while (!xml_.atEnd()) {
        xml_.readNext();
        if (xml_.isStartElement() && xml_.name() == u"Worksheet" &&
            xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Name")) == name) {
            while (!xml_.atEnd()) {
                xml_.readNext();
                if (xml_.isStartElement() && xml_.name() == u"Table")
                    return true;
                // The sheet closed without a Table, so the search stops here instead of running on
                // into the next sheet.
                if (xml_.isEndElement() && xml_.name() == u"Worksheet")
                    return false;
            }
        }
    }
    checkXml();
    return false;
}

bool XmlTableReader::readSheetRow(std::vector<QVariant>& cells) {
    cells.clear();
    while (!xml_.atEnd()) {
        xml_.readNext();
        if (xml_.isEndElement() && xml_.name() == u"Table")
            break;
        if (!xml_.isStartElement())
            continue;
        if (xml_.name() != u"Row") {
            xml_.skipCurrentElement();
            continue;
        }
        const auto index = xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Index"));
        // Blank rows may be left out of the file, and the row after the gap then carries its
        // number. After row 4 an index of 10 gives 10, and the next row without one is 11.
        rowNumber_ = index.isEmpty() ? rowNumber_ + 1 : index.toInt();
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Cell") {
                xml_.skipCurrentElement();
                continue;
            }
            const auto cellIndex = xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Index"));
            // Pads a gap between cells with nulls. With two cells read and an index of 5 the list
            // grows to four, and the push below makes the fifth. Taking the larger size keeps an
            // index that points backwards from dropping cells already read.
            if (!cellIndex.isEmpty() && cellIndex.toInt() > 0)
                cells.resize(std::max<std::size_t>(cells.size(), cellIndex.toInt() - 1));
            QVariant value;
            while (xml_.readNextStartElement()) {
                if (xml_.name() == u"Data") {
                    const QString type =
                        xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Type")).toString();
                    // Formatted text nests further elements inside Data; with this flag their text
                    // is joined, where the default would raise an error.
                    value = spreadsheetValue(
                        type, xml_.readElementText(QXmlStreamReader::IncludeChildElements));
                } else {
                    xml_.skipCurrentElement();
                }
            }
            cells.push_back(value);
        }
        checkXml();
        // A Row without cells still counts as a row, and readRow turns it into nulls.
        return true;
    }
    checkXml();
    return false;
}

bool XmlTableReader::readRow(TableRow& row) {
    if (shape_ == Shape::Workbook) {
        std::vector<QVariant> cells;
        if (!readSheetRow(cells))
            return false;
        // Fits the row to the header: missing cells stay null and cells beyond the last column are
        // ignored.
        row.assign(columns_.size(), QVariant());
        for (std::size_t i = 0; i < cells.size() && i < row.size(); ++i)
            row[i] = cells[i];
        return true;
    }
    if (!nextRecordStart())
        return false;
    ++rowNumber_;
    row.assign(columns_.size(), QVariant());
    // Stores a value under its column name, with empty text as null; names that match no column
    // are ignored. A later value replaces an earlier one, so a child element wins over an
    // attribute of the same name.
    const auto put = [&](const QString& name, const QString& value) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].name == name) {
                row[i] = value.isEmpty() ? QVariant() : QVariant(value);
                return;
            }
        }
    };
    // Attributes belong to the opening tag the reader stands on, so they are taken before moving
    // on to the children.
    for (const QXmlStreamAttribute& attribute : xml_.attributes())
        put(attribute.name().toString(), attribute.value().toString());
    while (xml_.readNextStartElement()) {
        const QString name = columnNameOf(xml_.name());
        put(name, xml_.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    checkXml();
    return true;
}

XmlTableWriter::XmlTableWriter(const QString& fileName, const std::vector<TableColumn>& columns)
    : file_(fileName), columns_(columns) {
    if (!file_.open(QIODevice::WriteOnly)) {
        throw TarsellError(QStringLiteral("No se pudo crear el fichero %1: %2.")
                               .arg(QFileInfo(fileName).fileName(), file_.errorString()));
    }
    // The element names are worked out once and kept parallel to columns_, instead of being
    // rebuilt for each row.
    for (const TableColumn& column : columns_)
        tags_ << XmlElementName(column.name);
    xml_.setDevice(&file_);
    xml_.setAutoFormatting(true);
    xml_.writeStartDocument();
    xml_.writeStartElement(QStringLiteral("RECORDS"));
}

void XmlTableWriter::writeRow(const TableRow& row) {
    xml_.writeStartElement(QStringLiteral("RECORD"));
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // A short row is filled up with null values, so each record has the same elements in the
        // same order.
        const QString text = ExportText(i < row.size() ? row[i] : QVariant(), columns_[i]);
        xml_.writeTextElement(tags_[static_cast<qsizetype>(i)], text);
    }
    xml_.writeEndElement();
    if (xml_.hasError()) {
        throw TarsellError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                               .arg(QFileInfo(file_.fileName()).fileName(), file_.errorString()));
    }
}

void XmlTableWriter::finish() {
    xml_.writeEndElement();
    xml_.writeEndDocument();
    // The commit is tried only if the stream has no error, because the test stops at the first
    // true condition.
    if (xml_.hasError() || !file_.commit()) {
        throw TarsellError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                               .arg(QFileInfo(file_.fileName()).fileName(), file_.errorString()));
    }
}

}  // namespace tarsell
