// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xmlfile.h"

#include "formats/decimalvote.h"

#include "core/error.h"
#include "formats/sheetreader.h"

#include <QFileInfo>
#include <QSet>
#include <limits>

namespace tarsell {

namespace {

// Turns two XML shapes into table rows, and rows into XML records. The root element decides the
// shape: a Workbook has its sheets listed and its first one selected; any other root is scanned
// for column names, sampled for the decimal separator and rewound, so that readRow starts at the
// first record. All passes share one forward-only stream, so a new pass begins with rewind, which
// also resets the row number. Parsing loops simply end when the stream stops, and checkXml turns
// damage into an exception. The writer needs writeRow calls and then one finish, which closes the
// document and saves.
const QString kSpreadsheetNs = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
// A tag or a text this long is damage: the XML reader would hold it whole.
constexpr qint64 kMarkupRunLimit = 16LL * 1024 * 1024;
// The file is streamed, so its total size needs no cap; what must be bounded is a single run,
// which the parser holds in memory.
constexpr qint64 kNoTotalLimit = std::numeric_limits<qint64>::max();

QVariant spreadsheetValue(const QString& type, const QString& text) {
    // An empty Data element is a null value whatever its declared type.
    if (text.isEmpty())
        return {};
    if (type == u"Number") {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // A Number that does not parse keeps its text, so nothing the file holds is lost.
        return ok ? QVariant(value) : QVariant(text);
    }
    if (type == u"Boolean")
        return QVariant(text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0);
    // One type covers dates, times and both together, so the value decides:
    // "2024-03-05T00:00:00.000" becomes the date alone, "1899-12-31T08:30:00.000" the time 08:30,
    // and anything else stays a date with time. Text that is no ISO date is returned as it is.
    if (type == u"DateTime") {
        QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            return text;
        if (when.time() == QTime(0, 0))
            return when.date();
        if (when.date() == QDate(1899, 12, 31))
            return when.time();
        return when;
    }
    return text;
}

// A name read back from an element written by XmlElementName: "_1apell" is "1apell".
QString columnNameOf(QStringView tag) {
    // The underscore goes only when the character after it could not have started a name. "_id"
    // and "__x" are kept, since their underscore may belong to the column's own name; for the same
    // reason "_xmlid" stays as it is. The size test comes first because tag[1] needs two
    // characters.
    if (tag.size() > 1 && tag.front() == u'_' && !tag[1].isLetter() && tag[1] != u'_')
        return tag.sliced(1).toString();
    return tag.toString();
}

}  // namespace

QString XmlElementName(const QString& columnName) {
    QString name;
    for (const QChar c : columnName) {
        // Each refused character becomes one underscore, so the length is kept: "Fecha alta" gives
        // "Fecha_alta".
        const bool ok = c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
        name += ok ? c : QChar(u'_');
    }
    // XML names cannot start with a digit, "-" or ".", and those starting with "xml" in any case
    // are reserved by the standard. An empty column name ends up as "_". The empty test must stay
    // first, because front() needs a character.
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
    // This also creates bounded_, which checkXml dereferences, so it has to run before any check.
    rewind();
    // The root tells the shape: an Excel 2003 workbook, or records inside any root.
    while (!xml_.atEnd() && !xml_.isStartElement())
        xml_.readNext();
    // atEnd() is true after an error too, so a malformed file must be reported here, before the
    // next test takes it for one without elements.
    checkXml();
    if (xml_.atEnd())
        fail(QStringLiteral("no tiene ningún elemento."));
    if (xml_.name() == u"Workbook") {
        shape_ = Shape::Workbook;
        // The whole workbook is read once to list its sheets, so malformed XML in a later sheet is
        // already refused here.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"Worksheet")
                sheets_
                    << xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Name")).toString();
        }
        checkXml();
        if (sheets_.isEmpty())
            fail(QStringLiteral("el libro no tiene ninguna hoja."));
        // Loads the first sheet's header, so that columns() and readRow work without a call to
        // selectTable. It rewinds by itself.
        selectTable(sheets_.first());
        return;
    }
    // The order matters: the vote reads through readRow, which sizes its rows by the columns found
    // here, and each pass leaves the stream further on, so a rewind follows it. The last one also
    // puts rowNumber_ back to 0.
    scanRecordColumns();
    rewind();
    decimal_ = voteOnFirstRecords();
    rewind();
}

