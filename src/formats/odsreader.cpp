// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/odsreader.h"

#include "core/error.h"
#include "formats/boundeddevice.h"
#include "formats/excelserial.h"
#include "formats/sheetreader.h"
#include "formats/ziparchive.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <limits>

namespace tarsell {

namespace {

// As for an xlsx sheet: a large school's table is a small part of this.
constexpr qint64 kContentLimit = 1LL * 1024 * 1024 * 1024;
// A tag or text this long is damage (the XML reader would hold it whole).
constexpr qint64 kMarkupRunLimit = 16LL * 1024 * 1024;
// Repeated rows and cells are expanded; the copies of cells with a value that a sheet expands
// to are bounded. Cells written out one by one are bounded by the content's size; repetition is
// what lets a few bytes stand for thousands of millions of cells. A school's table repeats a
// value a few thousand times (the months' "S", identical rows); repeated empty rows and cells,
// as LibreOffice pads a sheet to its end, cost nothing.
constexpr qint64 kRepeatBudget = 2'000'000;
// A column index past the widest sheet a spreadsheet program makes: what lies beyond is the
// padding to the end of the sheet, which is always empty.
constexpr int kMaxColumns = kMaxSheetColumns;

const QString kContent = QStringLiteral("content.xml");

// An attribute by its local name: the OpenDocument prefixes (table:, office:) vary.
QStringView Attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    // The view returned points into the text the attributes hold, so it must be used or copied
    // while they live. The callers do so within one expression, or keep the attributes in a local
    // variable.
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == name)
            return attribute.value();
    }
    return {};
}

// A repetition count: 1 when missing or unreadable, at most what an int holds.
qint64 Repeats(QStringView text) {
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    // "3" gives 3; "0", "-2" and "abc" give 1; "9999999999" is cut to 2147483647.
    return ok && count > 1 ? std::min<qint64>(count, std::numeric_limits<int>::max()) : 1;
}

// "PT15H10M10S" (ISO 8601 duration, as office:time-value keeps times).
QVariant ParseDuration(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^-?P(?:(\d+)D)?T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:[.,]\d+)?)S)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    // The invalid value returned here is what makes readCell() refuse the cell.
    if (!match.hasMatch())
        return {};
    // A part that is missing is captured as empty text and counts as 0: "PT15H10M10S" gives 54000
    // + 600 + 10 = 54610 seconds.
    const double seconds = match.captured(1).toDouble() * 86400 +
                           match.captured(2).toDouble() * 3600 + match.captured(3).toDouble() * 60 +
                           match.captured(4).replace(u',', u'.').toDouble();
    if (seconds < 86400)
        return QTime::fromMSecsSinceStartOfDay(int(std::llround(seconds * 1000)));
    // QTime cannot hold a day or more, so a longer duration is passed on as a number of days:
    // "PT36H" is 129600 seconds, that is 1.5.
    return ExcelDateValue(seconds / 86400, CellType::Time, DateSystem::Excel1900);
}

// Walks content.xml as a stream, without holding it whole. The constructor makes one pass for the
// table names; openSheet() starts again from the beginning and stops just inside the chosen table,
// and nextRow() goes on from there, one row element at a time. The position of xml_, lastRow_ and
// the pending copies all belong to the sheet opened last, so openSheet() must come before
// nextRow().
class OdsSheetSource : public SheetSource {
public:
    explicit OdsSheetSource(const QString& fileName)
        : zip_(fileName, QStringLiteral("hoja de cálculo OpenDocument (ods)")) {
        RefuseOtherOfficeKind(zip_, QStringLiteral("documento OpenDocument (ods)"));
        if (!zip_.contains(kContent))
            damaged(QStringLiteral("le falta su parte %1").arg(kContent));
        listTables();
    }

    // The position of a name in this list is the index openSheet() takes.
    QStringList sheets() const override { return names_; }

