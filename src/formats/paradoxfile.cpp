// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/paradoxfile.h"

#include "core/error.h"
#include "core/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
// pxlib's header has no C++ linkage guard of its own.
extern "C" {
#include <paradox.h>
}

namespace tarsell {

namespace {

// Reads and writes Paradox tables through pxlib, both ways one record buffer at a time. Reading
// starts with the raw header and the block chain, so that pxlib opens a table only after its sizes
// have been compared with the file; the field list then gives parallel lists of columns and byte
// offsets, which turn a record into cells. Long memo texts come from the .MB file beside the
// table. Writing lays the fields out the same way, fills the buffer cell by cell and hands it to
// pxlib. finish() must follow the last row: it flushes, closes and commits, and no row can be
// written after it.
const QString kTableWriteFailed =
    QStringLiteral("falló la escritura de la tabla (compruebe que queda espacio)");

// Paradox counts days from 1 January of year 1; pxlib's calendar routines from 4714 BC.
constexpr long kParadoxDayZero = 1721425;

// pxlib reports through this handler; the last message is kept for our own error.
void keepError(pxdoc_t*, int, const char* message, void* data) {
    *static_cast<QString*>(data) = QString::fromLocal8Bit(message);
}

// The string lives as long as its thread and is shared by the documents created on it. Nothing
// clears it, so it means something just after a pxlib call has failed, on the thread that created
// the document.
QString& lastPxError() {
    static thread_local QString message;
    return message;
}

// Gives null when pxlib cannot allocate, which both constructors test. The caller owns the
// document and must release it as PxCloser does.
pxdoc_t* newDocument() {
    pxdoc_t* px = PX_new2(keepError, nullptr, nullptr, nullptr);
    if (px)
        px->errorhandler_user_data = &lastPxError();
    return px;
}

// Lists the directory instead of trying one name, because the suffix may be in capitals on a file
// system that tells case apart. Gives an empty string when nothing matches.
QString siblingWithSuffix(const QString& fileName, const char* suffix) {
    const QFileInfo info(fileName);
    const QDir dir = info.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QFileInfo candidate(name);
        // The base name must match exactly, the suffix in either case: CLIENTES.DB finds
        // CLIENTES.mb but not clientes.mb.
        if (candidate.completeBaseName() == info.completeBaseName() &&
            candidate.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

// Day 1 is 1 January of year 1. Day 730120 becomes 730120 + 1721425 = 2451545 in pxlib's count,
// which is 1 January 2000. writeRow subtracts the same constant.
QDate dateOfDays(long days) {
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(days + kParadoxDayZero, &year, &month, &day);
    return QDate(year, month, day);
}

}  // namespace

// Closing still uses the document, so it has to come before the deletion that frees it.
void PxCloser::operator()(px_doc* px) const {
    PX_close(px);
    PX_delete(px);
}

// Throws on the first problem, so a constructed reader has an open document and a complete column
// list. The name is set first because fail() puts it in its messages.
ParadoxTableReader::ParadoxTableReader(const QString& fileName)
    : displayName_(QFileInfo(fileName).fileName()) {
    // Opening the file with Qt first gives the system's own reason when it cannot be read, and the
    // bytes for the checks that must precede pxlib.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(displayName_, probe.errorString()));
    }
    // Header: record size, header size, file type 0 or 2 (a table), version byte.
    const QByteArray head = probe.read(0x3A);
    // A file too short to have a type byte gets -1, which matches neither type. The cast keeps
    // bytes above 127 from turning negative.
    const int fileType = head.size() > 4 ? static_cast<unsigned char>(head[4]) : -1;
    if (head.size() < 0x3A || (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB))
        fail(QStringLiteral("no es una tabla de Paradox."));
    // The order matters: the chain check relies on sizes that the header check has accepted, and
    // reads on from where the file position stands now, at 0x3A.
    checkHeader(head, probe.size());
    checkBlockChain(probe, head);
    probe.close();

    px_.reset(newDocument());
    if (!px_.get() || PX_open_file(px_.get(), QFile::encodeName(fileName).constData()) < 0)
        fail(QStringLiteral("no es una tabla de Paradox válida o está dañada."));
    // Memos are read from the .MB here: pxlib 0.6.8 overruns its stack opening some of them.
    memoName_ = siblingWithSuffix(fileName, "mb");
    // A missing .MB is no error yet: memos short enough to sit in the record can still be read,
    // and memoBytes complains when a text really needs the file.
    if (!memoName_.isEmpty()) {
        memo_ = std::make_unique<QFile>(memoName_);
        if (!memo_->open(QIODevice::ReadOnly))
            fail(QStringLiteral("no se pudo abrir su fichero de notas %1.")
                     .arg(QFileInfo(memoName_).fileName()));
    }

    // A header without a code page is read as 437. This comes before the loop because the field
    // names need decoding too.
    const int codePage = px_->px_head->px_doscodepage;
    codePage_ = std::make_unique<CodePage>(codePage > 0 ? codePage : 437);

    const int count = PX_get_num_fields(px_.get());
    const int recordSize = PX_get_recordsize(px_.get());
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        const pxfield_t* field = PX_get_field(px_.get(), i);
        TableColumn column{codePage_->decode(field->px_fname), CellType::Text, 0, 0};
        // Must pass before the offset is stored: value() later reads the field's full width from
        // that offset in the record buffer without looking at its bounds.
        checkField(*field, column.name, offset, recordSize);
        switch (field->px_ftype) {
            case pxfAlpha:
                column.width = field->px_flen;
                break;
            case pxfShort:
            case pxfLong:
            case pxfAutoInc:
                column.type = CellType::Number;
                break;
            case pxfNumber:
                column.type = CellType::Number;
                break;
            case pxfCurrency:
                column.type = CellType::Number;
                // Currency fields always show two decimals, whereas BCD fields below bring their
                // own number.
                column.decimals = 2;
                break;
            case pxfBCD:
                column.type = CellType::Number;
                column.decimals = field->px_fdc;
                break;
            case pxfDate:
                column.type = CellType::Date;
                break;
            case pxfTime:
                column.type = CellType::Time;
                break;
            case pxfTimestamp:
                column.type = CellType::DateTime;
                break;
            case pxfLogical:
                column.type = CellType::Boolean;
                break;
            default:
                break;  // memos are text; binary fields stay empty
        }
        // Both lists grow together, in pxlib's field order, so one index serves for the column,
        // its offset and PX_get_field.
        columns_.push_back(column);
        offsets_.push_back(offset);
        // Fields lie end to end without padding: widths 20, 4 and 8 give offsets 0, 20 and 24.
        offset += field->px_flen;
    }
    record_buffer_.resize(PX_get_recordsize(px_.get()));
}

ParadoxTableReader::~ParadoxTableReader() = default;

// The header's sizes, checked before pxlib walks the blocks they describe: a header that
// promises blocks past the end of the file sends pxlib seeking through them for ever.
void ParadoxTableReader::checkHeader(const QByteArray& head, qint64 fileSize) const {
    // The numbers are little-endian and are read byte by byte from the file's image, so the
    // machine's own byte order plays no part. The caller has made sure that all 0x3A bytes are
    // there.
    const int recordSize = qFromLittleEndian<quint16>(head.constData());
    const int headerSize = qFromLittleEndian<quint16>(head.constData() + 2);
    // The byte counts kilobytes: 4 means blocks of 4096 bytes.
    const int blockSize = static_cast<unsigned char>(head[5]) * 1024;
    const qint64 records = qFromLittleEndian<qint32>(head.constData() + 6);
    const qint64 blocks = qFromLittleEndian<quint16>(head.constData() + 0x0C);
    const qint64 firstBlock = qFromLittleEndian<quint16>(head.constData() + 0x0E);
    const qint64 lastBlock = qFromLittleEndian<quint16>(head.constData() + 0x10);
    const int fields = qFromLittleEndian<quint16>(head.constData() + 0x21);
    const auto damaged = [this](const QString& why) {
        fail(QStringLiteral("la cabecera de la tabla está dañada (%1).").arg(why));
    };
    // A field takes at least one byte, so a record cannot have fewer bytes than fields. A record
    // size above zero is also what makes the division further down possible.
    if (recordSize <= 0 || fields <= 0 || recordSize < fields)
        damaged(QStringLiteral("registros de %1 bytes con %2 campos").arg(recordSize).arg(fields));
    if (headerSize < 0x58 || headerSize > fileSize)
        damaged(QStringLiteral("cabecera de %1 bytes en un fichero de %2")
                    .arg(headerSize)
                    .arg(fileSize));
    // Six bytes of a block are not available for records, and at least one whole record must fit
    // in the rest.
    if (blockSize <= 0 || blockSize > 32 * 1024 || recordSize > blockSize - 6)
        damaged(QStringLiteral("bloques de %1 bytes para registros de %2")
                    .arg(blockSize)
                    .arg(recordSize));
    // With a 2048-byte header and 3 blocks of 4096 the file needs at least 14336 bytes. The sum is
    // done in 64 bits and cannot overflow. First or last block 0 is accepted, as in a table
    // without data.
    if (headerSize + blocks * blockSize > fileSize || firstBlock > blocks || lastBlock > blocks)
        damaged(QStringLiteral("%1 bloques de %2 bytes en un fichero de %3")
                    .arg(blocks)
                    .arg(blockSize)
                    .arg(fileSize));
    // Records do not cross blocks, so the division drops the remainder: 4090 / 100 gives 40
    // records a block, and 3 blocks hold 120 at most. A count with its top bit set reads as
    // negative and is refused.
    if (records < 0 || records > blocks * ((blockSize - 6) / recordSize))
        damaged(QStringLiteral("%1 registros en %2 bloques").arg(records).arg(blocks));
}

// The data blocks are a chain, each naming the next: pxlib follows it on opening, for ever when
// it runs in a circle. It must visit each block once at most. Encrypted tables encrypt their
// blocks too: they are left to pxlib (and to the reader process's time limit).
void ParadoxTableReader::checkBlockChain(QFile& file, const QByteArray& head) const {
    // Versions 3.0 and 3.5 keep the encryption code at 0x25, later ones at 0x5C.
    const QByteArray header = head + file.read(0x60 - head.size());
    // The 0x60 bytes gathered above are just enough for the later of the two places, 0x5C plus 4.
    const int encryptionAt = static_cast<unsigned char>(head[0x39]) >= 5 ? 0x5C : 0x25;
    // A code other than zero means encrypted, and the links could not be read. A file that ends
    // before the code is left to pxlib as well.
    if (header.size() < encryptionAt + 4 ||
        qFromLittleEndian<quint32>(header.constData() + encryptionAt) != 0)
        return;
    const qint64 headerSize = qFromLittleEndian<quint16>(head.constData() + 2);
    const qint64 blockSize = static_cast<unsigned char>(head[5]) * 1024;
    const int blocks = qFromLittleEndian<quint16>(head.constData() + 0x0C);
    int block = qFromLittleEndian<quint16>(head.constData() + 0x0E);
    // Blocks are numbered from 1, hence the extra entry; number 0 ends the chain.
    std::vector<bool> visited(static_cast<std::size_t>(blocks) + 1);
    // A pass either marks a new block or fails, so the loop ends after as many passes as there are
    // blocks. With 3 blocks, 1, 3, 2, 0 is accepted, while 1, 3, 1 fails on the second 1.
    while (block != 0) {
        if (block > blocks || visited[static_cast<std::size_t>(block)])
            fail(QStringLiteral(
                     "la cadena de bloques de datos está dañada (el bloque %1 se repite o "
                     "no existe).")
                     .arg(block));
        visited[static_cast<std::size_t>(block)] = true;
        char next[2];
        // Block 1 starts right after the header, and a block's first two bytes name the next one.
        // With a 2048-byte header and 4096-byte blocks, block 3 is at 2048 + 2 * 4096 = 10240.
        if (!file.seek(headerSize + (block - 1) * blockSize) || file.read(next, 2) != 2)
            fail(QStringLiteral("el bloque de datos %1 está fuera del fichero.").arg(block));
        block = qFromLittleEndian<quint16>(next);
    }
}

// Each field's width comes from the file: pxlib copies it into a value of the field's type, so
// it must be that type's width, and the field must lie inside the record.
void ParadoxTableReader::checkField(const pxfield_t& field, const QString& name, int offset,
                                    int recordSize) const {
    // A type either sets one exact width or narrows the range; text fields and types not listed
    // keep 1 to 255.
    int width = 0;  // 0: any width from `least` to `most`
    int least = 1;
    int most = 255;
    switch (field.px_ftype) {
        case pxfLogical:
            width = 1;
            break;
        case pxfShort:
            width = 2;
            break;
        case pxfLong:
        case pxfAutoInc:
        case pxfDate:
        case pxfTime:
            width = 4;
            break;
        case pxfNumber:
        case pxfCurrency:
        case pxfTimestamp:
            width = 8;
            break;
        case pxfBCD:
            width = 17;
            break;
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb:
        case pxfBLOb:
        case pxfOLE:
        case pxfGraphic:
            least = 10;  // the leader and where the rest is in the .MB
            most = 250;
            break;
        default:
            break;
    }
    // The whole range test belongs to the second branch of the conditional: a type with an exact
    // width never reaches it.
    if (width > 0 ? field.px_flen != width : field.px_flen < least || field.px_flen > most) {
        fail(QStringLiteral("el campo «%1» ocupa %2 bytes, que no son los de su tipo: la tabla "
                            "está dañada.")
                 .arg(name)
                 .arg(field.px_flen));
    }
    // value() passes this number on to pxlib's BCD conversion, so it is limited here, before a
    // record is read.
    if (field.px_ftype == pxfBCD && (field.px_fdc < 0 || field.px_fdc > 32)) {
        fail(QStringLiteral("el campo «%1» dice tener %2 decimales: la tabla está dañada.")
                 .arg(name)
                 .arg(field.px_fdc));
    }
    // In a 30-byte record an 8-byte field may start at 22 at the latest; at 24 it would run past
    // the end of the buffer.
    if (offset > recordSize - field.px_flen) {
        fail(QStringLiteral("el campo «%1» no cabe en el registro de %2 bytes: la tabla está "
                            "dañada.")
                 .arg(name)
                 .arg(recordSize));
    }
}

int ParadoxTableReader::version() const {
    return px_->px_head->px_fileversion;
}

// Never returns. The code after its calls counts on that and carries on as if the test had passed.
void ParadoxTableReader::fail(const QString& problem) const {
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, problem));
}

