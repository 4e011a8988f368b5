// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xlsxreader.h"

#include "core/error.h"
#include "formats/excelserial.h"
#include "formats/sheetreader.h"
#include "formats/xmlscanner.h"
#include "formats/ziparchive.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <charconv>

namespace tarsell {

namespace {

// Bounds on what a part may expand to: the shared texts and styles are held in memory, the
// sheets are streamed.
constexpr qint64 kSmallPartLimit = 64LL * 1024 * 1024;
// This bounds the expanded XML, while kSharedStringsMemory bounds the strings built from it. Both
// are needed because memory can outgrow the XML: an ASCII character takes one byte there and two
// in a QString, and each entry adds a QString object of its own.
constexpr qint64 kSharedStringsLimit = 256LL * 1024 * 1024;
// A sheet of a million rows of ten cells fits; a few megabytes of zip expand to this at most
// and take seconds, not minutes, to go through.
constexpr qint64 kSheetLimit = 1LL * 1024 * 1024 * 1024;

const QString kWhat = QStringLiteral("libro de Excel 2007 (xlsx)");

// Shared texts are held in memory: their count and length are bounded by what they take there.
constexpr qint64 kSharedStringsMemory = 512LL * 1024 * 1024;
// Styles are counted against what the programs allow (64 000 cell formats).
constexpr qsizetype kMaxStyles = 65536;

// A cell reference ("B12") or a row number ("12"): the 0-based column and the row, -1 where
// the part is missing. False when it lies outside a sheet (or is no reference at all).
bool ParseCellReference(QByteArrayView reference, int& column, int& row) {
    // Both outputs are reset first, so a caller can tell a missing part by -1. "B12" gives column
    // 1 and row 12, "B" gives column 1 and row -1, "12" gives column -1 and row 12. Columns count
    // from 0 but rows from 1, as the sheet shows them.
    column = -1;
    row = -1;
    qsizetype i = 0;
    int letters = 0;
    for (; i < reference.size(); ++i) {
        const char c = reference.at(i);
        const int letter = c >= 'A' && c <= 'Z'   ? c - 'A' + 1
                           : c >= 'a' && c <= 'z' ? c - 'a' + 1
                                                  : 0;
        if (letter == 0)
            break;
        // Letters are digits in base 26 without a zero: "AA" is 1 * 26 + 1 = 27, hence column 26.
        // Testing the limit after each letter also keeps a long run of letters from overflowing
        // the int.
        letters = letters * 26 + letter;
        if (letters > kMaxSheetColumns)
            return false;
    }
    if (i > 0)
        column = letters - 1;
    // Letters alone are accepted and leave the row at -1; an empty reference reaches this point
    // with i at 0 and is refused.
    if (i == reference.size())
        return i > 0;
    int number = 0;
    for (; i < reference.size(); ++i) {
        const char c = reference.at(i);
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
        // Tested after each digit, so the next multiplication by 10 always starts from a number
        // within the sheet and cannot overflow.
        if (number > kMaxSheetRows)
            return false;
    }
    if (number == 0)
        return false;
    row = number;
    return true;
}

// Turns a relationship target into the name of a zip entry. "/xl/worksheets/sheet1.xml" only loses
// its slash, as entry names have none in front; "worksheets/sheet1.xml" is relative to the
// workbook's folder and gets "xl/" before it.
QString ResolveTarget(const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    // "xl/../x" forms are rare but legal.
    while (path.contains(QStringLiteral("/../"))) {
        // Removes the folder before "/../" together with the "/../" itself. In "xl/a/../b.xml", up
        // is 4 and start is 2, so 5 characters go from position 3 and "xl/b.xml" is left.
        const qsizetype up = path.indexOf(QStringLiteral("/../"));
        const qsizetype start = path.lastIndexOf(u'/', up - 1);
        path.remove(start + 1, up + 4 - start - 1);
    }
    return path;
}

// Feeds the rows of a workbook to SheetTableReader. The constructor loads what cells refer to:
// sheet list and date system, shared texts, styles. Then openSheet starts streaming one sheet and
// nextRow goes down through readRowElement, readCell and cellValue, which looks up shared_ and
// xfKinds_. Small parts are parsed whole through xml_; shared texts and sheets are streamed
// through device_ and scanner_. Problems in the file end in a thrown TarsellError.
class XlsxSheetSource : public SheetSource {
public:
    // While these parts load, sheet_ is still -1, so the checks name the part at fault and not a
    // sheet.
    explicit XlsxSheetSource(const QString& fileName) : zip_(fileName, kWhat) {
        RefuseOtherOfficeKind(zip_, QStringLiteral("libro de Excel 2007 (xlsx)"));
        readWorkbook();
        readSharedStrings();
        readStyles();
    }

