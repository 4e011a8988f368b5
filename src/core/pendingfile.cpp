// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/pendingfile.h"

#include "core/error.h"
#include "core/writefailure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <system_error>

namespace tarsell {

namespace {

const QString kPrefix = QStringLiteral(".tarsell-");
const QString kLockSuffix = QStringLiteral(".lock");
// A lock of another computer is only judged by its age (its process cannot be asked); no
// write takes this long.
constexpr int kForeignLockHours = 24;
// Between making a folder and taking its lock a writer needs a moment; a folder without lock
// younger than this may be one being made.
constexpr int kUnlockedGraceSeconds = 60;

std::unique_ptr<QLockFile> MakeLock(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(kForeignLockHours * 3600 * 1000);
    return lock;
}

bool RenameOver(const QString& from, const QString& to, std::error_code& error) {
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

}  // namespace

void RemoveStalePendingFolders(const QString& folder) {
    static const QRegularExpression ours(
        QStringLiteral("^\\.tarsell-[A-Za-z0-9]{6}(\\.lock(\\.rmlock)?)?$"));
    const QDir dir(folder);
    const QStringList entries = dir.entryList(
        {kPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!ours.match(entry).hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        const QFileInfo info(path);
        if (entry.endsWith(kLockSuffix) || entry.endsWith(QStringLiteral(".rmlock"))) {
            // A lock without its folder: taking it removes it when its owner is gone.
            if (entry.endsWith(kLockSuffix) && QFileInfo::exists(path.chopped(kLockSuffix.size())))
                continue;
            const auto lock = MakeLock(path);
            if (lock->tryLock(0))
                lock->unlock();
            continue;
        }
        if (!info.isDir() || info.isSymLink())
            continue;
        const QString lockPath = path + kLockSuffix;
        if (!QFileInfo::exists(lockPath)) {
            if (info.lastModified().secsTo(QDateTime::currentDateTime()) > kUnlockedGraceSeconds)
                QDir(path).removeRecursively();
            continue;
        }
        const auto lock = MakeLock(lockPath);
        if (lock->tryLock(0)) {
            QDir(path).removeRecursively();
            lock->unlock();
        }
    }
}

void ClearKilledWrites(const QString& target) {
    const QFileInfo info(target);
    RemoveStalePendingFolders(info.absolutePath());
    const QRegularExpression saved(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDir dir = info.absoluteDir();
    const QStringList entries =
        dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (saved.match(entry).hasMatch())
            QFile::remove(dir.filePath(entry));
    }
}

PendingFolder::PendingFolder(const QString& parent, const QString& targetName) {
    RemoveStalePendingFolders(parent);
    errno = 0;
    QTemporaryDir folder(QDir(parent).filePath(kPrefix + QStringLiteral("XXXXXX")));
    folder.setAutoRemove(false);
    if (!folder.isValid()) {
        ThrowWriteFailure(targetName, WriteProblem(errno));
    }
    path_ = folder.path();
    lock_ = MakeLock(path_ + kLockSuffix);
    if (!lock_->tryLock(0)) {
        QDir(path_).removeRecursively();
        throw TarsellError(
            QStringLiteral("No se puede crear el fichero %1 en la carpeta %2: no se puede "
                           "reservar su nombre temporal.")
                .arg(targetName, QDir::toNativeSeparators(parent)));
    }
}

PendingFolder::~PendingFolder() {
    release();
}

void PendingFolder::release() {
    if (released_)
        return;
    released_ = true;
    if (!committed_)
        QDir(path_).removeRecursively();
    lock_->unlock();  // after the folder: a folder never goes unlocked while it exists
}

QString PendingFolder::filePath(const QString& name) const {
    return path_ + u'/' + name;
}

void PendingFolder::commitAs(const QString& target) {
    GiveNewPermissions(path_, true);
    std::error_code error;
    if (!RenameOver(path_, target, error)) {
        // Where a folder cannot be renamed over an empty one, the empty one goes first.
        if (!(QFileInfo(target).isDir() && QDir().rmdir(target) &&
              RenameOver(path_, target, error))) {
            throw TarsellError(QStringLiteral("No se puede guardar la carpeta %1: %2")
                                   .arg(QDir::toNativeSeparators(target),
                                        QString::fromLocal8Bit(error.message())));
        }
    }
    committed_ = true;
    release();
}

PendingFile::PendingFile(const QString& target, const QString& suffix)
    : target_(target),
      folder_(QFileInfo(target).absolutePath(), QFileInfo(target).fileName()),
      path_(folder_.filePath(QStringLiteral("fichero") +
                             (suffix.isEmpty() ? QStringLiteral(".tmp") : suffix))) {
    ClearKilledWrites(target);  // the target's QSaveFile leftovers, of a write in another format
    // Libraries write by path; the file is there from the start, as a reserved name was.
    QFile file(path_);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        ThrowWriteFailure(target, WriteProblem(errno));
    }
}

PendingFile::~PendingFile() = default;

QByteArray PendingFile::nativePath() const {
    return QFile::encodeName(path_);
}

void GiveNewFilePermissions(const QString& path) {
    GiveNewPermissions(path, false);
}

void GiveNewPermissions(const QString& path, bool folder) {
#ifdef Q_OS_UNIX
    // The mask is read once, by setting it and putting it back.
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    ::chmod(QFile::encodeName(path).constData(), (folder ? 0777 : 0666) & ~mask);
#else
    Q_UNUSED(path);
    Q_UNUSED(folder);
#endif
}

void PendingFile::commit() {
    GiveNewFilePermissions(path_);
    std::error_code error;
    if (!RenameOver(path_, target_, error)) {
        ThrowWriteFailure(target_, WriteProblem(error.value()));
    }
    folder_.release();
}

}  // namespace tarsell