// A Paradox file is one table, so there is nothing to choose, and the empty name is accepted.
void ParadoxTableReader::selectTable(const QString& name) {
    if (!name.isEmpty())
        fail(QStringLiteral("una tabla de Paradox no tiene tablas con nombre («%1»).").arg(name));
}

// The record number is stepped before anything is read: value() and memoBytes() use it to name the
// current row, adding one because pxlib counts from zero.
bool ParadoxTableReader::readRow(TableRow& row) {
    if (++record_ >= PX_get_num_records(px_.get()))
        return false;
    // Clears what the previous record left in the buffer.
    std::memset(record_buffer_.data(), 0, record_buffer_.size());
    if (!PX_get_record(px_.get(), record_, record_buffer_.data()))
        fail(QStringLiteral("el registro %1 no se puede leer: la tabla está dañada.")
                 .arg(record_ + 1));
    // All cells are assigned below, so the caller may pass the same row again and again.
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        row[i] = value(static_cast<int>(i), record_buffer_.data() + offsets_[i]);
    return true;
}

// Turns the bytes of one field into a cell. An invalid QVariant stands for an empty field, and is
// also the answer when pxlib's getter returns zero or less.
QVariant ParadoxTableReader::value(int index, char* raw) {
    const pxfield_t* field = PX_get_field(px_.get(), index);
    const int length = field->px_flen;
    // All bytes zero is an empty field. Asked itself, pxlib reads 8 bytes of a 4-byte field on
    // 64-bit systems and takes the next field's bytes into account.
    if (field->px_ftype != pxfMemoBLOb && field->px_ftype != pxfFmtMemoBLOb) {
        // A stored zero is not mistaken for an empty field, since Paradox flips the sign bit of
        // its integers: a short 0 is kept as 80 00. Memos are left out because memoBytes judges
        // them by their size.
        bool empty = true;
        for (int i = 0; i < length && empty; ++i)
            empty = raw[i] == 0;
        if (empty)
            return {};
    }
    switch (field->px_ftype) {
        case pxfAlpha: {
            char* text = nullptr;
            if (PX_get_data_alpha(px_.get(), raw, length, &text) <= 0 || !text)
                return {};
            // The text ends at the first zero byte or at the field's width, since a full field has
            // no terminator of its own. pxlib allocated the copy, so its own function must free
            // it, after decoding.
            const QString decoded = codePage_->decode(QByteArrayView(text, qstrnlen(text, length)));
            px_->free(px_.get(), text);
            return decoded;
        }
        case pxfShort: {
            short value = 0;
            if (PX_get_data_short(px_.get(), raw, length, &value) <= 0)
                return {};
            // Number columns carry doubles whatever the field's type; a double holds 16-bit and
            // 32-bit integers exactly.
            return static_cast<double>(value);
        }
        case pxfLong:
        case pxfAutoInc: {
            long value = 0;
            if (PX_get_data_long(px_.get(), raw, length, &value) <= 0)
                return {};
            return static_cast<double>(value);
        }
        case pxfNumber:
        case pxfCurrency: {
            double value = 0;
            if (PX_get_data_double(px_.get(), raw, length, &value) <= 0)
                return {};
            return value;
        }
        case pxfBCD: {
            char* text = nullptr;
            if (PX_get_data_bcd(px_.get(), reinterpret_cast<unsigned char*>(raw), field->px_fdc,
                                &text) <= 0 ||
                !text)
                return {};
            // pxlib gives BCD as decimal text, which is converted before its memory is released.
            const double value = QByteArray(text).toDouble();
            px_->free(px_.get(), text);
            return value;
        }
        case pxfDate: {
            long days = 0;
            if (PX_get_data_long(px_.get(), raw, length, &days) <= 0)
                return {};
            return dateOfDays(days);
        }
        case pxfTime: {
            long ms = 0;
            if (PX_get_data_long(px_.get(), raw, length, &ms) <= 0)
                return {};
            // The field counts milliseconds from midnight: 45000000 is 12:30.
            return QTime(0, 0).addMSecs(static_cast<int>(ms));
        }
        case pxfTimestamp: {
            double ms = 0;
            if (PX_get_data_double(px_.get(), raw, length, &ms) <= 0)
                return {};
            // Milliseconds on the same day count as dates. 63082411200 seconds are 730120 days and
            // 43200 seconds, that is, 1 January 2000 at 12:00.
            const double seconds = ms / 1000.0;
            // Days from year 1 to year 9999, as dates go.
            if (!std::isfinite(seconds) || seconds < 0 || seconds / 86400.0 > 3652059.0) {
                fail(QStringLiteral("Registro %1, columna «%2»: la fecha y hora no es válida: "
                                    "la tabla está dañada.")
                         .arg(record_ + 1)
                         .arg(columns_[static_cast<std::size_t>(index)].name));
            }
            // The limits tested above keep this conversion within a long, even one of 32 bits.
            // Rounding the time of day recovers the milliseconds that the division by 1000 may
            // have left slightly off.
            const long days = static_cast<long>(seconds / 86400.0);
            const double inDay = std::fmod(seconds, 86400.0);
            return QDateTime(dateOfDays(days),
                             QTime(0, 0).addMSecs(static_cast<int>(std::lround(inDay * 1000))));
        }
        case pxfLogical: {
            char value = 0;
            if (PX_get_data_byte(px_.get(), raw, length, &value) <= 0)
                return {};
            return QVariant(value != 0);
        }
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: {
            // Zero bytes are dropped from the end alone. A memo with nothing else in it becomes an
            // empty cell, like one of size 0.
            QByteArray bytes = memoBytes(index, raw, length);
            while (!bytes.isEmpty() && bytes.back() == '\0')
                bytes.chop(1);
            return bytes.isEmpty() ? QVariant() : QVariant(codePage_->decode(bytes));
        }
        default:
            return {};
    }
}

