// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/dbasefile.h"

#include "core/cnumericlocale.h"
#include "core/error.h"
#include "core/writefailure.h"

#include <shapefil.h>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarsell {

// Reads and writes dBase-family tables through shapelib, whose handle both classes hold in a
// DbfTable that closes it. The reader does its checking in the constructor: header, code page,
// place and width of the shown fields, memo file. After that readRow() steps over deleted records
// and value() turns the bytes of one field into a QVariant, going to the memo file when the field
// points there. The writer fixes its field widths in the constructor, and writeRow() refuses what
// does not fit them. Its finish() has to be called last: it closes the table, checks its size on
// disk and only then commits it.
void DbfCloser::operator()(void* dbf) const {
    DBFClose(static_cast<DBFHandle>(dbf));
}

namespace {

DBFHandle handle(const DbfTable& table) {
    return static_cast<DBFHandle>(table.get());
}

// Reduces the free text of a .cpg file to a code page number. Names without a usable number are
// matched first; otherwise the digits are joined, so "CP1251" gives 1251. Text without digits
// gives 0, which the reader replaces with its default.
int codePageOfCpg(const QString& cpg) {
    const QString text = cpg.trimmed().toUpper();
    if (text.contains(u"UTF-8") || text.contains(u"UTF8"))
        return 65001;
    if (text.contains(u"8859-1") || text.contains(u"LATIN1"))
        return 1252;  // Windows-1252 is a superset of the printable Latin-1
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits.toInt();
}

// The memo file beside a table, whatever the letter case of its extension.
QString memoFileOf(const QString& dbf) {
    const QFileInfo info(dbf);
    const QDir dir = info.absoluteDir();
    // The directory is listed instead of trying fixed names, because a case-sensitive file system
    // would miss "datos.FPT" when asked for "datos.fpt". The base name still has to match exactly,
    // letter case included.
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QFileInfo candidate(name);
        if (candidate.completeBaseName() == info.completeBaseName() &&
            (candidate.suffix().compare(u"dbt", Qt::CaseInsensitive) == 0 ||
             candidate.suffix().compare(u"fpt", Qt::CaseInsensitive) == 0))
            return dir.filePath(name);
    }
    return {};
}

// shapelib's own complaints ("fread(1) failed on DBF file.") would go to the standard error
// output; ours name the file and the record instead, so they are dropped here.
void ignoreShapelibMessage(const char*) {}

double cNumber(const char* text) {
    return QByteArray(text).toDouble();  // the file's numbers have a point in every locale
}

SAHooks* hooks() {
    // Built once, on first use, and shared by the reader and the writer. The defaults have to be
    // filled in before the two replacements, since they set those members too.
    static SAHooks hooks = [] {
        SAHooks h;
        SASetupDefaultHooks(&h);
        h.Error = ignoreShapelibMessage;
        h.Atof = cNumber;
        return h;
    }();
    return &hooks;
}

// Reads a signed little-endian integer of `bytes` bytes, starting from the last one, which is the
// most significant. It needs no alignment, so it can read anywhere in a record.
qint64 readLe(const char* raw, int bytes) {
    qint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(raw[i]);
    // With 4 bytes, FE FF FF FF first gives 4294967294; bit 31 is set, so 4294967296 is taken away
    // and -2 remains. Eight bytes already fill the qint64, sign included, and a shift by 64 would
    // be undefined.
    if (bytes < 8 && (value & (qint64(1) << (bytes * 8 - 1))))
        value -= qint64(1) << (bytes * 8);  // sign
    return value;
}

}  // namespace