    QStringList sheets() const override { return names_; }

    // Must come before the first nextRow. The index is a position in sheets(). Setting sheet_ lets
    // error messages name the sheet, and lastRow_ at 0 makes a first row without a number row 1.
    void openSheet(int index) override {
        sheet_ = index;
        xml_.clear();
        device_.reset();
        device_ = zip_.open(paths_.at(index), kSheetLimit);
        scanner_ = std::make_unique<XmlScanner>(device_.get());
        lastRow_ = 0;
    }

    // Rows that give no cell with a value are passed over, so row.number may jump from one call to
    // the next. Elements outside the rows, such as column widths, are ignored.
    bool nextRow(SheetRow& row) override {
        XmlScanner::Tag tag;
        while (scanner_->next(tag)) {
            if (!tag.end && tag.name == "row") {
                readRowElement(tag, row);
                if (!row.cells.empty())
                    return true;
            } else if (tag.end && tag.name == "sheetData") {
                return false;
            }
        }
        // The scan ended without a closing sheetData: either reading failed, and this throws, or
        // there are no more rows.
        checkScanner(paths_.at(sheet_));
        return false;
    }

private:
    [[noreturn]] void damaged(const QString& where) const {
        throw TarsellError(QStringLiteral("El fichero %1 está dañado: %2.")
                               .arg(QFileInfo(zip_.fileName()).fileName(), where));
    }

    // Reports what stopped the reading of a part. The size limit is tested first, because a part
    // cut off there would otherwise be called damaged when it is only too large. device_ is null
    // while the parts parsed through xml_ are read, so for those only the parser's error counts.
    void checkXml(const QString& part) const {
        if (device_ && device_->overLimit()) {
            const bool sheet = sheet_ >= 0 && part == paths_.value(sheet_);
            throw TarsellError(
                QStringLiteral("El fichero %1 no se puede leer: %2 ocupa más de %3 MB "
                               "descomprimida.")
                    .arg(QFileInfo(zip_.fileName()).fileName(),
                         sheet ? QStringLiteral("la hoja «%1»").arg(names_.at(sheet_))
                               : QStringLiteral("su parte %1").arg(part))
                    .arg((sheet ? kSheetLimit : kSharedStringsLimit) / (1024 * 1024)));
        }
        if (xml_.hasError()) {
            if (sheet_ >= 0 && part == paths_.value(sheet_)) {
                damaged(QStringLiteral("la hoja «%1» no se puede leer en la fila %2")
                            .arg(names_.at(sheet_))
                            .arg(lastRow_));
            }
            damaged(QStringLiteral("su parte %1 no se puede leer (línea %2)")
                        .arg(part)
                        .arg(xml_.lineNumber()));
        }
    }

    // The counterpart of checkXml for streamed parts. It returns normally when nothing failed, so
    // callers that cannot go on must throw themselves afterwards.
    void checkScanner(const QString& part) const {
        if (device_ && device_->overLimit())
            checkXml(part);
        if (scanner_->failed() || (device_ && device_->failed())) {
            if (sheet_ >= 0 && part == paths_.value(sheet_)) {
                // Inside a row, lastRow_ is already that row; between rows the failure lies in the
                // one to come. After row 5 is complete, the message says 6.
                damaged(QStringLiteral("la hoja «%1» no se puede leer en la fila %2")
                            .arg(names_.at(sheet_))
                            .arg(lastRow_ + (inRow_ ? 0 : 1)));
            }
            damaged(QStringLiteral("su parte %1 no se puede leer").arg(part));
        }
    }

    // For markup that the scanner can read but that is out of place in a row or cell, where
    // checkScanner finds nothing to report.
    [[noreturn]] void brokenSheet() const {
        damaged(QStringLiteral("la hoja «%1» no se puede leer en la fila %2")
                    .arg(names_.at(sheet_))
                    .arg(lastRow_));
    }