    // The content is read again from its start, so sheets can be opened in any order and more than
    // once. Copies still pending from the previous sheet are dropped, or they would come out as
    // rows of this one, and the repeat budget starts anew.
    void openSheet(int index) override {
        startContent();
        sheet_ = index;
        lastRow_ = 0;
        pendingRepeats_ = 0;
        repeats_ = 0;
        int seen = -1;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"table") {
                // Tables are counted as listTables() does: for index 2 the first two are skipped,
                // and the third returns with the reader on its start tag, where nextRow() needs
                // it.
                if (++seen == index)
                    return;
                skipTable();  // with the tables inside its cells
            }
        }
        // Reached when the content ends before that table. If the XML has no error this returns
        // quietly, and nextRow() then finds no rows.
        checkXml();
    }

    bool nextRow(SheetRow& row) override {
        // Copies of the last row come before the parser moves on. A row of 10 cells repeated 5
        // times is read once and copied 4 times, which spends 40 of the budget; the first one is
        // not charged here.
        if (pendingRepeats_ > 0) {
            --pendingRepeats_;
            row = repeated_;
            row.number = nextRowNumber(1);
            spendRepeats(row.cells.size());
            return true;
        }
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == u"table-row") {
                const qint64 repeats =
                    Repeats(Attribute(xml_.attributes(), u"number-rows-repeated"));
                readRowElement(row);
                // Blank rows only move the count, without a check against the sheet's last row,
                // since padding may reach it or pass it. With lastRow_ at 3 and 1048573 blank rows
                // it becomes 1048576; a row with values after that would be number 1048577 and is
                // refused.
                if (row.cells.empty()) {
                    lastRow_ += repeats;
                    continue;
                }
                row.number = nextRowNumber(1);
                if (repeats > 1) {
                    repeated_ = row;
                    pendingRepeats_ = repeats - 1;
                }
                return true;
            }
            // Tables nested in a cell do not end the sheet, because readCellText() consumes the
            // cell whole. After false the parser stands past this table: another call without
            // openSheet() would go on into the rows of the next one.
            if (xml_.isEndElement() && xml_.name() == u"table")
                return false;
        }
        // The content ended inside the table; a cut file is reported here instead of passing for a
        // shorter sheet.
        checkXml();
        return false;
    }

