// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xlswriter.h"

#include "core/error.h"
#include "formats/compoundfile.h"
#include "formats/excelserial.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <cstring>
#include "core/checkedsavefile.h"

namespace tarsell {

namespace {

// BIFF8 record types.
enum : quint16 {
    // AppendRecord writes these low byte first, so kBof appears in the file as the bytes 09 08.
    kBof = 0x0809,
    kEof = 0x000A,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kPane = 0x0041,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
};

// Counts the data of a record without its four-byte header. Longer content has to go on in
// CONTINUE records, as SstBuilder does.
constexpr int kMaxRecordData = 8224;
// Includes the header row, which leaves 65535 data rows in a sheet.
constexpr int kMaxRowsPerSheet = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxCellText = 32767;

// The cell formats this writer adds after the 16 every workbook starts with.
constexpr quint16 kXfDefault = 15;
// These numbers are positions in the run of XF records that globals() writes, so adding or moving
// one there means renumbering here.
constexpr quint16 kXfHeader = 16;
constexpr quint16 kXfDate = 17;
constexpr quint16 kXfTime = 18;
constexpr quint16 kXfDateTime = 19;
constexpr quint16 kXfFirstNumber = 20;  // then one per number of decimals in use

// Builds record data field by field. The order of the chained calls is the byte layout, and every
// number goes out low byte first whatever the machine's own order.
class Bytes {
public:
    Bytes& u8(quint8 v) {
        data_.append(char(v));
        return *this;
    }
    Bytes& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data_.append(b, 2);
        return *this;
    }
    Bytes& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data_.append(b, 4);
        return *this;
    }
    Bytes& f64(double v) {
        quint64 bits;
        // Copies the bit pattern of the double into an integer, so that the same little-endian
        // conversion serves for it.
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data_.append(b, 8);
        return *this;
    }
    // Characters of a BIFF8 string: one byte each when all fit in Latin-1, else UTF-16.
    Bytes& chars(const QString& text, bool compressed) {
        // Pass true only after FitsLatin1 has accepted the text: toLatin1 cannot represent
        // anything above U+00FF. The length and the flag that tells readers which form was used
        // are written by the caller.
        if (compressed) {
            data_.append(text.toLatin1());
        } else {
            for (const QChar c : text)
                u16(c.unicode());
        }
        return *this;
    }
    const QByteArray& data() const { return data_; }

private:
    QByteArray data_;
};

// One character above U+00FF, such as the euro sign, turns the whole string into UTF-16. An empty
// text fits.
bool FitsLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// The length field has 16 bits and nothing is split here, so callers must keep data within
// kMaxRecordData.
void AppendRecord(QByteArray& stream, quint16 type, const QByteArray& data) {
    Bytes header;
    header.u16(type).u16(quint16(data.size()));
    stream += header.data();
    stream += data;
}

// A 16-bit-length string with its option flags (FORMAT).
QByteArray LongString(const QString& text) {
    const bool compressed = FitsLatin1(text);
    Bytes b;
    b.u16(quint16(text.size())).u8(compressed ? 0 : 1).chars(text, compressed);
    return b.data();
}

// An 8-bit-length string with its option flags (FONT, BOUNDSHEET).
QByteArray ShortString(const QString& text) {
    // The length has a single byte, so the text is cut at 255 UTF-16 units. The Latin-1 test runs
    // on the cut text, since only that part is written.
    const QString clipped = text.left(255);
    const bool compressed = FitsLatin1(clipped);
    Bytes b;
    b.u8(quint8(clipped.size())).u8(compressed ? 0 : 1).chars(clipped, compressed);
    return b.data();
}

QByteArray FontRecord(bool bold) {
    Bytes b;
    // The old bold flag as well as the weight: some readers look only at the flag.
    b.u16(200).u16(bold ? 1 : 0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
    return b.data() + ShortString(QStringLiteral("Arial"));
}

// format is the id of a FORMAT record, or 0 for the general one, and font is a font number as BIFF
// counts them, which skips 4.
QByteArray XfRecord(quint16 font, quint16 format, bool style) {
    Bytes b;
    b.u16(font).u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);  // style: parent 0xFFF; cell: parent style 0; locked
    b.u8(0x20);                      // aligned to the bottom
    b.u8(0).u8(0);
    b.u8(style ? 0x00 : 0x0C);  // a cell format sets its own number format and font
    b.u32(0).u32(0);
    b.u16(0x20C0);  // default pattern colours
    return b.data();
}