// Several drivers share a code page (0x03 and 0x57 both give 1252), so the table cannot be used
// backwards to choose a driver for writing. The reader turns the 0 of an unknown driver into code
// page 850.
int DbaseLanguageDriverCodePage(int driver) {
    struct Driver {
        int id;
        int codePage;
    };
    static constexpr Driver kDrivers[] = {
        {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
        {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},  {0x10, 850},  {0x11, 437},
        {0x12, 850},  {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},  {0x17, 865},
        {0x18, 437},  {0x19, 437},  {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},
        {0x1F, 852},  {0x22, 852},  {0x23, 852},  {0x24, 860},  {0x25, 850},  {0x26, 866},
        {0x37, 850},  {0x40, 852},  {0x4D, 936},  {0x4E, 949},  {0x4F, 950},  {0x50, 874},
        {0x57, 1252}, {0x58, 1252}, {0x59, 1252}, {0x64, 852},  {0x65, 866},  {0x66, 865},
        {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0x6C, 863},  {0x78, 950},  {0x79, 949},
        {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256}, {0x86, 737},
        {0x87, 852},  {0x88, 857},  {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253},
        {0xCC, 1257},
    };
    for (const Driver& d : kDrivers) {
        if (d.id == driver)
            return d.codePage;
    }
    return 0;
}

DbaseTableReader::DbaseTableReader(const QString& fileName)
    : displayName_(QFileInfo(fileName).fileName()) {
    if (!QFileInfo(fileName).isFile()) {
        throw TarsellError(QStringLiteral("No existe el fichero %1.").arg(displayName_));
    }
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(displayName_, probe.errorString()));
    }
    // Checked before shapelib sees the file: the first 32 bytes must be there, the header length
    // at byte 8 must go beyond them, and the record length at byte 10 cannot be zero.
    const QByteArray head = probe.read(32);
    if (head.size() < 32 || qFromLittleEndian<quint16>(head.constData() + 8) < 33 ||
        qFromLittleEndian<quint16>(head.constData() + 10) < 1) {
        fail(QStringLiteral("no es una tabla dBase válida."));
    }
    // Kept for later: the version byte decides further down whether the header of a .dbt file
    // carries a block size.
    const int version = static_cast<unsigned char>(head[0]);
    probe.close();
    dbf_.reset(DBFOpenLL(QFile::encodeName(fileName).constData(), "rb", hooks()));
    if (!dbf_)
        fail(QStringLiteral("no es una tabla dBase válida."));

    int codePage = 0;
    if (const char* cpg = DBFGetCodePage(handle(dbf_))) {
        const QString text = QString::fromLatin1(cpg);
        // shapelib answers either "LDID/" and the driver number in decimal, or the text of the
        // .cpg file. "LDID/87" leaves 87, which is 0x57 in the driver table and gives 1252.
        codePage = text.startsWith(u"LDID/") ? DbaseLanguageDriverCodePage(text.mid(5).toInt())
                                             : codePageOfCpg(text);
    }
    codePage_ = std::make_unique<CodePage>(codePage > 0 ? codePage : 850);

    bool hasMemo = false;
    const int count = DBFGetFieldCount(handle(dbf_));
    for (int i = 0; i < count; ++i) {
        // Zeroed and one byte longer than the longest name, to leave room for the terminator.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(handle(dbf_), i, name, &width, &decimals);
        const char type = DBFGetNativeFieldType(handle(dbf_), i);
        // A skipped field gets no column, so from here on column and field numbers can differ. If
        // field 2 of four is hidden, fields_ holds 0, 1, 3 and column 2 reads field 3.
        if (type == '0' || QByteArray(name) == "_NullFlags")
            continue;  // Visual FoxPro's hidden null bitmap
        TableColumn column{codePage_->decode(name).trimmed(), CellType::Text, width, decimals};
        // Done before the column is accepted, because value() later reads at this offset and width
        // without checking them again.
        checkField(i, column.name, type);
        switch (type) {
            case 'N':
            case 'F':
            case 'B':
                if (width == 10) {
                    column.width = 0;  // dBase IV's binary memo: no text to show
                    break;
                }
                column.type = CellType::Number;  // FoxPro's double
                break;
            case 'I':
            case 'Y':
                column.type = CellType::Number;
                break;
            case 'D':
                column.type = CellType::Date;
                column.width = 0;
                break;
            case 'T':
                column.type = CellType::DateTime;
                column.width = 0;
                break;
            case 'L':
                column.type = CellType::Boolean;
                column.width = 0;
                break;
            case 'M':
                hasMemo = true;
                column.width = 0;
                break;
            case 'G':
            case 'P':
                column.width = 0;  // pictures and OLE objects have no text to show
                break;
            default:
                break;
        }
        fields_.push_back(i);
        columns_.push_back(column);
    }
    if (hasMemo) {
        const QString memoName = memoFileOf(fileName);
        if (memoName.isEmpty()) {
            // A table with a memo column is refused when its memo file is missing, instead of
            // being read with those texts empty.
            fail(
                QStringLiteral("falta el fichero de notas (.dbt o .fpt) que acompaña a la "
                               "tabla."));
        }
        // Stays open as long as the reader does: memoText() seeks in it for each memo it fetches.
        memo_ = std::make_unique<QFile>(memoName);
        if (!memo_->open(QIODevice::ReadOnly))
            fail(QStringLiteral("no se pudo abrir su fichero de notas."));
        const QByteArray memoHead = memo_->read(32);
        foxMemo_ = memoName.endsWith(u"fpt", Qt::CaseInsensitive);
        // The block size is big-endian in an .fpt file, so bytes 00 40 at offset 6 mean 64. In the
        // .dbt of a version 0x8B table it is little-endian at offset 20. Other .dbt files keep the
        // 512 set in the class, and a stored size of zero falls back to 512 too.
        if (foxMemo_ && memoHead.size() >= 8) {
            memoBlockSize_ = qFromBigEndian<quint16>(memoHead.constData() + 6);
        } else if (version == 0x8B && memoHead.size() >= 22) {
            memoBlockSize_ = qFromLittleEndian<quint16>(memoHead.constData() + 20);
        }
        if (memoBlockSize_ <= 0)
            memoBlockSize_ = 512;
    }
}