private:
    // The number of the row with values that follows `lastRow_`; past the sheet's last row
    // only empty rows may come.
    int nextRowNumber(qint64 step) {
        lastRow_ += step;
        if (lastRow_ > kMaxSheetRows) {
            damaged(QStringLiteral("la hoja «%1» tiene valores en la fila %2, fuera de una hoja "
                                   "(filas 1 a 1048576)")
                        .arg(names_.value(sheet_))
                        .arg(lastRow_));
        }
        // The conversion to int comes after the check, as repeated blank rows can take lastRow_
        // past what an int holds.
        return int(lastRow_);
    }

    // Counts only the copies, not the cell or row they are made from. The total runs over the
    // whole sheet, so many small repetitions reach the budget just as one large one does.
    void spendRepeats(qint64 copies) {
        repeats_ += copies;
        if (repeats_ > kRepeatBudget) {
            throw TarsellError(
                QStringLiteral("El fichero %1 no se puede leer: la hoja «%2» repite celdas con "
                               "valor más de %3 millones de veces (fila %4).")
                    .arg(QFileInfo(zip_.fileName()).fileName(), names_.value(sheet_))
                    .arg(kRepeatBudget / 1'000'000)
                    .arg(lastRow_ + 1));
        }
    }

    [[noreturn]] void damaged(const QString& where) const {
        throw TarsellError(QStringLiteral("El fichero %1 está dañado: %2.")
                               .arg(QFileInfo(zip_.fileName()).fileName(), where));
    }

    void startContent() {
        // clear() comes first: it makes the parser let go of the old device, and of any error from
        // it, before that device is destroyed. The new chain is xml_ over bounded_ over device_.
        xml_.clear();
        device_.reset();
        bounded_.reset();
        device_ = zip_.open(kContent, kContentLimit);
        bounded_ = std::make_unique<BoundedDevice>(device_.get(), kContentLimit, kMarkupRunLimit);
        xml_.setDevice(bounded_.get());
    }

    // To be called wherever a loop may have ended because of atEnd(), which is true after an error
    // as well as at a proper end. The limits are asked about before the parser's own error: data
    // cut short by a limit can look like broken XML, and the general message would hide the real
    // cause.
    void checkXml() const {
        if (bounded_->stopped() == BoundedDevice::Stop::Depth) {
            damaged(QStringLiteral("su contenido anida más de %1 elementos, uno dentro de otro")
                        .arg(bounded_->maxDepth()));
        }
        if (bounded_->stopped() == BoundedDevice::Stop::Run) {
            damaged(QStringLiteral("la hoja «%1» tiene en la fila %2 una etiqueta o un texto de "
                                   "más de %3 MB")
                        .arg(names_.value(sheet_, QStringLiteral("?")))
                        .arg(lastRow_ + 1)
                        .arg(kMarkupRunLimit / (1024 * 1024)));
        }
        if (device_->overLimit() || bounded_->stopped() == BoundedDevice::Stop::Total) {
            throw TarsellError(
                QStringLiteral("El fichero %1 no se puede leer: su contenido ocupa más de %2 MB "
                               "descomprimido.")
                    .arg(QFileInfo(zip_.fileName()).fileName())
                    .arg(kContentLimit / (1024 * 1024)));
        }
        if (xml_.hasError()) {
            // While listTables() runs no sheet is open and sheet_ is -1, so the message gives the
            // line of the XML. Later it names the row being read, one past the last finished: with
            // lastRow_ at 7, row 8.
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
                // Skipping the table whole keeps those nested in its cells out of the list, so the
                // indexes agree with openSheet().
                skipTable();
            }
        }
        // The pass runs to the end of the content, so broken XML after the last table is also
        // found on opening, before a row is handed out.
        checkXml();
    }

    // Starts with the reader on a table's start tag and leaves it on the matching end tag. It also
    // stops at an error, which the callers' checkXml() reports after their loop.
    void skipTable() {
        int depth = 1;
        while (depth > 0 && !xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                ++depth;
            else if (xml_.isEndElement())
                --depth;
        }
    }

    // Starts on the row's start tag and stops on its end tag. The cells keep their column index
    // and blank ones are left out, so a row without values ends with no cells, which is what
    // nextRow() tests.
    void readRowElement(SheetRow& row) {
        row.cells.clear();
        int column = 0;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() &&
                (xml_.name() == u"table-cell" || xml_.name() == u"covered-table-cell")) {
                // Taken before readCell(), which moves the parser on to the cell's end. Covered
                // cells, those under a merged one, are counted too, or the cells after them would
                // shift to the left.
                const qint64 repeats =
                    Repeats(Attribute(xml_.attributes(), u"number-columns-repeated"));
                QVariant value = readCell(column);
                // The sum is made in 64 bits, since a count near the top of int would overflow
                // when added to the column. A value in column 3 repeated 4 times gives end 7: it
                // fills columns 3 to 6 and spends 3 copies.
                const int end = int(std::min<qint64>(column + repeats, kMaxColumns));
                if (value.isValid()) {
                    spendRepeats(end - column - 1);
                    for (int c = column; c < end; ++c)
                        row.cells.push_back({c, value});
                }
                column = end;
            } else if (xml_.isEndElement() && xml_.name() == u"table-row") {
                break;
            }
        }
        checkXml();
    }

    [[noreturn]] void longText(int column) const {
        damaged(QStringLiteral("la celda %1%2 de la hoja «%3» tiene un texto de más de 1 MiB")
                    .arg(ColumnLetters(column))
                    .arg(lastRow_ + 1)
                    .arg(names_.value(sheet_)));
    }

    // Only the first 40 characters of the value are shown, as a damaged one can be very long.
    [[noreturn]] void badCell(int column, const QString& raw, const QString& why) const {
        throw TarsellError(
            QStringLiteral("El fichero %1 está dañado: la celda %2%3 de la hoja «%4» tiene el "
                           "valor «%5», que %6.")
                .arg(QFileInfo(zip_.fileName()).fileName(), ColumnLetters(column))
                .arg(lastRow_ + 1)
                .arg(names_.value(sheet_), raw.left(40), why));
    }

    // The value comes from the attributes, while the paragraphs hold the text the cell displays.
    // The attributes are copied first because reading the text moves the parser on.
    QVariant readCell(int column) {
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
            // A date and time at midnight is taken as a plain date: "2024-05-01T00:00:00" gives
            // 2024-05-01.
            if (raw.contains(u'T')) {
                QDateTime dateTime = QDateTime::fromString(raw, Qt::ISODateWithMs);
                value =
                    dateTime.time() == QTime(0, 0) ? QVariant(dateTime.date()) : QVariant(dateTime);
            } else {
                value = QDate::fromString(raw, Qt::ISODate);
            }
            // A QVariant that holds an invalid QDate still counts as valid itself, so the date has
            // to be asked too.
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
        // Read for typed cells as well, even if the text is then dropped: this is what takes the
        // parser to the end of the cell, where readRowElement() goes on.
        const QString text = readCellText(column);
        // Text is the value of string cells, and of cells without a type that show something. An
        // empty string becomes no value, so repeated blank cells spend nothing.
        if (type == u"string" || (type.isEmpty() && !text.isEmpty()))
            value = text.isEmpty() ? QVariant() : QVariant(text);
        return value;
    }

    // The paragraphs of a cell, joined by line breaks, with their spaces and tabs; the
    // reader stands after the cell's end.
    QString readCellText(int column) {
        QString text;
        int paragraphs = 0;
        // The reader is inside the cell's start tag already, so its end tag brings the depth to 0.
        int depth = 1;
        bool inAnnotation = false;
        while (depth > 0 && !xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                ++depth;
                const QStringView name = xml_.name();
                if (name == u"annotation") {
                    inAnnotation = true;
                    // A note is not part of the value. This call consumes the note's end tag, so
                    // the level added for it above is taken back by hand.
                    xml_.skipCurrentElement();
                    --depth;
                    inAnnotation = false;
                } else if (name == u"p" && paragraphs++ > 0) {
                    // Breaks go between paragraphs, not before the first: "a", "b" and "c" give
                    // "a\nb\nc".
                    text += u'\n';
                } else if (name == u"s") {
                    const qint64 spaces = Repeats(Attribute(xml_.attributes(), u"c"));
                    // Checked before the string is made: a few bytes of XML can ask for two
                    // thousand million spaces.
                    if (spaces > kMaxCellTextBytes)
                        longText(column);
                    text += QString(qsizetype(spaces), u' ');
                } else if (name == u"tab") {
                    text += u'\t';
                } else if (name == u"line-break") {
                    text += u'\n';
                }
            } else if (xml_.isEndElement()) {
                --depth;
            } else if (xml_.isCharacters() && !inAnnotation && paragraphs > 0) {
                // Characters before the first paragraph are left out, such as the line breaks and
                // indentation between tags.
                text += xml_.text();
            }
            // Checked at each step, so a text made of many short pieces is stopped as well as one
            // long piece.
            if (text.size() > kMaxCellTextBytes)
                longText(column);
        }
        return text;
    }

    // The order of these members matters when they are destroyed, last to first: the parser goes
    // before the devices it reads from, bounded_ before device_, and the archive after them.
    ZipReader zip_;
    QStringList names_;
    std::unique_ptr<ZipEntryDevice> device_;
    std::unique_ptr<BoundedDevice> bounded_;  // over device_
    QXmlStreamReader xml_;
    int sheet_ = -1;
    // The last row counted in this sheet, from 1, blank ones included; 64 bits wide because blank
    // repetitions can add up past an int.
    qint64 lastRow_ = 0;
    // Means something only while pendingRepeats_ is above 0.
    SheetRow repeated_;
    qint64 pendingRepeats_ = 0;
    qint64 repeats_ = 0;  // copies of cells with a value made for this sheet
};

}  // namespace

std::unique_ptr<TableReader> OpenOdsReader(const QString& fileName) {
    // The names are listed while the source is built, so a damaged file throws here and not at its
    // first row.
    return std::make_unique<SheetTableReader>(std::make_unique<OdsSheetSource>(fileName), fileName);
}

}  // namespace tarsell