// The shared string table, split into CONTINUE records where it passes the record size;
// a string's characters may run on into the next record after a repeated flags byte.
class SstBuilder {
public:
    // Does all the work: two counts, the strings in index order, then the last partial record.
    // total counts the cells that use a string, so it is at least strings.size(). The stream must
    // already hold everything that comes before the table, because the positions kept for extSst
    // are offsets in it.
    SstBuilder(QByteArray& stream, quint32 total, const QStringList& strings) : stream_(stream) {
        // Strings per index entry, rounded up so that there are at most 128 entries. With 2000
        // strings it is 2127 / 128 = 16, which gives 125 entries; small tables use 8.
        bucketSize_ = std::max<qsizetype>(8, (strings.size() + 127) / 128);
        Bytes counts;
        counts.u32(total).u32(quint32(strings.size()));
        current_ = counts.data();
        for (qsizetype i = 0; i < strings.size(); ++i)
            add(strings.at(i), i % bucketSize_ == 0);
        // Writes what is still pending. Without any string this still produces an SST record,
        // holding just the two counts.
        flush();
    }

    // The data of the EXTSST record, which lets a reader jump to every bucketSize_-th string. Each
    // entry has the string's position in the stream and its offset within its own record.
    QByteArray extSst() const {
        Bytes b;
        b.u16(quint16(bucketSize_));
        for (const auto& [position, offset] : buckets_)
            b.u32(position).u16(offset).u16(0);
        return b.data();
    }

private:
    void add(const QString& text, bool bucketStart) {
        const bool compressed = FitsLatin1(text);
        const int charSize = compressed ? 1 : 2;
        // The three bytes of length and flags must stay together with at least the first
        // character. For a Latin-1 string, 8220 bytes in use leave just enough room (8224), while
        // 8221 force a new record.
        if (current_.size() + 3 + charSize > kMaxRecordData)
            flush();
        // Must follow the flush above, which may move the string to a new record. The pending
        // record is not in the stream yet, so its data will start 4 bytes after the current end:
        // with 1000 bytes in the stream and 8 pending, the position is 1012 and the offset 12.
        if (bucketStart) {
            const quint32 recordStart = quint32(stream_.size());
            buckets_.push_back(
                {recordStart + 4 + quint32(current_.size()), quint16(4 + current_.size())});
        }
        Bytes head;
        head.u16(quint16(text.size())).u8(compressed ? 0 : 1);
        current_ += head.data();
        qsizetype done = 0;
        while (done < text.size()) {
            // Counted in whole characters, so a UTF-16 character is not split between records; an
            // odd byte left at the end stays unused.
            const qsizetype room = (kMaxRecordData - current_.size()) / charSize;
            // Reached only while characters remain, so a string that ends exactly at the record
            // limit leaves no stray flags byte. After the flags byte, a fresh record has room for
            // 8223 Latin-1 or 4111 UTF-16 characters.
            if (room <= 0) {
                flush();
                current_.append(char(compressed ? 0 : 1));
                continue;
            }
            const qsizetype count = std::min(room, text.size() - done);
            Bytes part;
            part.chars(text.mid(done, count), compressed);
            current_ += part.data();
            done += count;
        }
    }

    void flush() {
        // The first piece is the SST record itself and later ones continue it.
        AppendRecord(stream_, first_ ? kSst : kContinue, current_);
        first_ = false;
        current_.clear();
    }

    QByteArray& stream_;
    QByteArray current_;
    bool first_ = true;
    qsizetype bucketSize_ = 8;
    std::vector<std::pair<quint32, quint16>> buckets_;
};

// cells holds finished cell records in row order. The records around them depend on the final row
// count, so sheetStream adds them at the end.
struct Sheet {
    QString name;
    QByteArray cells;
    int rows = 0;  // including the header
};