    // The workbook lists its sheets by relationship id, and the file of each id is in a separate
    // part, so the relationships are read first into targets.
    void readWorkbook() {
        QHash<QString, QString> targets;
        {
            const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
            if (!zip_.contains(part))
                damaged(QStringLiteral("le falta la lista de hojas (%1)").arg(part));
            xml_.addData(zip_.read(part, kSmallPartLimit));
            while (!xml_.atEnd()) {
                xml_.readNext();
                if (xml_.isStartElement() && xml_.name() == u"Relationship") {
                    const auto attributes = xml_.attributes();
                    targets.insert(
                        attributes.value(QLatin1String("Id")).toString(),
                        ResolveTarget(attributes.value(QLatin1String("Target")).toString()));
                }
            }
            // The check has to precede clear(), which also wipes the parser's error. The clear()
            // makes xml_ ready for the next document.
            checkXml(part);
            xml_.clear();
        }
        const QString part = QStringLiteral("xl/workbook.xml");
        if (!zip_.contains(part))
            damaged(QStringLiteral("le falta su parte %1").arg(part));
        xml_.addData(zip_.read(part, kSmallPartLimit));
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (!xml_.isStartElement())
                continue;
            const auto attributes = xml_.attributes();
            if (xml_.name() == u"workbookPr") {
                // In the 1904 system day counts start four years and a day later, so the same
                // number is another date. It is stored here for cellValue to use on all the
                // sheets.
                const QStringView value = attributes.value(QLatin1String("date1904"));
                if (value == u"1" || value == u"true")
                    system_ = DateSystem::Excel1904;
            } else if (xml_.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute& attribute : attributes) {
                    // The id is matched by its local name, since the namespace prefix ("r:" as a
                    // rule) is the file's own choice. The sheetId attribute has another local name
                    // and does not match.
                    if (attribute.name() == u"id")
                        id = attribute.value().toString();
                }
                const QString path = targets.value(id);
                // Chart sheets and dialog sheets hold no cells.
                if (path.isEmpty() || !zip_.contains(path))
                    continue;
                names_.append(attributes.value(QLatin1String("name")).toString());
                paths_.append(path);
            }
        }
        checkXml(part);
        xml_.clear();
    }

    // Cells of type "s" hold a position in this table, so the order of shared_ must be that of the
    // file. A workbook without the part is valid and leaves shared_ empty.
    void readSharedStrings() {
        const QString part = QStringLiteral("xl/sharedStrings.xml");
        if (!zip_.contains(part))
            return;
        device_ = zip_.open(part, kSharedStringsLimit);
        scanner_ = std::make_unique<XmlScanner>(device_.get());
        XmlScanner::Tag tag;
        qint64 memory = 0;
        while (scanner_->next(tag)) {
            if (!tag.end && tag.name == "si") {
                // An empty <si/> still takes a place; dropping it would shift the texts after it
                // to the wrong cells.
                shared_.push_back(tag.empty ? QString() : QString::fromUtf8(readRichText("si")));
                if (scanner_->textTooLong()) {
                    damaged(QStringLiteral("el texto %1 de su tabla de textos (%2) ocupa más de "
                                           "1 MiB")
                                .arg(shared_.size())
                                .arg(part));
                }
                // An estimate: two bytes per UTF-16 unit plus the QString object itself. Counting
                // the object matters for tables of very many short or empty texts.
                memory += qint64(sizeof(QString)) + 2 * shared_.back().size();
                if (memory > kSharedStringsMemory) {
                    throw TarsellError(
                        QStringLiteral("El fichero %1 no se puede leer: su tabla de textos (%2) "
                                       "ocuparía más de %3 MB en memoria.")
                            .arg(QFileInfo(zip_.fileName()).fileName(), part)
                            .arg(kSharedStringsMemory / (1024 * 1024)));
                }
            }
        }
        if (device_->overLimit() || device_->failed() || scanner_->failed())
            checkScanner(part);
        // The scanner goes before the device it reads from. With device_ null again, the checkXml
        // call in readStyles looks at the parser alone.
        scanner_.reset();
        device_.reset();
    }

