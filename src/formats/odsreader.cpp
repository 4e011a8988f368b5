/*
 * Reads OpenDocument spreadsheets by streaming content.xml from the zip archive, never holding a
 * whole sheet in memory. OdsSheetSource passes over the content once on construction to collect
 * the sheet names; openSheet then restarts the stream and advances to the wanted table, and
 * nextRow pulls rows from there. All of them share one XML reader, so its position is the state
 * that matters: each helper must leave it at the end of the element it consumed. SheetTableReader
 * wraps the source to give the TableReader that callers receive.
 */
#include "formats/odsreader.h"

#include "data/error.h"
#include "formats/excelserial.h"
#include "formats/sheetreader.h"
#include "formats/ziparchive.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace tarsell {

namespace {

// Limits the unpacked size, since a small zip entry can expand enormously; checkXml reports it as
// 8192 MB.
constexpr qint64 kContentLimit = 8LL * 1024 * 1024 * 1024;
// A column index past the widest sheet a spreadsheet program makes: what lies beyond is the
// padding to the end of the sheet, which is always empty.
constexpr int kMaxColumns = 16384;

const QString kContent = QStringLiteral("content.xml");

// An attribute by its local name: the OpenDocument prefixes (table:, office:) vary.
QStringView Attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    // The view returned is good only while `attributes` lives, so callers passing a temporary
    // convert it within the same expression. A missing attribute gives an empty view, which toInt
    // turns into 0.
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == name)
            return attribute.value();
    }
    return {};
}

// "PT15H10M10S" (ISO 8601 duration, as office:time-value keeps times).
QVariant ParseDuration(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^-?P(?:(\d+)D)?T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:[.,]\d+)?)S)?$)"));
    // Text of another shape gives an invalid QVariant, which readCell reports as a damaged cell.
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // Parts left out capture nothing and count as 0: "PT15H10M10S" adds up to 54000 + 600 + 10 =
    // 54610 seconds, and becomes 15:10:10.
    const double seconds = match.captured(1).toDouble() * 86400 +
                           match.captured(2).toDouble() * 3600 + match.captured(3).toDouble() * 60 +
                           match.captured(4).replace(u',', u'.').toDouble();
    if (seconds < 86400)
        return QTime::fromMSecsSinceStartOfDay(int(std::llround(seconds * 1000)));
    // A day or more does not fit a QTime: "PT30H" is 1.25 days and comes back as the QDateTime 1
    // January 1900, 06:00.
    return ExcelDateValue(seconds / 86400, CellType::Time, DateSystem::Excel1900);
}

class OdsSheetSource : public SheetSource {
public:
    explicit OdsSheetSource(const QString& fileName)
        : zip_(fileName, QStringLiteral("hoja de cálculo OpenDocument (ods)")) {
        if (!zip_.contains(kContent))
            damaged(QStringLiteral("le falta su parte %1").arg(kContent));
        listTables();
    }

    QStringList sheets() const override { return names_; }

    // Goes back to the start of the content, so sheets can be opened in any order and more than
    // once, at the cost of reading past those before. Repeats still pending from the previous
    // sheet are dropped. An index beyond the last sheet runs to the end of the content, and
    // nextRow then finds no rows.
    void openSheet(int index) override {
        startContent();
        sheet_ = index;
        lastRow_ = 0;
        pendingRepeats_ = 0;
        int seen = -1;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"table" && ++seen == index)
                return;
        }
        checkXml();
    }

    // Rows are matched by element name at whatever depth, so those inside header or group elements
    // are found too. After it returns false, openSheet must come before another call, which would
    // otherwise read on into the next sheet.
    bool nextRow(SheetRow& row) override {
        if (pendingRepeats_ > 0) {
            --pendingRepeats_;
            row = repeated_;
            row.number = ++lastRow_;
            return true;
        }
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"table-row") {
                // An absent or zero count means one row.
                const int repeats =
                    std::max(1, Attribute(xml_.attributes(), u"number-rows-repeated").toInt());
                readRowElement(row);
                // Blank rows are not returned but still advance the numbering: after row 4, a
                // blank row repeated 10 times makes the next one row 15.
                if (row.cells.empty()) {
                    lastRow_ += repeats;
                    continue;
                }
                row.number = ++lastRow_;
                if (repeats > 1) {
                    // A row with values repeated 3 times after row 4 is returned now as 5, and
                    // from this copy as 6 and 7 in the next two calls.
                    repeated_ = row;
                    pendingRepeats_ = repeats - 1;
                }
                return true;
            }
            if (xml_.isEndElement() && xml_.name() == u"table")
                return false;
        }
        checkXml();
        return false;
    }