// A memo field: the start of the text (the leader), then the place of the whole text in the
// .MB (offset with an index in its low byte), its length and a modification number.
QByteArray ParadoxTableReader::memoBytes(int index, const char* raw, int length) {
    if (length < 10)
        return {};
    // The last 10 bytes are the reference. In a 20-byte field the leader is bytes 0 to 9, the
    // place is at 10, the size at 14 and the modification number at 18.
    const int leader = length - 10;
    const quint32 place = qFromLittleEndian<quint32>(raw + leader);
    const quint32 size = qFromLittleEndian<quint32>(raw + leader + 4);
    if (size == 0)
        return {};
    // The text is wholly in the record, so the .MB is not needed: with a 10-byte leader, a size of
    // 6 takes the first 6 bytes.
    if (place == 0 || size <= static_cast<quint32>(leader))
        return QByteArray(raw, std::min<int>(leader, static_cast<int>(size)));
    // Does not return, because fail() throws; the code below relies on it when it uses the memo
    // file.
    const auto unreadable = [&](const QString& why) {
        fail(QStringLiteral("Registro %1, columna «%2»: %3")
                 .arg(record_ + 1)
                 .arg(columns_[static_cast<std::size_t>(index)].name, why));
    };
    if (!memo_) {
        unreadable(QStringLiteral("el texto de la nota está en el fichero %1.MB, que no está "
                                  "junto a la tabla.")
                       .arg(QFileInfo(displayName_).completeBaseName()));
    }
    // Place 0x3005 is slot 5 of the block at 0x3000. Its entry is at 0x3000 + 12 + 25 = 0x3025,
    // and a first byte of 0x15 puts the text at 0x3000 + 21 * 16 = 0x3150. Place 0x30FF has the
    // block to itself, with the text at 0x3009.
    const quint32 slot = place & 0xFF;
    const qint64 block = place & ~quint32(0xFF);
    qint64 start = 0;
    if (slot == 0xFF) {
        start = block + 9;  // a block of its own: type, size, length, modification number
    } else {
        // A shared 4 KB block: a 12-byte header, then 5 bytes per slot whose first byte is the
        // text's offset in 16-byte steps.
        if (!memo_->seek(block + 12 + slot * 5))
            unreadable(QStringLiteral("el fichero de notas está dañado."));
        const QByteArray entry = memo_->read(5);
        if (entry.size() < 5)
            unreadable(QStringLiteral("el fichero de notas está dañado."));
        start = block + static_cast<unsigned char>(entry[0]) * 16;
    }
    // The limit of 16 MB is tested before reading, so that a damaged size does not ask for
    // gigabytes of memory.
    if (size > (16u << 20) || !memo_->seek(start))
        unreadable(QStringLiteral("el fichero de notas está dañado."));
    // Seeking past the end of a file can succeed, so a short read is what reveals a text that is
    // not all there.
    const QByteArray bytes = memo_->read(size);
    if (bytes.size() != static_cast<qsizetype>(size))
        unreadable(QStringLiteral("el fichero de notas está dañado."));
    return bytes;
}