std::optional<QChar> XmlTableReader::voteOnFirstRecords() {
    constexpr int kRecords = 2000;
    DecimalSeparatorVote vote;
    TableRow row;
    for (int record = 0; record < kRecords && readRow(row); ++record) {
        for (const QVariant& cell : row) {
            // Null cells are left out, so fields a record lacks do not take part in the vote.
            if (cell.isValid())
                vote.add(cell.toString());
        }
    }
    return vote.result();
}

QString XmlTableReader::rowLabel() const {
    return shape_ == Shape::Workbook ? QStringLiteral("Fila") : QStringLiteral("Registro");
}

void XmlTableReader::rewind() {
    file_.seek(0);
    // The parser lets go of the old device before the next line destroys it. A new BoundedDevice
    // is made for each pass so that no stop state is carried over from the one before.
    xml_.clear();
    bounded_ = std::make_unique<BoundedDevice>(&file_, kNoTotalLimit, kMarkupRunLimit);
    xml_.setDevice(bounded_.get());
    rowNumber_ = 0;
}

void XmlTableReader::fail(const QString& problem) const {
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, problem));
}

void XmlTableReader::checkXml() const {
    // The limits are asked about before the parser: a stopped device also cuts the XML short, and
    // the parser's own error would hide the real cause.
    if (bounded_->stopped() == BoundedDevice::Stop::Depth) {
        fail(QStringLiteral("anida más de %1 elementos, uno dentro de otro (línea %2); el "
                            "fichero está dañado.")
                 .arg(bounded_->maxDepth())
                 .arg(xml_.lineNumber()));
    }
    if (bounded_->stopped() == BoundedDevice::Stop::Run) {
        fail(QStringLiteral("la línea %1 tiene una etiqueta o un texto de más de %2 MB; el "
                            "fichero está dañado.")
                 .arg(xml_.lineNumber())
                 .arg(kMarkupRunLimit / (1024 * 1024)));
    }
    if (xml_.hasError()) {
        fail(QStringLiteral("el XML está mal formado en la línea %1, columna %2.")
                 .arg(xml_.lineNumber())
                 .arg(xml_.columnNumber()));
    }
}

bool XmlTableReader::isRecordName(QStringView name) {
    return name.compare(u"RECORD", Qt::CaseInsensitive) == 0 ||
           name.compare(u"ROW", Qt::CaseInsensitive) == 0;
}

// First pass: the columns are every attribute and child element any record has.
void XmlTableReader::scanRecordColumns() {
    QStringList names;
    QSet<QString> seen;
    // Repeated names return before the limit is tested, so a file with exactly kMaxSheetColumns
    // distinct names passes and only one more new name is refused.
    const auto add = [&](const QString& name) {
        if (seen.contains(name))
            return;
        if (names.size() == kMaxSheetColumns) {
            fail(QStringLiteral("los registros tienen más de %1 campos distintos (línea %2); el "
                                "fichero no parece una tabla.")
                     .arg(kMaxSheetColumns)
                     .arg(xml_.lineNumber()));
        }
        seen.insert(name);
        names << name;
    };
    bool anyRecord = false;
    while (nextRecordStart()) {
        anyRecord = true;
        // Attributes are read first, because moving to the first child loses them. Their names are
        // taken as they are, while child names go through columnNameOf; readRow must do the same
        // or its lookups in columnIndex_ would miss.
        for (const QXmlStreamAttribute& attribute : xml_.attributes())
            add(attribute.name().toString());
        while (xml_.readNextStartElement()) {
            add(columnNameOf(xml_.name()));
            // Skipping the child whole keeps its nested elements from becoming columns, or records
            // of their own.
            xml_.skipCurrentElement();
        }
        checkXml();
    }
    checkXml();
    if (!anyRecord) {
        // An empty RECORDS is a table without rows; anything else is not a table of ours.
        rewind();
        // The scan ended at the end of the file, so after the rewind this walks back to the root
        // to look at its name.
        while (!xml_.atEnd() && !xml_.isStartElement())
            xml_.readNext();
        if (xml_.name().compare(u"RECORDS", Qt::CaseInsensitive) != 0) {
            fail(
                QStringLiteral("no es un fichero XML de registros: no tiene elementos RECORD "
                               "ni ROW."));
        }
    }
    for (const QString& name : names) {
        // The index equals the position in columns_, which readRow uses to place each value.
        columnIndex_.insert(name, qsizetype(columns_.size()));
        columns_.push_back({name, CellType::Text, 0, 0});
    }
}