DbaseTableReader::~DbaseTableReader() = default;

// The field's place and width come from the file: they must fit the record, and a binary
// field must be as wide as its type.
void DbaseTableReader::checkField(int field, const QString& name, char type) const {
    const int offset = handle(dbf_)->panFieldOffset[field];
    const int width = handle(dbf_)->panFieldSize[field];
    // The width is subtracted from the record length instead of being added to the offset, so that
    // large values from a damaged file cannot overflow the sum. With a record of 50 bytes, a field
    // of 8 may start at byte 42 at the latest.
    if (width <= 0 || offset < 0 || offset > handle(dbf_)->nRecordLength - width) {
        fail(QStringLiteral("la columna «%1» no cabe en el registro (empieza en el byte %2, "
                            "ocupa %3 y el registro tiene %4): la tabla está dañada.")
                 .arg(name)
                 .arg(offset)
                 .arg(width)
                 .arg(handle(dbf_)->nRecordLength));
    }
    // Zero stands for a type whose width is free. The fixed widths matter because value() reads 4
    // or 8 bytes for these types whatever the file declares.
    const int binaryWidth = type == 'I'                  ? 4
                            : type == 'Y' || type == 'T' ? 8
                            : type == 'B' && width != 10 ? 8  // 10: a binary memo
                                                         : 0;
    if (binaryWidth > 0 && width != binaryWidth) {
        fail(QStringLiteral("la columna «%1», de tipo %2, ocupa %3 bytes y ese tipo ocupa %4: la "
                            "tabla está dañada.")
                 .arg(name, QChar::fromLatin1(type))
                 .arg(width)
                 .arg(binaryWidth));
    }
}

void DbaseTableReader::fail(const QString& problem) const {
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, problem));
}

// tables() lists no names, so the empty name is the only one accepted.
void DbaseTableReader::selectTable(const QString& name) {
    if (!name.isEmpty())
        fail(QStringLiteral("una tabla dBase no tiene tablas con nombre («%1»).").arg(name));
}

// Moves record_ to the next record that is not deleted and fills `row` from it; false means that
// none is left. record_ counts deleted records as well, so if the second record is deleted, the
// second row returned reports number 3, its place in the file.
bool DbaseTableReader::readRow(TableRow& row) {
    const int count = DBFGetRecordCount(handle(dbf_));
    while (++record_ < count) {
        if (DBFIsRecordDeleted(handle(dbf_), record_))
            continue;
        const char* raw = DBFReadTuple(handle(dbf_), record_);
        if (!raw)
            fail(QStringLiteral("el registro %1 no se puede leer: la tabla está dañada.")
                     .arg(record_ + 1));
        // shapelib owns the buffer behind `raw` and uses it again for other records, so the row is
        // decoded from a copy. The copy is the whole record, with the deletion mark in front,
        // which is what the field offsets count from.
        const QByteArray copy(raw, handle(dbf_)->nRecordLength);
        row.resize(columns_.size());
        for (std::size_t c = 0; c < columns_.size(); ++c)
            row[c] = value(static_cast<int>(c), copy.constData());
        return true;
    }
    return false;
}