// Decides the record layout and creates the table at the path that pending_ gives. A writer
// destroyed without finish() never commits it.
ParadoxTableWriter::ParadoxTableWriter(const QString& fileName,
                                       const std::vector<TableColumn>& columns)
    : fileName_(fileName), pending_(fileName, QStringLiteral(".db")), columns_(columns) {
    px_.reset(newDocument());
    if (!px_.get())
        fail(QStringLiteral("no hay memoria"));
    // pxlib owns the field list and frees it with the document, so it allocates it too.
    const int count = static_cast<int>(columns_.size());
    // Asks for one field at least, so that a table without columns is not an allocation of zero
    // bytes.
    auto* fields = static_cast<pxfield_t*>(
        px_->malloc(px_.get(), sizeof(pxfield_t) * std::max(count, 1), "tarsell fields"));
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        const TableColumn& column = columns_[static_cast<std::size_t>(i)];
        // Names are cut to 25 characters, and one that the code page cannot hold falls back to
        // Latin-1 instead of stopping the export. Cell texts are treated more strictly in
        // writeRow.
        const QByteArray name =
            codePage_.encode(column.name.left(25)).value_or(column.name.left(25).toLatin1());
        fields[i].px_fname = PX_strdup(px_.get(), name.constData());
        fields[i].px_fdc = 0;
        switch (column.type) {
            case CellType::Number:
                // Numbers are stored as 8-byte doubles, whatever decimals the column declares.
                fields[i].px_ftype = pxfNumber;
                fields[i].px_flen = 8;
                break;
            case CellType::Date:
                fields[i].px_ftype = pxfDate;
                fields[i].px_flen = 4;
                break;
            case CellType::Time:
                fields[i].px_ftype = pxfTime;
                fields[i].px_flen = 4;
                break;
            case CellType::DateTime:
                fields[i].px_ftype = pxfTimestamp;
                fields[i].px_flen = 8;
                break;
            case CellType::Boolean:
                fields[i].px_ftype = pxfLogical;
                fields[i].px_flen = 1;
                break;
            case CellType::Text:
                fields[i].px_ftype = pxfAlpha;
                // A column of unknown width gets the largest text field: 0 gives 255, 20 stays 20
                // and 300 is cut to 255.
                fields[i].px_flen = column.width > 0 ? std::min(column.width, 255) : 255;
                break;
        }
        // Offsets and widths are kept here so that writeRow can place a cell without asking pxlib.
        // After the loop the offset is the size of the whole record.
        offsets_.push_back(offset);
        lengths_.push_back(fields[i].px_flen);
        offset += fields[i].px_flen;
    }
    if (PX_create_file(px_.get(), fields, count, pending_.nativePath().constData(),
                       pxfFileTypNonIndexDB) < 0)
        fail(lastPxError());
    // Must name the code page that the texts are encoded with: a reader, ours included, picks its
    // decoding from this header value.
    PX_set_value(px_.get(), "codepage", 1252);
    PX_set_parameter(px_.get(), "tablename",
                     QFileInfo(fileName).completeBaseName().left(25).toLatin1().constData());
    record_buffer_.resize(offset);
}

