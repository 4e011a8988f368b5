// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/ziparchive.h"

#include "core/error.h"
#include "core/writefailure.h"

#include <zip.h>
#include <QFile>
#include <QFileInfo>

namespace tarsell {

namespace {

// Wraps libzip for reading and writing archives, and turns its failures into TarsellError with
// Spanish messages. ZipReader owns the archive and hands out its entries as devices that stop at a
// byte limit; read() gathers one whole and checks how it ended. Entries are to be read while their
// ZipReader is alive. ZipWriter only registers entries, which libzip writes in close(), so their
// sources must last until then; a writer destroyed before that discards its work. The office
// checks tell kinds of document apart by the entries they contain.
QString ZipErrorText(int code) {
    switch (code) {
        case ZIP_ER_NOZIP:
            return QStringLiteral("no es un fichero zip");
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_EOF:
        case ZIP_ER_READ:
        case ZIP_ER_COMPRESSED_DATA:
            return QStringLiteral("el fichero está dañado o incompleto");
        case ZIP_ER_NOENT:
        case ZIP_ER_OPEN:
            return QStringLiteral("no se puede abrir");
        default: {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            // The text belongs to the error object, so it is copied before zip_error_fini releases
            // it.
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            return text;
        }
    }
}

}  // namespace

// Takes over the entry handle, which the destructor closes. The device opens itself, so it can be
// read at once.
ZipEntryDevice::ZipEntryDevice(zip_file* file, qint64 limit) : file_(file), limit_(limit) {
    open(QIODevice::ReadOnly);
}

ZipEntryDevice::~ZipEntryDevice() {
    zip_fclose(file_);
}

qint64 ZipEntryDevice::readData(char* data, qint64 maxSize) {
    const zip_int64_t count = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (count < 0) {
        failed_ = true;
        return -1;
    }
    total_ += count;
    // Counts the bytes really decompressed, whatever size the archive declares. Exactly limit_
    // bytes pass; the block that goes beyond is withheld. Both this and a read error return -1, so
    // callers tell them apart through overLimit() and failed().
    if (total_ > limit_) {
        overLimit_ = true;
        return -1;
    }
    return count;
}

ZipReader::ZipReader(const QString& fileName, const QString& what) : fileName_(fileName) {
    const QString name = QFileInfo(fileName).fileName();
    QFile probe(fileName);
    // Opening with QFile first gives the system's reason when the file is missing or unreadable,
    // and lets the first bytes be examined before libzip sees the file.
    if (!probe.open(QIODevice::ReadOnly)) {
        throw TarsellError(
            QStringLiteral("No se puede abrir el fichero %1: %2").arg(name, probe.errorString()));
    }
    // Password-protected Office files are not zips but compound files.
    const QByteArray start = probe.read(8);
    if (start == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        throw TarsellError(
            QStringLiteral("El fichero %1 no es un %2: está protegido con contraseña o es de "
                           "una versión anterior.")
                .arg(name, what));
    }
    probe.close();
    int code = 0;
    // No ZIP_CHECKCONS: real files from other programs often fail its strict checks.
    archive_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (archive_ == nullptr) {
        // A zip whose end is missing (a copy cut short) is not "not a zip".
        if (code == ZIP_ER_NOZIP && start.startsWith("PK\x03\x04"))
            code = ZIP_ER_INCONS;
        throw TarsellError(QStringLiteral("El fichero %1 no es un %2 válido: %3.")
                               .arg(name, what, ZipErrorText(code)));
    }
}

ZipReader::~ZipReader() {
    if (archive_ != nullptr)
        zip_discard(archive_);
}

bool ZipReader::contains(const QString& entry) const {
    // Without flags the lookup wants the full path inside the archive, in the same letter case.
    return zip_name_locate(archive_, entry.toUtf8().constData(), 0) >= 0;
}

qint64 ZipReader::size(const QString& entry) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_, entry.toUtf8().constData(), 0, &stat) != 0)
        return -1;
    // libzip marks which fields it could fill in, so -1 stands both for an entry that is missing
    // and for one of unknown size.
    return (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : -1;
}

std::unique_ptr<ZipEntryDevice> ZipReader::open(const QString& entry, qint64 limit) const {
    const QString name = QFileInfo(fileName_).fileName();
    // Refuses an oversized entry before decompressing any of it. A size of -1 passes: a missing
    // entry then fails in zip_fopen below, and one of unknown size is stopped by the device as it
    // is read.
    if (size(entry) > limit) {
        throw TarsellError(
            QStringLiteral("El fichero %1 no se puede leer: su parte %2 ocupa más de %3 MB "
                           "descomprimida.")
                .arg(name, entry)
                .arg(limit / (1024 * 1024)));
    }
    zip_file* file = zip_fopen(archive_, entry.toUtf8().constData(), 0);
    if (file == nullptr) {
        throw TarsellError(
            QStringLiteral("Al fichero %1 le falta su parte %2: está dañado.").arg(name, entry));
    }
    return std::make_unique<ZipEntryDevice>(file, limit);
}