    // The text of an <si> or <is>: its <t>, or the <t> of each run, without phonetic hints.
    QByteArray readRichText(QByteArrayView element) {
        // The opening tag has been read already; on a normal return its end tag has been read too.
        // End tags of the inner elements are ignored. If the scan fails, the text so far is
        // returned, and the caller has to check the scanner.
        QByteArray text;
        XmlScanner::Tag tag;
        while (scanner_->next(tag)) {
            if (tag.end) {
                if (tag.name == element)
                    return text;
            } else if (tag.name == "rPh") {
                scanner_->skipElement(tag);
            } else if (tag.name == "t" && !tag.empty) {
                text += scanner_->text();
                // The scanner sees one <t> at a time, so the total over several runs is checked
                // here. The same flag is set in both cases and callers need a single test.
                if (text.size() > kMaxCellTextBytes)
                    scanner_->setTextTooLong();
                if (scanner_->textTooLong())
                    return text;
            }
        }
        return text;
    }

    // Fills xfKinds_ so that a cell's style number leads straight to a CellType. Without this part
    // the table stays empty and cellValue treats numbers as plain ones.
    void readStyles() {
        const QString part = QStringLiteral("xl/styles.xml");
        if (!zip_.contains(part))
            return;
        xml_.addData(zip_.read(part, kSmallPartLimit));
        QHash<int, CellType> custom;
        bool inCellXfs = false;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                const auto attributes = xml_.attributes();
                if (custom.size() + qsizetype(xfKinds_.size()) > kMaxStyles) {
                    damaged(QStringLiteral("su parte %1 tiene más de %2 estilos")
                                .arg(part)
                                .arg(kMaxStyles));
                }
                if (xml_.name() == u"numFmt") {
                    custom.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                                  ClassifyNumberFormat(
                                      attributes.value(QLatin1String("formatCode")).toString()));
                } else if (xml_.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (inCellXfs && xml_.name() == u"xf") {
                    const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                    // The file's own formats win over the built-in meaning of an id. This relies
                    // on numFmt elements coming before cellXfs, which is their order in the
                    // format.
                    xfKinds_.push_back(custom.contains(id) ? custom.value(id)
                                                           : ClassifyBuiltinNumberFormat(id));
                }
            } else if (xml_.isEndElement() && xml_.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        checkXml(part);
        xml_.clear();
    }

    // The reference comes from the file and can be of any length, so it is cut to 40 characters
    // for the message. For a cell lastRow_ is the current row; for a row it is the previous one,
    // because readRowElement updates it only after the number is accepted.
    [[noreturn]] void outsideSheet(QByteArrayView reference, bool cell) const {
        const QString text =
            QString::fromLatin1(reference.first(std::min<qsizetype>(reference.size(), 40)));
        damaged(cell ? QStringLiteral("la celda «%1» de la fila %2 de la hoja «%3» está fuera de "
                                      "una hoja (columnas A a XFD, filas 1 a 1048576)")
                           .arg(text)
                           .arg(lastRow_)
                           .arg(names_.at(sheet_))
                     : QStringLiteral("la fila que sigue a la %1 de la hoja «%2» tiene el número "
                                      "«%3», fuera de una hoja (filas 1 a 1048576)")
                           .arg(lastRow_)
                           .arg(names_.at(sheet_), text));
    }

    void readRowElement(const XmlScanner::Tag& rowTag, SheetRow& row) {
        row.cells.clear();
        const QByteArrayView reference = XmlScanner::attribute(rowTag, "r");
        int column = -1;
        int number = -1;
        // A row's number must be digits only: "12" passes, while "B12" or "B" is refused because
        // it yields a column.
        if (!reference.isEmpty() &&
            (!ParseCellReference(reference, column, number) || column >= 0 || number < 0))
            outsideSheet(reference, false);
        // The number is optional in the format; a row without one follows the row before it, so
        // after row 5 comes 6.
        if (number < 0) {
            if (lastRow_ >= kMaxSheetRows)
                outsideSheet(QByteArray::number(lastRow_ + 1), false);
            number = lastRow_ + 1;
        }
        row.number = number;
        // Set before the cells are read, so that errors in them name this row.
        lastRow_ = row.number;
        lastColumn_ = -1;
        if (rowTag.empty)
            return;
        inRow_ = true;
        XmlScanner::Tag tag;
        while (scanner_->next(tag)) {
            if (!tag.end && tag.name == "c") {
                SheetCell cell;
                if (readCell(tag, cell))
                    row.cells.push_back(std::move(cell));
            } else if (tag.end && tag.name == "row") {
                inRow_ = false;
                return;
            } else if (tag.end) {
                brokenSheet();
            } else {
                scanner_->skipElement(tag);
            }
        }
        // checkScanner goes first for its more exact message, such as the size limit; brokenSheet
        // then covers a sheet that simply ends inside a row.
        checkScanner(paths_.at(sheet_));
        brokenSheet();
    }