// Converts one field of the record copy. An invalid QVariant means an empty cell. The binary types
// are read from `raw`, the numbers, dates and booleans kept as characters from the trimmed `text`.
QVariant DbaseTableReader::value(int column, const char* record) {
    const int field = fields_[static_cast<std::size_t>(column)];
    const char type = DBFGetNativeFieldType(handle(dbf_), field);
    const int offset = handle(dbf_)->panFieldOffset[field];
    const int width = handle(dbf_)->panFieldSize[field];
    const char* raw = record + offset;
    const QByteArray text = QByteArray(raw, width).trimmed();
    // Does not return, since fail() throws: the statements after a call to it run only with a
    // valid value.
    const auto bad = [&] {
        fail(QStringLiteral("Registro %1, columna «%2»: «%3» no es un valor válido.")
                 .arg(record_ + 1)
                 .arg(columns_[static_cast<std::size_t>(column)].name, codePage_->decode(text)));
    };
    switch (type) {
        case 'N':
        case 'F': {
            // A field full of asterisks is how dBase marks a number too wide for its column. The
            // value is lost, so it is read as empty and not as an error.
            if (text.isEmpty() || text.count('*') == text.size())
                return {};
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (!ok)
                bad();
            return number;
        }
        case 'I':
            return static_cast<double>(readLe(raw, 4));
        case 'Y':
            // Currency is stored as a whole number of ten-thousandths: 12345600 is 1234.56.
            return static_cast<double>(readLe(raw, 8)) / 10000.0;
        case 'B': {
            if (width != 8)
                return {};
            double number = 0;
            // Copied byte by byte because a field can start at any offset, and a double read
            // through a cast pointer could be misaligned.
            std::memcpy(&number, raw, sizeof number);
            return number;
        }
        case 'D': {
            if (text.isEmpty() || text == "00000000")
                return {};
            const QDate date =
                QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
            if (!date.isValid())
                bad();
            return date;
        }
        case 'T': {
            // The first four bytes are a Julian day number, the next four the milliseconds since
            // midnight. Day 2451545 with 43200000 ms is noon on 1 January 2000.
            const qint64 day = readLe(raw, 4);
            const qint64 ms = readLe(raw + 4, 4);
            if (day == 0 && ms == 0)
                return {};
            return QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addMSecs(static_cast<int>(ms)));
        }
        case 'L': {
            if (text.isEmpty() || text == "?")
                return {};
            const char c = text.at(0);
            // Any other mark, not just F or N, reads as false.
            return QVariant(c == 'T' || c == 't' || c == 'Y' || c == 'y');
        }
        case 'M':
            return memoText(raw, width);
        case 'G':
        case 'P':
            return {};
        default: {
            // Text ends at the first NUL, if there is one, and then loses its trailing padding.
            // Leading blanks are kept, which is why `text`, trimmed at both ends, is not used
            // here.
            QByteArray bytes(raw, width);
            const qsizetype nul = bytes.indexOf('\0');
            if (nul >= 0)
                bytes.truncate(nul);
            while (!bytes.isEmpty() && bytes.back() == ' ')
                bytes.chop(1);
            if (bytes.isEmpty())
                return {};
            return codePage_->decode(bytes);
        }
    }
}

