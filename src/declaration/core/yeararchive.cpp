// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/core/yeararchive.h"

#include "core/checkedsavefile.h"
#include "core/error.h"
#include "core/faultpoint.h"
#include "core/pendingfile.h"
#include "register/centredata.h"
#include "register/recordwalk.h"
#include "register/sqlstore.h"
#include "register/storecopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tarsell {

namespace {

// Builds the archive of one fiscal year, and finds and reads the archives already made. The
// writer's calls have an order: construction opens a database in a pending folder with a
// transaction on it, copyRecords() fills that copy and the caller's digest, finishAndVerify()
// needs the same digest to mark, commit and compare the copy, and commit() gives the folder its
// final name. pending_, copy_ and copying_ carry the work between these steps, each built on the
// one before. Failures detected here are thrown as TarsellError with a text for the user.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file is streamed through the hash, so its size does not matter for memory. A failed open
    // or read throws, because a digest of half a file could not be compared with anything.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        throw TarsellError(QStringLiteral("No se pudo leer el fichero %1 para archivarlo: %2.")
                               .arg(native(path), file.errorString()));
    }
    return hash.result();
}

// A folder already there that holds anything is an archive (or something else) to keep.
bool holdsAnything(const QString& folder) {
    // A plain file under the archive's name counts as content, while an empty folder does not.
    // Hidden and system entries are listed too; without them a folder holding nothing else would
    // look empty.
    const QFileInfo info(folder);
    return info.exists() && (!info.isDir() || !QDir(folder)
                                                   .entryList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot)
                                                   .isEmpty());
}

}  // namespace

QString ArchiveRoot(const QString& applicationFolder) {
    return QDir(applicationFolder).filePath(QStringLiteral("archivo"));
}

QString ArchiveFolder(const QString& applicationFolder, int year) {
    return QDir(ArchiveRoot(applicationFolder)).filePath(QString::number(year));
}

std::optional<ArchiveMark> ReadArchiveFolder(const QString& folder) {
    // Looking for the database file first lets a folder without one give an empty answer instead
    // of an attempt to open it.
    if (!QFileInfo(QDir(folder).filePath(SqlDeclarationStore::sqliteFileName())).isFile()) {
        return std::nullopt;
    }
    return SqlDeclarationStore::openSqlite(folder, SqlDeclarationStore::Access::ReadOnly)
        ->archive();
}

std::vector<ArchivedYear> ListArchivedYears(const QString& applicationFolder) {
    std::vector<ArchivedYear> found;
    const QDir root(ArchiveRoot(applicationFolder));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int year = name.toInt(&number);
        // Being a number is not enough: "02023" also reads as 2023 and would list that year a
        // second time, so the name must have exactly four characters.
        if (!number || name.size() != 4) {
            continue;
        }
        try {
            if (const std::optional<ArchiveMark> mark = ReadArchiveFolder(root.filePath(name))) {
                found.push_back({year, root.filePath(name), *mark});
            }
        } catch (const TarsellError&) {
            // A damaged folder is not offered; opening it by hand says what is wrong.
        }
    }
    std::sort(found.begin(), found.end(),
              [](const ArchivedYear& a, const ArchivedYear& b) { return a.year > b.year; });
    return found;
}

QString ExistingArchiveMessage(int year, const QString& folder) {
    return QStringLiteral(
               "Ya existe el archivo del ejercicio %1 en %2 y no se sobrescribe: no "
               "se ha cambiado nada. Si quiere archivarlo de nuevo, mueva antes esa "
               "carpeta a otro sitio.")
        .arg(year)
        .arg(native(folder));
}

bool IsPresentationFileOf(const QString& path, int year) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray start = file.read(64);
    // An empty file has no first line to judge by, so its name decides, whatever its case:
    // "tarsell_2023.csv" counts for 2023.
    if (start.isEmpty()) {
        return QFileInfo(path).fileName().compare(QStringLiteral("TARSELL_%1.CSV").arg(year),
                                                  Qt::CaseInsensitive) == 0;
    }
    // For 2023 the line must start with "2;233;2023;", 11 bytes, so the 64 read are enough. The
    // closing ";" keeps a longer number with the same first digits from matching.
    return start.startsWith(QStringLiteral("2;233;%1;").arg(year).toLatin1());
}

YearArchiveWriter::YearArchiveWriter(const QString& applicationFolder, const QString& modelsFolder,
                                     int year)
    : modelsFolder_(modelsFolder), target_(ArchiveFolder(applicationFolder, year)), year_(year) {
    // This comes before anything is created, so a refusal leaves the disk as it was.
    if (holdsAnything(target_)) {
        throw TarsellError(ExistingArchiveMessage(year, target_));
    }
    const QString root = ArchiveRoot(applicationFolder);
    if (!QDir().mkpath(root)) {
        throw TarsellError(
            QStringLiteral("No se pudo crear la carpeta de archivos %1.").arg(native(root)));
    }
    pending_ = std::make_unique<PendingFolder>(root, QString::number(year));
    copy_ = SqlDeclarationStore::openSqlite(pending_->path());
    // The transaction stays open across copyRecords() and the marking, until finishAndVerify()
    // commits it.
    copying_ = std::make_unique<StoreTransaction>(*copy_);
}