    // Reads a cell up to its end tag and returns whether it holds a value worth keeping. The row
    // in its reference is checked for range but otherwise ignored: the cell belongs to the row
    // element around it.
    bool readCell(const XmlScanner::Tag& cellTag, SheetCell& cell) {
        const QByteArrayView reference = XmlScanner::attribute(cellTag, "r");
        int column = -1;
        int unusedRow = -1;
        if (!reference.isEmpty() && !ParseCellReference(reference, column, unusedRow))
            outsideSheet(reference, true);
        if (column < 0) {
            // A cell without a column follows the one before it. When that was the last column,
            // the message needs a name for the place beyond it, and XFE is the one after XFD.
            if (lastColumn_ + 1 >= kMaxSheetColumns)
                outsideSheet(reference.isEmpty() ? QByteArrayView("XFE") : reference, true);
            column = lastColumn_ + 1;
        }
        cell.column = column;
        // Recorded before the returns for empty cells below, because those take up a column too:
        // after an empty A, a cell without a reference is B.
        lastColumn_ = cell.column;
        const QByteArray type = XmlScanner::attribute(cellTag, "t").toByteArray();
        // A missing style converts to 0, the first cell format, which is also the format's
        // default.
        const int style = XmlScanner::attribute(cellTag, "s").toByteArray().toInt();
        if (cellTag.empty)
            return false;
        QByteArray raw;
        bool hasValue = false;
        XmlScanner::Tag tag;
        for (;;) {
            if (!scanner_->next(tag)) {
                checkScanner(paths_.at(sheet_));
                brokenSheet();
            }
            if (tag.end) {
                if (tag.name != "c")
                    brokenSheet();
                break;
            }
            if (tag.name == "v") {
                // An empty <v/> counts as a value, leaving cellValue to judge what no text means
                // for the cell's type.
                hasValue = true;
                if (tag.empty)
                    continue;
                raw = scanner_->text();
                if (scanner_->textTooLong())
                    longText(cell.column);
                if (!scanner_->next(tag) || !tag.end || tag.name != "v")
                    brokenSheet();
            } else if (tag.name == "is") {
                hasValue = true;
                if (!tag.empty)
                    raw = readRichText("is");
                if (scanner_->textTooLong())
                    longText(cell.column);
            } else {
                // This passes over formulas, among others; the cell gets the result stored beside
                // the formula in <v>.
                scanner_->skipElement(tag);
            }
        }
        if (!hasValue)
            return false;
        cell.value = cellValue(type, style, raw, cell.column);
        // An empty text is an empty cell.
        if (cell.value.typeId() == QMetaType::QString && cell.value.toString().isEmpty())
            return false;
        return cell.value.isValid();
    }

    [[noreturn]] void longText(int column) const {
        damaged(QStringLiteral("la celda %1%2 de la hoja «%3» tiene un texto de más de 1 MiB")
                    .arg(ColumnLetters(column))
                    .arg(lastRow_)
                    .arg(names_.at(sheet_)));
    }

    // The sheet name, value and reason go into one arg() call, so a "%6" inside the cell's own
    // text is not taken for a placeholder.
    [[noreturn]] void badCell(int column, const QString& raw, const QString& why) const {
        throw TarsellError(
            QStringLiteral("El fichero %1 está dañado: la celda %2%3 de la hoja «%4» tiene el "
                           "valor «%5», que %6.")
                .arg(QFileInfo(zip_.fileName()).fileName(), ColumnLetters(column))
                .arg(lastRow_)
                .arg(names_.at(sheet_), raw.left(40), why));
    }