// Follows a memo field to its text. A field 4 bytes wide holds the block number in binary, a wider
// one in decimal digits. Block 5 with blocks of 512 bytes starts at byte 2560. A blank or zero
// number means that the record has no memo.
QString DbaseTableReader::memoText(const char* raw, int width) {
    qint64 block = 0;
    if (width == 4) {
        block = readLe(raw, 4);
    } else {
        block = QByteArray(raw, width).trimmed().toLongLong();
    }
    if (block <= 0 || !memo_)
        return {};
    if (!memo_->seek(block * memoBlockSize_))
        return {};
    QByteArray bytes;
    if (foxMemo_) {
        const QByteArray head = memo_->read(8);
        if (head.size() < 8)
            return {};
        // Bytes 4 to 7 of the block header give the length of the text, big-endian. It comes from
        // the file, so the read is capped at 16 MiB.
        const quint32 length = qFromBigEndian<quint32>(head.constData() + 4);
        bytes = memo_->read(std::min<quint32>(length, 16u << 20));
    } else {
        // Peeked and not read: if the dBase IV mark is missing, these bytes are already text and
        // the loop below has to start with them.
        const QByteArray head = memo_->peek(8);
        if (head.startsWith("\xFF\xFF\x08\x00")) {
            const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
            memo_->read(8);
            // This length includes the 8 bytes of the block header: a stored 108 means 100 bytes
            // of text. The test for more than 8 keeps the unsigned subtraction from wrapping
            // round.
            bytes = memo_->read(length > 8 ? std::min<quint32>(length - 8, 16u << 20) : 0);
        } else {
            // dBase III: the text runs to the first end-of-file mark.
            while (bytes.size() < (16 << 20)) {
                const QByteArray chunk = memo_->read(memoBlockSize_);
                if (chunk.isEmpty())
                    break;
                const qsizetype end = chunk.indexOf('\x1A');
                bytes += end >= 0 ? chunk.first(end) : chunk;
                if (end >= 0)
                    break;
            }
        }
    }
    while (!bytes.isEmpty() && (bytes.back() == '\0' || bytes.back() == '\x1A'))
        bytes.chop(1);
    return codePage_->decode(bytes);
}

// Creates one field for each column, in the same order, so writeRow() can use a column's index as
// its field number.
DbaseTableWriter::DbaseTableWriter(const QString& fileName, const std::vector<TableColumn>& columns)
    // shapelib puts its own extension on the name it is given: the temporary name keeps it.
    : fileName_(fileName), pending_(fileName, QStringLiteral(".dbf")), columns_(columns) {
    dbf_.reset(DBFCreateLL(pending_.nativePath().constData(), "LDID/87", hooks()));
    if (!dbf_)
        fail(QStringLiteral("no se pudo crear la tabla"));
    QStringList used;
    for (const TableColumn& column : columns_) {
        // dBase keeps 10 characters of a name; a cut name that repeats gets a number.
        QString name = column.name.left(10);
        // The number takes the place of the last characters, so the name stays within 10: after
        // "IMPORTE_TOTAL" has become "IMPORTE_TO", "IMPORTE_TOPE" becomes "IMPORTE_T1". Names that
        // differ only in letter case count as repeated.
        for (int n = 1; used.contains(name, Qt::CaseInsensitive); ++n)
            name = column.name.left(10 - QString::number(n).size()) + QString::number(n);
        used << name;
        const QByteArray encoded = codePage_.encode(name).value_or(name.toLatin1());
        int width = 0;
        int added = -1;
        switch (column.type) {
            case CellType::Number:
                // Two characters wider than the column asks for, and at most 20: a width of 12
                // gives 14, while 30 or an unknown width gives 20.
                width = column.width > 0 ? std::min(column.width + 2, 20) : 20;
                added = DBFAddNativeFieldType(handle(dbf_), encoded.constData(), 'N', width,
                                              column.decimals);
                break;
            case CellType::Date:
                width = 8;
                added = DBFAddNativeFieldType(handle(dbf_), encoded.constData(), 'D', 8, 0);
                break;
            case CellType::Boolean:
                width = 1;
                added = DBFAddNativeFieldType(handle(dbf_), encoded.constData(), 'L', 1, 0);
                break;
            case CellType::Time:
            case CellType::DateTime:
            case CellType::Text:
                width = column.type == CellType::Time       ? 8
                        : column.type == CellType::DateTime ? 19
                        : column.width > 0                  ? std::min(column.width, 254)
                                                            : 254;
                added = DBFAddNativeFieldType(handle(dbf_), encoded.constData(), 'C', width, 0);
                break;
        }
        if (added < 0)
            fail(QStringLiteral("no se pudo crear la columna «%1»").arg(column.name));
        // Kept so that writeRow() can compare lengths itself and name the cell that does not fit.
        widths_.push_back(width);
    }
}