// The text of the element the reader is at, its children's included; the reader stands after
// its end.
QString XmlTableReader::readText() {
    QString text;
    // Depth counts the open elements, starting with the one the reader is at: "<a>x<b>y</b>z</a>"
    // goes 1, 2, 1, 0 and gives "xyz". If the input ends earlier, the loop stops and checkXml
    // throws.
    int depth = 1;
    while (depth > 0 && !xml_.atEnd()) {
        xml_.readNext();
        if (xml_.isStartElement()) {
            ++depth;
        } else if (xml_.isEndElement()) {
            --depth;
        } else if (xml_.isCharacters() || xml_.isEntityReference()) {
            text += xml_.text();
            // Tested after each piece, so an overlong value stops the reading before it is
            // gathered whole.
            if (text.size() > kMaxCellTextBytes) {
                fail(QStringLiteral("la línea %1 tiene un valor de más de 1 MiB; el fichero no "
                                    "parece una tabla.")
                         .arg(xml_.lineNumber()));
            }
        }
    }
    checkXml();
    return text;
}

// Records are found at whatever depth they lie, which is why the root's name does not matter.
// False means the document ended well, since checkXml throws otherwise.
bool XmlTableReader::nextRecordStart() {
    while (!xml_.atEnd()) {
        xml_.readNext();
        if (xml_.isStartElement() && isRecordName(xml_.name()))
            return true;
    }
    checkXml();
    return false;
}