YearArchiveWriter::~YearArchiveWriter() {
    // The transaction works on the store behind copy_, so it has to end before that store is
    // closed.
    copying_.reset();  // rolled back unless finished
    copy_.reset();
}

void YearArchiveWriter::copyRecords(DeclarationStore& source, RecordDigest& read,
                                    const std::function<void(const DeclarationRecord&)>& seen) {
    // Each record enters the digest before the caller sees it, so `read` describes what came from
    // the source and can later be held against what the copy gives back.
    InsertRecordsOf(source, *copy_, [&](const DeclarationRecord& record) {
        read.add(record);
        seen(record);
    });
    // The certificates printed from the archive name the centre as it was that year.
    if (auto* sql = dynamic_cast<SqlDeclarationStore*>(&source)) {
        // A source that is not an SQL store skips this step. The write happens while copying_ is
        // open, so it is committed together with the records.
        CentreStore(copy_->database(), copy_->location())
            .saveWithin(CentreStore(sql->database(), sql->location()).load());
    }
}

void YearArchiveWriter::finishAndVerify(const RecordDigest& read) {
    ArchiveMark mark;
    mark.year = year_;
    mark.records = read.count();
    mark.digest = read.hex();
    mark.made = QDateTime::currentDateTimeUtc();
    // The mark goes in before the commit, so the records and the mark that describes them become
    // permanent in one step.
    WriteArchiveMark(copy_->database(), mark, copy_->location());
    if (FaultPoint("nextyear-archive-error")) {
        throw TarsellError(
            QStringLiteral("No se pudo terminar el archivo %1.").arg(native(target_)));
    }
    // The transaction ends first, then the store is closed, and only then is the folder's database
    // opened again below for reading.
    copying_->commit();
    copying_.reset();
    copy_.reset();
    copyPresentationFiles();

    // Read back as anyone will read it: the mark makes it read-only.
    const auto archived =
        SqlDeclarationStore::openSqlite(pending_->path(), SqlDeclarationStore::Access::ReadOnly);
    RecordDigest back;
    {
        RecordWalk walk(*archived, QDate::currentDate());
        while (const DeclarationRecord* record = walk.next()) {
            back.add(*record);
        }
    }
    // The count alone would miss a changed field and the digest alone would give no figures for
    // the message. The mark must be found as well, or the folder would not pass as an archive.
    if (!archived->archive() || back.count() != read.count() || back.hex() != read.hex()) {
        throw TarsellError(
            QStringLiteral("La copia del ejercicio %1 no coincide con la tabla (se leyeron %2 "
                           "registros y la copia devuelve %3, o sus datos difieren): no se ha "
                           "cambiado nada.")
                .arg(year_)
                .arg(read.count())
                .arg(back.count()));
    }
    verifyFiles();
}

void YearArchiveWriter::copyPresentationFiles() {
    const QDir models(modelsFolder_);
    for (const QString& name : models.entryList(QDir::Files, QDir::Name)) {
        const QString from = models.filePath(name);
        // A file named like the database is left out even if its content fits, as its copy would
        // land on the archive's own database.
        if (!IsPresentationFileOf(from, year_) ||
            name.compare(SqlDeclarationStore::sqliteFileName(), Qt::CaseInsensitive) == 0) {
            continue;
        }
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly)) {
            throw TarsellError(QStringLiteral("No se pudo leer el fichero %1 para archivarlo: %2.")
                                   .arg(native(from), in.errorString()));
        }
        CheckedSaveFile out(pending_->filePath(name), QDir(target_).filePath(name));
        out.start();
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 16);
            // An empty block can mean a read error as well as the end; without this test a failing
            // read could pass for an empty block and the loop would go on.
            if (block.isEmpty() && in.error() != QFileDevice::NoError) {
                throw TarsellError(
                    QStringLiteral("No se pudo leer el fichero %1 para archivarlo: %2.")
                        .arg(native(from), in.errorString()));
            }
            out.writeAll(block);
        }
        out.save();
        // The name is noted once the copy is saved, so verifyFiles() compares finished copies
        // only.
        files_ << name;
    }
}

void YearArchiveWriter::verifyFiles() {
    for (const QString& name : std::as_const(files_)) {
        // Both sides are read again from disk, so an original that changed after it was copied is
        // also caught here.
        if (fileDigest(QDir(modelsFolder_).filePath(name)) !=
            fileDigest(pending_->filePath(name))) {
            throw TarsellError(QStringLiteral("La copia archivada del fichero %1 no coincide con "
                                              "el original: no se ha cambiado nada.")
                                   .arg(name));
        }
    }
}

void YearArchiveWriter::commit() {
    pending_->commitAs(target_);
    // Set after the rename has succeeded: if commitAs() throws, withdraw() must not remove a
    // folder this writer did not put there.
    committed_ = true;
}

void YearArchiveWriter::withdraw() {
    if (committed_) {
        QDir(target_).removeRecursively();
        committed_ = false;
    }
}

}  // namespace tarsell