DbaseTableWriter::~DbaseTableWriter() = default;

void DbaseTableWriter::fail(const QString& problem) const {
    ThrowWriteFailure(fileName_, problem);
}

void DbaseTableWriter::cellFail(int column, const QString& problem) const {
    ThrowCellFailure(row_ + 1, columns_[static_cast<std::size_t>(column)].name, problem);
}

void DbaseTableWriter::writeRow(const TableRow& row) {
    errno = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int c = static_cast<int>(i);
        // A row shorter than the columns is completed with empty cells.
        const QVariant value = i < row.size() ? row[i] : QVariant();
        bool ok = true;
        if (!value.isValid() || value.isNull()) {
            ok = DBFWriteNULLAttribute(handle(dbf_), row_, c);
        } else if (value.typeId() == QMetaType::Bool) {
            ok = DBFWriteLogicalAttribute(handle(dbf_), row_, c, value.toBool() ? 'T' : 'F');
        } else if (columns_[i].type == CellType::Number && value.canConvert<double>() &&
                   value.typeId() != QMetaType::QString) {
            const double number = value.toDouble();
            const QByteArray text = QByteArray::number(number, 'f', columns_[i].decimals);
            // Infinity and NaN are tested apart because their short texts would pass the length
            // test. In a field of width 7 with two decimals, 12345.67 needs 8 characters and is
            // refused.
            if (!std::isfinite(number) || text.size() > widths_[i])
                cellFail(c, QStringLiteral("el número %1 no cabe en la columna de dBase.")
                                .arg(QString::fromLatin1(text)));
            const CNumericLocale cNumbers;  // shapelib prints it with printf
            ok = DBFWriteDoubleAttribute(handle(dbf_), row_, c, number);
        } else if (value.typeId() == QMetaType::QDate) {
            // Written as it stands: shapelib would take the text of a D field for a number.
            QByteArray date = value.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
            ok = DBFWriteAttributeDirectly(handle(dbf_), row_, c, date.data());
        } else {
            const QString text =
                columns_[i].type == CellType::Text && value.typeId() == QMetaType::QString
                    ? value.toString()
                    : ExportText(value, columns_[i]);
            const auto bytes = codePage_.encode(text);
            if (!bytes)
                cellFail(c, QStringLiteral("«%1» lleva caracteres que una tabla dBase en "
                                           "Windows-1252 no puede guardar.")
                                .arg(text));
            // The limit is in bytes, which equal characters in Windows-1252. Text that is too long
            // stops the export instead of being cut.
            if (bytes->size() > widths_[i])
                cellFail(c, QStringLiteral("«%1» tiene %2 caracteres y la columna de dBase admite "
                                           "%3.")
                                .arg(text)
                                .arg(text.size())
                                .arg(widths_[i]));
            ok = DBFWriteStringAttribute(handle(dbf_), row_, c, bytes->constData());
        }
        if (!ok) {
            // shapelib writes the previous row when a new one starts: errno is of that write.
            fail(errno != 0 ? WriteProblem(errno)
                            : QStringLiteral("falló la escritura de la fila %1").arg(row_ + 1));
        }
    }
    ++row_;
}

void DbaseTableWriter::finish() {
    if (row_ == 0) {
        DBFUpdateHeader(handle(dbf_));
    }
    // shapelib writes the last row on closing and never says whether it could: a table
    // shorter than its rows was cut short by a full disk.
    const qint64 whole =
        qint64(handle(dbf_)->nHeaderLength) + qint64(handle(dbf_)->nRecordLength) * row_;
    errno = 0;
    dbf_.reset();
    // Saved at once, because the file size query below can change errno.
    const int systemError = errno;
    if (QFileInfo(pending_.path()).size() < whole)
        fail(WriteProblem(systemError));
    // Reached only with the table closed and its size checked, so a failed export does not replace
    // the target.
    pending_.commit();
}

}  // namespace tarsell