void XmlTableReader::selectTable(const QString& name) {
    if (shape_ == Shape::Records) {
        // Records form a single unnamed table, so an empty name is accepted and leaves the reading
        // position untouched.
        if (!name.isEmpty())
            fail(QStringLiteral("no tiene tablas con nombre («%1»).").arg(name));
        return;
    }
    if (!sheets_.contains(name))
        fail(QStringLiteral("no tiene ninguna hoja «%1».").arg(name));
    // Cleared before the search, so a sheet without a Table or without rows ends with no columns
    // and header row 0 instead of those of the sheet before.
    columns_.clear();
    headerRow_ = 0;
    if (!enterSheet(name))
        return;
    std::vector<QVariant> header;
    if (!readSheetRow(header))
        return;
    // This can be more than 1 when the first Row carries an Index.
    headerRow_ = rowNumber_;
    for (std::size_t i = 0; i < header.size(); ++i) {
        QString text = ExportText(header[i], TableColumn{});
        // A blank header cell still needs a name: the third one, i = 2, becomes "Columna 3".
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
            // The search ends with this worksheet, so a sheet without a Table does not pick up the
            // Table of the next one.
            while (!xml_.atEnd()) {
                xml_.readNext();
                if (xml_.isStartElement() && xml_.name() == u"Table")
                    return true;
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
        // Elements beside the rows are skipped whole. After the Table has ended, a further call
        // passes over the following worksheets in the same way and returns false.
        if (xml_.name() != u"Row") {
            xml_.skipCurrentElement();
            continue;
        }
        // Indexes only move forward, and stay inside a sheet.
        const auto index = xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Index"));
        // Without an Index the row follows the last one. After row 3, an Index of 7 gives 7 and
        // the next plain Row is 8; the gap yields no empty rows. An Index that is not a number
        // converts to 0 and is refused below.
        const int row = index.isEmpty() ? rowNumber_ + 1 : index.toInt();
        if (row <= rowNumber_ || row > kMaxSheetRows) {
            fail(QStringLiteral("la fila que sigue a la %1 tiene el número «%2», que no es "
                                "válido (línea %3); el fichero está dañado.")
                     .arg(rowNumber_)
                     .arg(index.isEmpty() ? QString::number(row) : index.left(20).toString())
                     .arg(xml_.lineNumber()));
        }
        rowNumber_ = row;
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Cell") {
                xml_.skipCurrentElement();
                continue;
            }
            const auto cellIndex = xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Index"));
            // Columns count from 1, and cells.size() is the last column filled so far.
            const qsizetype column =
                cellIndex.isEmpty() ? qsizetype(cells.size()) + 1 : cellIndex.toInt();
            if (column <= qsizetype(cells.size()) || column > kMaxSheetColumns) {
                fail(QStringLiteral("la fila %1 tiene una celda en la columna «%2», que no es "
                                    "válida (línea %3); el fichero está dañado.")
                         .arg(rowNumber_)
                         .arg(cellIndex.isEmpty() ? QString::number(column)
                                                  : cellIndex.left(20).toString())
                         .arg(xml_.lineNumber()));
            }
            // Pads the skipped columns with nulls: with 2 cells read and an Index of 5, the size
            // becomes 4 and the push below fills the fifth. The checks above keep this from
            // shrinking the row or growing it past the limit.
            cells.resize(std::size_t(column - 1));
            QVariant value;
            while (xml_.readNextStartElement()) {
                if (xml_.name() == u"Data") {
                    const QString type =
                        xml_.attributes().value(kSpreadsheetNs, QStringLiteral("Type")).toString();
                    value = spreadsheetValue(type, readText());
                } else {
                    xml_.skipCurrentElement();
                }
            }
            // A Cell without Data is pushed as null, so that later cells keep their columns.
            cells.push_back(value);
        }
        // Checked before returning, so a row cut short by damage is not handed over as complete.
        checkXml();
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
        // A row always has as many cells as the header: missing ones stay null, and those beyond
        // the header are dropped.
        row.assign(columns_.size(), QVariant());
        for (std::size_t i = 0; i < cells.size() && i < row.size(); ++i)
            row[i] = cells[i];
        return true;
    }
    if (!nextRecordStart())
        return false;
    ++rowNumber_;
    row.assign(columns_.size(), QVariant());
    // When a record uses a name twice the last value wins, so a child element replaces an
    // attribute of the same name. Empty text is stored as null.
    const auto put = [&](const QString& name, const QString& value) {
        const qsizetype index = columnIndex_.value(name, -1);
        if (index >= 0)
            row[std::size_t(index)] = value.isEmpty() ? QVariant() : QVariant(value);
    };
    for (const QXmlStreamAttribute& attribute : xml_.attributes())
        put(attribute.name().toString(), attribute.value().toString());
    while (xml_.readNextStartElement()) {
        // The name is copied first, because readText moves the reader past the element.
        const QString name = columnNameOf(xml_.name());
        put(name, readText());
    }
    checkXml();
    return true;
}

XmlTableWriter::XmlTableWriter(const QString& fileName, const std::vector<TableColumn>& columns)
    : file_(fileName), columns_(columns) {
    file_.start();
    // Tags are worked out once and share their index with columns_, as writeRow relies on.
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
        // A row shorter than the columns still writes every element, with the missing cells as
        // nulls.
        const QString text = ExportText(i < row.size() ? row[i] : QVariant(), columns_[i]);
        xml_.writeTextElement(tags_[static_cast<qsizetype>(i)], text);
    }
    xml_.writeEndElement();
    // The stream writer only records an error, so it is passed on to the file after each row.
    if (xml_.hasError())
        file_.fail();
}

void XmlTableWriter::finish() {
    // Closes RECORDS, so no row may follow. Errors are passed on before save, the step that
    // completes the file.
    xml_.writeEndElement();
    xml_.writeEndDocument();
    if (xml_.hasError())
        file_.fail();
    file_.save();
}

}  // namespace tarsell