// Collects the whole workbook in memory and assembles it in finish. Rows become cell records as
// they arrive, while their texts go to a string table shared by all sheets. That table and the
// sheet list come before the cells in the stream, so nothing can be laid out until the last row is
// known.
class XlsTableWriter : public TableWriter {
public:
    XlsTableWriter(const QString& fileName, const std::vector<TableColumn>& columns,
                   const QString& title)
        : file_(fileName), columns_(columns), title_(SheetNameFor(title)) {
        // Checked before the file is opened, so a table that is too wide fails without touching
        // the destination.
        if (columns_.size() > size_t(kMaxColumns)) {
            fail(QStringLiteral("Excel 97-2003 admite como mucho %1 columnas y la tabla tiene %2")
                     .arg(kMaxColumns)
                     .arg(columns_.size()));
        }
        // Gathers the distinct decimal counts. Columns with 2, 2 and 3 decimals give the list 2,
        // 3, which become formats 167 and 168 and cell formats 20 and 21.
        for (const TableColumn& column : columns_) {
            if (column.type == CellType::Number && column.decimals > 0 &&
                !decimalFormats_.contains(column.decimals))
                decimalFormats_.append(column.decimals);
        }
        // Opened now so that a folder that cannot be written to is known before any row.
        file_.start();
        // A table without rows still gets one sheet with its header, and writeRow can rely on
        // sheets_ not being empty.
        startSheet();
    }

    // A full sheet is continued in a new one with the header repeated. Values beyond the last
    // column are ignored, and a short row leaves its remaining cells blank.
    void writeRow(const TableRow& row) override {
        if (sheets_.back().rows >= kMaxRowsPerSheet)
            startSheet();
        // Taken after startSheet, which may reallocate sheets_ and leave an earlier reference
        // dangling.
        Sheet& sheet = sheets_.back();
        // Rows count from 0 with the header at 0, so the first data row is 1 and the last possible
        // one 65535, which still fits in 16 bits.
        const auto rowIndex = quint16(sheet.rows++);
        const size_t count = std::min(row.size(), columns_.size());
        for (size_t i = 0; i < count; ++i)
            writeCell(sheet, rowIndex, quint16(i), row[i]);
    }

    // globals() must run first, since it fixes how many bytes precede the sheets. Each sheet's
    // start is then known just before it is appended and is written into the placeholder left for
    // it.
    void finish() override {
        QByteArray stream = globals();
        for (size_t i = 0; i < sheets_.size(); ++i) {
            // BOUNDSHEET records hold the position of their sheet's BOF.
            qToLittleEndian(quint32(stream.size()), stream.data() + boundSheetOffsets_[i]);
            stream += sheetStream(sheets_[i], i == 0);
        }
        if (!WriteCompoundFile(file_, QStringLiteral("Workbook"), std::move(stream)))
            file_.fail();
        file_.save();
    }

private:
    void startSheet() {
        Sheet sheet;
        // The title is cut to 25 characters to leave room for the suffix: 25 plus " (999)" makes
        // 31, the longest sheet name Excel accepts. The size is read before the new sheet is
        // added, so the second sheet gets " (2)".
        sheet.name = sheets_.empty()
                         ? title_
                         : QStringLiteral("%1 (%2)").arg(title_.left(25)).arg(sheets_.size() + 1);
        sheets_.push_back(std::move(sheet));
        for (size_t i = 0; i < columns_.size(); ++i)
            writeText(sheets_.back(), 0, quint16(i), columns_[i].name, kXfHeader);
        sheets_.back().rows = 1;
    }

    // A missing value writes no record at all, which is how BIFF expresses an empty cell.
    void writeCell(Sheet& sheet, quint16 row, quint16 column, const QVariant& value) {
        if (!value.isValid() || value.isNull())
            return;
        switch (value.typeId()) {
            // Text is matched before the numeric conversion below, so a code such as "007" stays
            // text and keeps its zeros.
            case QMetaType::QString:
                writeText(sheet, row, column, value.toString(), kXfDefault);
                return;
            case QMetaType::Bool: {
                Bytes b;
                // The final 0 marks the value as a boolean; the same record type also carries
                // error codes.
                b.u16(row).u16(column).u16(kXfDefault).u8(value.toBool() ? 1 : 0).u8(0);
                AppendRecord(sheet.cells, kBoolErr, b.data());
                return;
            }
            case QMetaType::QDate:
                // A date or time is stored as a plain number, and only its cell format makes Excel
                // show it as a date.
                writeNumber(sheet, row, column, ExcelSerial(value), kXfDate);
                return;
            case QMetaType::QTime:
                writeNumber(sheet, row, column, ExcelSerial(value), kXfTime);
                return;
            case QMetaType::QDateTime:
                writeNumber(sheet, row, column, ExcelSerial(value), kXfDateTime);
                return;
            default:
                if (value.canConvert<double>()) {
                    writeNumber(sheet, row, column, value.toDouble(), numberXf(column));
                } else {
                    writeText(sheet, row, column, value.toString(), kXfDefault);
                }
        }
    }