private:
    [[noreturn]] void damaged(const QString& where) const {
        throw TarsellError(QStringLiteral("El fichero %1 está dañado: %2.")
                               .arg(QFileInfo(zip_.fileName()).fileName(), where));
    }

    void startContent() {
        // The order matters: the XML reader holds a plain pointer to the device, so it must let go
        // before the device is destroyed.
        xml_.clear();
        device_.reset();
        device_ = zip_.open(kContent, kContentLimit);
        xml_.setDevice(device_.get());
    }

    void checkXml() const {
        // Asked before the XML error, so that content over the limit is reported as too large and
        // not as damaged.
        if (device_->overLimit()) {
            throw TarsellError(
                QStringLiteral("El fichero %1 no se puede leer: su contenido ocupa más de %2 MB "
                               "descomprimido.")
                    .arg(QFileInfo(zip_.fileName()).fileName())
                    .arg(kContentLimit / (1024 * 1024)));
        }
        if (xml_.hasError()) {
            // While the names are being listed no sheet is open yet, so the message gives a line
            // of the XML instead of a row. lastRow_ counts finished rows, hence the + 1 for the
            // one being read.
            if (sheet_ >= 0) {
                damaged(QStringLiteral("la hoja «%1» no se puede leer en la fila %2")
                            .arg(names_.value(sheet_))
                            .arg(lastRow_ + 1));
            }
            damaged(
                QStringLiteral("su contenido no se puede leer (línea %1)").arg(xml_.lineNumber()));
        }
    }

    // The table names come in the content's order; finding them means one pass over it.
    void listTables() {
        startContent();
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"table") {
                names_.append(Attribute(xml_.attributes(), u"name").toString());
                skipTable();
            }
        }
        checkXml();
    }

    void skipTable() {
        // The reader stands on the table's start element, which is the first level; the loop ends
        // on its matching end element.
        int depth = 1;
        while (depth > 0 && !xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                ++depth;
            else if (xml_.isEndElement())
                --depth;
        }
    }

    // Fills `row` with just the cells that hold a value, each with its 0-based column. The row's
    // number is left to nextRow.
    void readRowElement(SheetRow& row) {
        row.cells.clear();
        int column = 0;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() &&
                (xml_.name() == u"table-cell" || xml_.name() == u"covered-table-cell")) {
                const int repeats =
                    std::max(1, Attribute(xml_.attributes(), u"number-columns-repeated").toInt());
                QVariant value = readCell(column);
                if (value.isValid()) {
                    const int end = std::min(column + repeats, kMaxColumns);
                    for (int c = column; c < end; ++c)
                        row.cells.push_back({c, value});
                }
                // Empty cells advance the column too: a value repeated twice fills columns 0 and
                // 1, and after three empty cells the next value falls in column 5.
                column = int(std::min<qint64>(qint64(column) + repeats, kMaxColumns));
            } else if (xml_.isEndElement() && xml_.name() == u"table-row") {
                break;
            }
        }
        // A row cut short by broken XML throws here instead of being returned incomplete.
        checkXml();
    }

    [[noreturn]] void badCell(int column, const QString& raw, const QString& why) const {
        throw TarsellError(
            QStringLiteral("El fichero %1 está dañado: la celda %2%3 de la hoja «%4» tiene el "
                           "valor «%5», que %6.")
                .arg(QFileInfo(zip_.fileName()).fileName(), ColumnLetters(column))
                .arg(lastRow_ + 1)
                .arg(names_.value(sheet_), raw.left(40), why));
    }

    QVariant readCell(int column) {
        // Taken now because readCellText moves the reader off the cell's start element.
        const auto attributes = xml_.attributes();
        const QString type = Attribute(attributes, u"value-type").toString();
        QVariant value;
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            const QString raw = Attribute(attributes, u"value").toString();
            bool ok = false;
            value = raw.toDouble(&ok);
            if (!ok)
                badCell(column, raw, QStringLiteral("no es un número"));
        } else if (type == u"date") {
            const QString raw = Attribute(attributes, u"date-value").toString();
            if (raw.contains(u'T')) {
                QDateTime dateTime = QDateTime::fromString(raw, Qt::ISODateWithMs);
                // A date-time at midnight comes back as a plain date.
                value =
                    dateTime.time() == QTime(0, 0) ? QVariant(dateTime.date()) : QVariant(dateTime);
            } else {
                value = QDate::fromString(raw, Qt::ISODate);
            }
            if (!value.isValid() ||
                (value.typeId() == QMetaType::QDate && !value.toDate().isValid()))
                badCell(column, raw, QStringLiteral("no es una fecha"));
        } else if (type == u"time") {
            const QString raw = Attribute(attributes, u"time-value").toString();
            value = ParseDuration(raw);
            if (!value.isValid())
                badCell(column, raw, QStringLiteral("no es una hora"));
        } else if (type == u"boolean") {
            value = Attribute(attributes, u"boolean-value") == u"true";
        }
        // Needed for every type, even where the text is not used, since it takes the reader to the
        // cell's end.
        const QString text = readCellText();
        // Strings, and cells with text but no type, take their value from the paragraphs. An empty
        // string becomes an invalid QVariant, so readRowElement treats the cell as blank.
        if (type == u"string" || (type.isEmpty() && !text.isEmpty()))
            value = text.isEmpty() ? QVariant() : QVariant(text);
        return value;
    }

    // The paragraphs of a cell, joined by line breaks, with their spaces and tabs; the
    // reader stands after the cell's end.
    QString readCellText() {
        QString text;
        int paragraphs = 0;
        int depth = 1;
        bool inAnnotation = false;
        while (depth > 0 && !xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                ++depth;
                const QStringView name = xml_.name();
                if (name == u"annotation") {
                    inAnnotation = true;
                    xml_.skipCurrentElement();
                    // skipCurrentElement has already consumed the comment's end element, so its
                    // level is taken back here.
                    --depth;
                    inAnnotation = false;
                } else if (name == u"p" && paragraphs++ > 0) {
                    text += u'\n';
                } else if (name == u"s") {
                    // Stands for as many spaces as its count says, or one without a count.
                    text += QString(std::max(1, Attribute(xml_.attributes(), u"c").toInt()), u' ');
                } else if (name == u"tab") {
                    text += u'\t';
                } else if (name == u"line-break") {
                    text += u'\n';
                }
            } else if (xml_.isEndElement()) {
                --depth;
            } else if (xml_.isCharacters() && !inAnnotation && paragraphs > 0) {
                text += xml_.text();
            }
        }
        return text;
    }

    // Declared in this order so that destruction, which runs backwards, ends the XML reader before
    // its device and the device before the archive.
    ZipReader zip_;
    QStringList names_;
    std::unique_ptr<ZipEntryDevice> device_;
    QXmlStreamReader xml_;
    int sheet_ = -1;
    int lastRow_ = 0;
    SheetRow repeated_;
    int pendingRepeats_ = 0;
};

}  // namespace

std::unique_ptr<TableReader> OpenOdsReader(const QString& fileName) {
    // The source reads the sheet names on construction, so a damaged file already throws here.
    return std::make_unique<SheetTableReader>(std::make_unique<OdsSheetSource>(fileName), fileName);
}

}  // namespace tarsell