QByteArray ZipReader::read(const QString& entry, qint64 limit) const {
    const auto device = open(entry, limit);
    QByteArray data = device->readAll();
    // readAll() just stops at an error and returns what it had, so both flags must be checked
    // before the data is used.
    if (device->overLimit()) {
        throw TarsellError(
            QStringLiteral("El fichero %1 no se puede leer: su parte %2 ocupa más de %3 MB "
                           "descomprimida.")
                .arg(QFileInfo(fileName_).fileName(), entry)
                .arg(limit / (1024 * 1024)));
    }
    if (device->failed()) {
        throw TarsellError(QStringLiteral("La parte %2 del fichero %1 está dañada.")
                               .arg(QFileInfo(fileName_).fileName(), entry));
    }
    return data;
}

ZipWriter::ZipWriter(const QString& path, const QString& targetName) : targetName_(targetName) {
    int code = 0;
    // The archive is made at path, while targetName appears only in messages. An archive already
    // at path is started afresh.
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive_ == nullptr)
        fail(ZipErrorText(code));
}

ZipWriter::~ZipWriter() {
    if (archive_ != nullptr)
        zip_discard(archive_);
}

void ZipWriter::fail(const QString& why) {
    throw TarsellError(QStringLiteral("No se puede escribir el fichero %1: %2")
                           .arg(QFileInfo(targetName_).fileName(), why));
}

void ZipWriter::add(const QString& entry, const QByteArray& data, bool stored) {
    // zip_source_buffer does not copy, and with its last argument 0 libzip does not free the bytes
    // either. The writer keeps its own reference to them until close() has written them.
    buffers_.push_back(data);
    const QByteArray& kept = buffers_.back();
    zip_source_t* source =
        zip_source_buffer(archive_, kept.constData(), zip_uint64_t(kept.size()), 0);
    const zip_int64_t index = source == nullptr
                                  ? -1
                                  : zip_file_add(archive_, entry.toUtf8().constData(), source,
                                                 ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // libzip takes the source over only when adding succeeds; after a failure it has to be
        // freed here.
        if (source != nullptr)
            zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(archive_)));
    }
    if (stored)
        zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
}

void ZipWriter::addFile(const QString& entry, const QString& path) {
    // Takes the file from its start, 0, to its end, -1. Its content is read when the archive is
    // closed, so the file must stay in place until then.
    zip_source_t* source = zip_source_file(archive_, QFile::encodeName(path).constData(), 0, -1);
    if (source == nullptr || zip_file_add(archive_, entry.toUtf8().constData(), source,
                                          ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        if (source != nullptr)
            zip_source_free(source);
        fail(QString::fromUtf8(zip_strerror(archive_)));
    }
}

void ZipWriter::close() {
    if (zip_close(archive_) != 0) {
        // Writing fails as any write does (a full disk...); libzip's text of it is English.
        zip_error_t* error = zip_get_error(archive_);
        // Only a system error carries an errno worth explaining; for the other kinds 0 is passed.
        ThrowWriteFailure(targetName_, WriteProblem(zip_error_system_type(error) == ZIP_ET_SYS
                                                        ? zip_error_code_system(error)
                                                        : 0));
    }
    // A successful zip_close has freed the archive, so the pointer is cleared to keep the
    // destructor from discarding it again.
    archive_ = nullptr;
}

QString ZipReader::officeKind() const {
    if (contains(QStringLiteral("xl/workbook.xml")))
        return QStringLiteral("libro de Excel 2007 (xlsx)");
    // Both entries are required, since content.xml alone is too common a name to tell the kind.
    if (contains(QStringLiteral("content.xml")) && contains(QStringLiteral("mimetype")))
        return QStringLiteral("documento OpenDocument (ods)");
    if (contains(QStringLiteral("word/document.xml")))
        return QStringLiteral("documento de Word (docx)");
    return {};
}

void RefuseOtherOfficeKind(const ZipReader& zip, const QString& wanted) {
    // The kinds are compared as text, so wanted must be written exactly as officeKind() returns
    // it. An archive of no known kind passes, and it is left to the caller to find out what it
    // lacks.
    const QString kind = zip.officeKind();
    if (kind.isEmpty() || kind == wanted)
        return;
    throw TarsellError(QStringLiteral("El fichero %1 es un %2, no un %3: elija su tipo al "
                                      "importarlo.")
                           .arg(QFileInfo(zip.fileName()).fileName(), kind, wanted));
}

}  // namespace tarsell