ParadoxTableWriter::~ParadoxTableWriter() = default;

void ParadoxTableWriter::fail(const QString& problem) const {
    ThrowWriteFailure(fileName_, problem);
}

// The row counter holds the rows already written, so the one in hand is one more.
void ParadoxTableWriter::cellFail(int column, const QString& problem) const {
    ThrowCellFailure(row_ + 1, columns_[static_cast<std::size_t>(column)].name, problem);
}

// A cell that cannot be stored faithfully stops the export with its row and column. Nothing
// reaches pxlib until the whole record has been built.
void ParadoxTableWriter::writeRow(const TableRow& row) {
    std::memset(record_buffer_.data(), 0, record_buffer_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int c = static_cast<int>(i);
        // A row shorter than the column list leaves its last fields empty; cells beyond the list
        // are ignored.
        const QVariant value = i < row.size() ? row[i] : QVariant();
        if (!value.isValid() || value.isNull())
            continue;  // zero bytes are an empty field
        char* raw = record_buffer_.data() + offsets_[i];
        const int length = lengths_[i];
        switch (columns_[i].type) {
            case CellType::Number: {
                bool ok = false;
                const double number = value.toDouble(&ok);
                // Infinities and NaN are refused along with text that is not a number.
                if (!ok || !std::isfinite(number))
                    cellFail(c, QStringLiteral("«%1» no es un número.").arg(value.toString()));
                PX_put_data_double(px_.get(), raw, length, number);
                break;
            }
            case CellType::Date: {
                const QDate date = value.toDate();
                if (!date.isValid())
                    cellFail(c, QStringLiteral("«%1» no es una fecha.").arg(value.toString()));
                // The reverse of dateOfDays: 1 January 2000 is 2451545 - 1721425 = 730120.
                PX_put_data_long(
                    px_.get(), raw, length,
                    static_cast<int>(PX_GregorianToSdn(date.year(), date.month(), date.day()) -
                                     kParadoxDayZero));
                break;
            }
            case CellType::Time:
                PX_put_data_long(px_.get(), raw, length, value.toTime().msecsSinceStartOfDay());
                break;
            case CellType::DateTime: {
                const QDateTime when = value.toDateTime();
                // Date and time are taken as they stand, with no change of time zone, and joined
                // as milliseconds: the day number times 86400000 plus the time of day. value()
                // splits them the same way.
                const double days =
                    PX_GregorianToSdn(when.date().year(), when.date().month(), when.date().day()) -
                    kParadoxDayZero;
                PX_put_data_double(px_.get(), raw, length,
                                   (days * 86400.0) * 1000.0 + when.time().msecsSinceStartOfDay());
                break;
            }
            case CellType::Boolean:
                PX_put_data_byte(px_.get(), raw, length, value.toBool() ? 1 : 0);
                break;
            case CellType::Text: {
                // Strings go in untouched; other values in a text column are first put into words
                // according to the column.
                const QString text = value.typeId() == QMetaType::QString
                                         ? value.toString()
                                         : ExportText(value, columns_[i]);
                const auto bytes = codePage_.encode(text);
                if (!bytes)
                    cellFail(c, QStringLiteral("«%1» lleva caracteres que una tabla de Paradox en "
                                               "Windows-1252 no puede guardar.")
                                    .arg(text));
                // The field is measured in bytes, after encoding. A text that is too long is
                // refused, not cut.
                if (bytes->size() > length)
                    cellFail(c, QStringLiteral("«%1» tiene %2 caracteres y el campo de Paradox "
                                               "admite %3.")
                                    .arg(text)
                                    .arg(text.size())
                                    .arg(length));
                // pxlib takes a pointer to non-const characters, so it gets a copy that may be
                // modified.
                QByteArray padded = *bytes;
                PX_put_data_alpha(px_.get(), raw, length, padded.data());
                break;
            }
        }
    }
    // Cleared so that an error left by some earlier call is not reported as the cause of this
    // write's failure.
    errno = 0;
    if (PX_put_record(px_.get(), record_buffer_.data()) < 0)
        fail(lastPxError());
    // pxlib never looks at what its writes answer: the stream's error is the only sign, and
    // errno is still that of the write.
    if (FILE* file = stream(); file != nullptr && std::ferror(file) != 0)
        fail(errno != 0 ? WriteProblem(errno) : kTableWriteFailed);
    // Counted once the record has gone through, which keeps the row numbers in cell errors right.
    ++row_;
}

// The C stream inside pxlib's document, or null when it has none. It needs a live document, so it
// cannot be called once finish() has released it.
FILE* ParadoxTableWriter::stream() const {
    return px_->px_stream != nullptr ? px_->px_stream->s.fp : nullptr;
}

// Call it once, after the last row. If it throws, the commit has not taken place.
void ParadoxTableWriter::finish() {
    // A full disk would otherwise give a table cut short in a file said to be written.
    FILE* file = stream();
    // Records may still be in the stream's buffer, so an error can first appear at this flush. It
    // has to be checked while the document, and with it the stream, is still open.
    errno = 0;
    if (file != nullptr && (std::fflush(file) != 0 || std::ferror(file) != 0))
        fail(errno != 0 ? WriteProblem(errno) : kTableWriteFailed);
    // Releasing the document makes pxlib close the file, which must happen before the commit.
    px_.reset();
    pending_.commit();
}

}  // namespace tarsell