    // Turns the raw text into a value according to the cell's type attribute. The style matters
    // only for numbers, since a date is normally stored as a number whose format shows a date.
    QVariant cellValue(const QByteArray& type, int style, const QByteArray& rawBytes,
                       int column) const {
        if (type.isEmpty() || type == "n") {
            // The common case, kept off QString.
            double number = 0;
            const auto [end, error] = std::from_chars(
                rawBytes.constData(), rawBytes.constData() + rawBytes.size(), number);
            // from_chars must use up the whole text, or "12abc" would pass as 12. It also refuses
            // leading spaces and a plus sign, so those get a second try through QString before the
            // cell is called bad.
            if (error != std::errc() || end != rawBytes.constData() + rawBytes.size()) {
                bool ok = false;
                number = QString::fromUtf8(rawBytes).trimmed().toDouble(&ok);
                if (!ok) {
                    badCell(column, QString::fromUtf8(rawBytes), QStringLiteral("no es un número"));
                }
            }
            // A style number outside the table is tolerated and the value stays a plain number.
            const CellType kind = style >= 0 && style < int(xfKinds_.size())
                                      ? xfKinds_[size_t(style)]
                                      : CellType::Number;
            if (kind == CellType::Number)
                return number;
            const QVariant date = ExcelDateValue(number, kind, system_);
            // A number that cannot be shown as a date is kept as a number, so no data is lost.
            return date.isValid() ? date : QVariant(number);
        }
        if (type == "s") {
            bool ok = false;
            const qsizetype index = rawBytes.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= qsizetype(shared_.size())) {
                badCell(column, QString::fromUtf8(rawBytes),
                        QStringLiteral("no es un texto de la tabla de textos"));
            }
            return shared_[size_t(index)];
        }
        const QString raw = QString::fromUtf8(rawBytes);
        if (type == "inlineStr" || type == "str" || type == "e")
            return raw;
        // "1" and "true" in any case are true; any other text is false.
        if (type == "b")
            return raw.trimmed() == u"1" ||
                   raw.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
        if (type == "d") {
            // Tried from the fullest form to the barest: date and time, date, time. A midnight
            // time is dropped, so "2024-03-05T00:00:00" becomes a date, while
            // "2024-03-05T10:30:00" keeps its time.
            const QDateTime dateTime = QDateTime::fromString(raw, Qt::ISODateWithMs);
            if (dateTime.isValid())
                return dateTime.time() == QTime(0, 0) ? QVariant(dateTime.date())
                                                      : QVariant(dateTime);
            const QDate date = QDate::fromString(raw, Qt::ISODate);
            if (date.isValid())
                return date;
            const QTime time = QTime::fromString(raw, Qt::ISODateWithMs);
            if (!time.isValid())
                badCell(column, raw, QStringLiteral("no es una fecha"));
            return time;
        }
        // A type not handled above is read as a number, with the same treatment of styles as at
        // the start.
        bool ok = false;
        const double number = raw.toDouble(&ok);
        if (!ok)
            badCell(column, raw, QStringLiteral("no es un número"));
        const CellType kind =
            style >= 0 && style < int(xfKinds_.size()) ? xfKinds_[size_t(style)] : CellType::Number;
        if (kind == CellType::Number)
            return number;
        const QVariant date = ExcelDateValue(number, kind, system_);
        return date.isValid() ? date : QVariant(number);
    }

    ZipReader zip_;
    // Parallel to paths_: the same index gives a sheet's visible name and its zip entry, so the
    // two must grow together.
    QStringList names_;
    QStringList paths_;
    std::vector<QString> shared_;
    std::vector<CellType> xfKinds_;
    DateSystem system_ = DateSystem::Excel1900;
    // Members are destroyed in reverse order, so scanner_, which reads from this device, goes
    // first, then the device, and zip_ last.
    std::unique_ptr<ZipEntryDevice> device_;
    QXmlStreamReader xml_;
    std::unique_ptr<XmlScanner> scanner_;
    bool inRow_ = false;
    int sheet_ = -1;
    int lastRow_ = 0;
    // The last column seen in the current row, -1 at its start so that the first cell without a
    // reference falls in column 0.
    int lastColumn_ = -1;
};

}  // namespace

// The source's constructor runs here, so damage in the workbook, shared texts or styles is thrown
// on opening; damage inside a sheet appears only when its rows are read.
std::unique_ptr<TableReader> OpenXlsxReader(const QString& fileName) {
    return std::make_unique<SheetTableReader>(std::make_unique<XlsxSheetSource>(fileName),
                                              fileName);
}

}  // namespace tarsell
