#include "formats/pendingfile.h"

#include "data/error.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <system_error>

namespace tarsell {

PendingFile::PendingFile(const QString& target, const QString& suffix) : target_(target) {
    const QFileInfo info(target);
    // The temporary name only reserves a unique path in the target's folder (so the final
    // rename stays inside one file system); the library then writes to it.
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX") + suffix);
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        throw TarsellError(QStringLiteral("No se puede crear el fichero %1 en la carpeta %2: %3")
                               .arg(info.fileName(), info.absolutePath(), reserve.errorString()));
    }
    path_ = reserve.fileName();
}

PendingFile::~PendingFile() {
    if (!committed_)
        QFile::remove(path_);
}

QByteArray PendingFile::nativePath() const {
    return QFile::encodeName(path_);
}

void GiveNewFilePermissions(const QString& path) {
#ifdef Q_OS_UNIX
    // The mask is read once, by setting it and putting it back.
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
#else
    Q_UNUSED(path);
#endif
}

void PendingFile::commit() {
    GiveNewFilePermissions(path_);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(path_.toStdU16String()),
                            std::filesystem::path(target_.toStdU16String()), error);
    if (error) {
        throw TarsellError(
            QStringLiteral("No se puede guardar el fichero %1: %2")
                .arg(QFileInfo(target_).fileName(), QString::fromLocal8Bit(error.message())));
    }
    committed_ = true;
}

}  // namespace tarsell