    // The lookup succeeds because the constructor collected decimals under this same condition.
    // With decimals 2 and 3 in use, a column with 3 gets 20 + 1 = 21.
    quint16 numberXf(quint16 column) const {
        const TableColumn& definition = columns_[column];
        if (definition.type != CellType::Number || definition.decimals <= 0)
            return kXfDefault;
        return quint16(kXfFirstNumber + decimalFormats_.indexOf(definition.decimals));
    }

    void writeNumber(Sheet& sheet, quint16 row, quint16 column, double number, quint16 xf) {
        Bytes b;
        b.u16(row).u16(column).u16(xf).f64(number);
        AppendRecord(sheet.cells, kNumber, b.data());
    }

    // The cell stores an index into the shared table, so a repeated text, such as a header on a
    // second sheet, is kept once.
    void writeText(Sheet& sheet, quint16 row, quint16 column, const QString& text, quint16 xf) {
        // Counted in UTF-16 units. The limit also keeps the length within the 16-bit field that
        // SstBuilder writes.
        if (text.size() > kMaxCellText) {
            fail(QStringLiteral("la fila %1 tiene un texto de más de 32 767 caracteres, el "
                                "máximo de una celda de Excel")
                     .arg(row));
        }
        auto found = stringIndex_.constFind(text);
        if (found == stringIndex_.cend()) {
            // The index is the list's size before the append, which keeps stringIndex_ and
            // strings_ in step.
            found = stringIndex_.insert(text, quint32(strings_.size()));
            strings_.append(text);
        }
        // Counts repeated texts too, because the SST header needs the number of uses besides the
        // number of different strings.
        ++stringUses_;
        Bytes b;
        b.u16(row).u16(column).u16(xf).u32(found.value());
        AppendRecord(sheet.cells, kLabelSst, b.data());
    }

    // Writes the part of the stream that all sheets share. Cell formats refer to fonts by
    // position, and cells refer to cell formats and strings by position, so the order of the
    // records matters.
    QByteArray globals() {
        QByteArray stream;
        Bytes bof;
        bof.u16(0x0600).u16(0x0005).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
        AppendRecord(stream, kBof, bof.data());
        // 1200 is the code page number of UTF-16.
        AppendRecord(stream, kCodePage, Bytes().u16(1200).data());
        Bytes window;
        window.u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258);
        AppendRecord(stream, kWindow1, window.data());
        // 0 selects the 1900 date system, and the serial numbers in the cells have to count from
        // the same origin.
        AppendRecord(stream, kDateMode, Bytes().u16(0).data());
        // Font 4 does not exist in BIFF: the fifth record is font 5, the bold one.
        for (int i = 0; i < 4; ++i)
            AppendRecord(stream, kFont, FontRecord(false));
        AppendRecord(stream, kFont, FontRecord(true));

        // Ids below 164 belong to Excel's built-in formats. The ones used here run on from it,
        // with the decimal formats starting at 167.
        const quint16 dateFormat = 164;
        const quint16 timeFormat = 165;
        const quint16 dateTimeFormat = 166;
        const auto format = [&stream](quint16 id, const QString& code) {
            AppendRecord(stream, kFormat, Bytes().u16(id).data() + LongString(code));
        };
        format(dateFormat, QStringLiteral("dd/mm/yyyy"));
        format(timeFormat, QStringLiteral("hh:mm:ss"));
        format(dateTimeFormat, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        // Two decimals give "#,##0.00". The ids must match those in the XF loop further down,
        // which goes over the same list.
        for (qsizetype i = 0; i < decimalFormats_.size(); ++i) {
            format(quint16(167 + i),
                   QStringLiteral("#,##0.") + QString(decimalFormats_.at(i), u'0'));
        }

        // Fifteen style formats take positions 0 to 14, which puts the default cell format at 15
        // and the header, with bold font 5, at 16. The rest follow in the order of the kXf
        // constants.
        for (int i = 0; i < 15; ++i)
            AppendRecord(stream, kXf, XfRecord(0, 0, true));
        AppendRecord(stream, kXf, XfRecord(0, 0, false));
        AppendRecord(stream, kXf, XfRecord(5, 0, false));
        AppendRecord(stream, kXf, XfRecord(0, dateFormat, false));
        AppendRecord(stream, kXf, XfRecord(0, timeFormat, false));
        AppendRecord(stream, kXf, XfRecord(0, dateTimeFormat, false));
        for (qsizetype i = 0; i < decimalFormats_.size(); ++i)
            AppendRecord(stream, kXf, XfRecord(0, quint16(167 + i), false));
        AppendRecord(stream, kStyle, Bytes().u16(0x8000).u8(0).u8(0xFF).data());

        boundSheetOffsets_.clear();
        for (const Sheet& sheet : sheets_) {
            // The sheet's position is the first field of the record, right after the four-byte
            // header. It is written as 0 here and filled in by finish.
            boundSheetOffsets_.push_back(int(stream.size()) + 4);
            AppendRecord(stream, kBoundSheet,
                         Bytes().u32(0).u8(0).u8(0).data() + ShortString(sheet.name));
        }
        // Built in place at the end of the stream, because the index that follows stores absolute
        // positions. Nothing may be inserted before it afterwards; finish just overwrites bytes.
        const SstBuilder sst(stream, stringUses_, strings_);
        AppendRecord(stream, kExtSst, sst.extSst());
        AppendRecord(stream, kEof, {});
        return stream;
    }

    QByteArray sheetStream(const Sheet& sheet, bool first) const {
        QByteArray stream;
        Bytes bof;
        bof.u16(0x0600).u16(0x0010).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
        AppendRecord(stream, kBof, bof.data());
        for (size_t i = 0; i < columns_.size(); ++i) {
            // The wider of the column's width and its name, plus 2, kept between 8 and 60
            // characters; dates count as 10, the length of dd/mm/yyyy. The record wants 1/256ths
            // of a character: a width of 10 with an 11-letter name gives 13 * 256 = 3328.
            const double width = std::clamp<double>(
                std::max<qsizetype>(columns_[i].type == CellType::Date ? 10 : columns_[i].width,
                                    columns_[i].name.size()) +
                    2,
                8, 60);
            Bytes info;
            info.u16(quint16(i))
                .u16(quint16(i))
                .u16(quint16(width * 256))
                .u16(kXfDefault)
                .u16(0)
                .u16(0);
            AppendRecord(stream, kColInfo, info.data());
        }
        Bytes dimensions;
        // The end values are one past the last row and column, so a full sheet gives 65536, which
        // needs the 32-bit field.
        dimensions.u32(0).u32(quint32(sheet.rows)).u16(0).u16(quint16(columns_.size())).u16(0);
        AppendRecord(stream, kDimensions, dimensions.data());
        stream += sheet.cells;
        // Gridlines, headings, zeros, the header row frozen; the first sheet is the one shown.
        Bytes window;
        window.u16(first ? 0x07BE : 0x01BE).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0);
        AppendRecord(stream, kWindow2, window.data());
        // Splits below one row, and the lower pane starts at row index 1, the first data row.
        AppendRecord(stream, kPane, Bytes().u16(0).u16(1).u16(1).u16(0).u8(2).u8(0).data());
        AppendRecord(stream, kEof, {});
        return stream;
    }

    // The sentence adds its own full stop, so why is passed without one.
    [[noreturn]] void fail(const QString& why) const {
        throw TarsellError(QStringLiteral("No se puede escribir el fichero %1: %2.")
                               .arg(QFileInfo(file_.fileName()).fileName(), why));
    }

    // Declared first so that it already has its name when fail is called from the constructor.
    CheckedSaveFile file_;
    std::vector<TableColumn> columns_;
    QString title_;
    // Its order decides the format and cell format numbers, so it must not change once the first
    // row has been written.
    QList<int> decimalFormats_;
    std::vector<Sheet> sheets_;
    QHash<QString, quint32> stringIndex_;
    QStringList strings_;
    quint32 stringUses_ = 0;
    // One entry per sheet, in the order of sheets_: where in the stream its position has to be
    // filled in.
    std::vector<int> boundSheetOffsets_;
};

}  // namespace

// Throws from here if there are too many columns, before the caller has a writer.
std::unique_ptr<TableWriter> CreateXlsWriter(const QString& fileName,
                                             const std::vector<TableColumn>& columns,
                                             const QString& title) {
    return std::make_unique<XlsTableWriter>(fileName, columns, title);
}

}  // namespace tarsell
