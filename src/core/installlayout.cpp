// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/installlayout.h"

#include "core/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>

namespace tarsell {

namespace {

const QString kStyleFile = QStringLiteral("ini/estilos.ini");
const QString kRecordFile = QStringLiteral("instalacion.txt");

QString withSeparator(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The shipped files of an installation under <prefix>/bin are in <prefix>/share/tarsell.
QString shareFolderOf(const QString& executableFolder) {
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/tarsell")) + u'/';
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QByteArray digest(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

// A new file's permissions are the user's own, so a copy of a read-only shipped file stays
// writable; the copy appears whole or not at all.
void writeWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw TarsellError(
            QStringLiteral("No se puede escribir «%1»: %2").arg(native(path), file.errorString()));
    }
}

void makeFolder(const QString& path) {
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        throw TarsellError(QStringLiteral("No se puede crear la carpeta de datos «%1».")
                               .arg(native(QDir::cleanPath(path))));
    }
}

// What was copied into a user's folder: the relative path and the digest of the shipped file
// that was copied. Lines as sha256sum writes them ("<digest>  <path>").
class CopyRecord {
public:
    explicit CopyRecord(QString path) : path_(std::move(path)) {
        const std::optional<QByteArray> content = readAll(path_);
        if (!content) {
            return;
        }
        for (const QByteArray& line : content->split('\n')) {
            const qsizetype blank = line.indexOf("  ");
            if (blank > 0) {
                digests_.insert(QString::fromUtf8(line.mid(blank + 2)), line.left(blank));
            }
        }
    }

    std::optional<QByteArray> digest(const QString& relative) const {
        const auto found = digests_.constFind(relative);
        return found == digests_.cend() ? std::nullopt : std::optional<QByteArray>(*found);
    }

    void set(const QString& relative, const QByteArray& digest) {
        if (digests_.value(relative) != digest) {
            digests_.insert(relative, digest);
            changed_ = true;
        }
    }

    void saveIfChanged() const {
        if (!changed_) {
            return;
        }
        QByteArray content;
        for (auto it = digests_.cbegin(); it != digests_.cend(); ++it) {
            content += it.value() + "  " + it.key().toUtf8() + '\n';
        }
        writeWhole(path_, content);
    }

private:
    QString path_;
    QMap<QString, QByteArray> digests_;
    bool changed_ = false;
};

// Brings one copy up to date with its shipped file.
void updateCopy(const QString& relative, const InstallLayout& layout, CopyRecord& record) {
    const QString source = layout.shippedFolder + relative;
    const QString target = layout.applicationFolder + relative;
    const std::optional<QByteArray> shipped = readAll(source);
    if (!shipped) {
        throw TarsellError(
            QStringLiteral("No se puede leer el fichero instalado «%1».").arg(native(source)));
    }
    const QByteArray shippedDigest = digest(*shipped);
    const std::optional<QByteArray> copied = record.digest(relative);
    const bool exists = QFileInfo::exists(target);
    if (copied && *copied == shippedDigest) {
        return;  // the copy came from this very file; whatever the user did with it stands
    }
    if (!exists) {
        if (copied) {
            return;  // the user deleted the copy
        }
        makeFolder(QFileInfo(target).absolutePath());
        writeWhole(target, *shipped);
        record.set(relative, shippedDigest);
        return;
    }
    const std::optional<QByteArray> current = readAll(target);
    if (!current) {
        return;  // a copy the user cannot read is not ours to replace
    }
    const QByteArray currentDigest = digest(*current);
    if (currentDigest == shippedDigest) {
        record.set(relative, shippedDigest);  // already the shipped text
    } else if (copied && currentDigest == *copied) {
        // Unchanged since the last copy: the new shipped version replaces it.
        writeWhole(target, *shipped);
        record.set(relative, shippedDigest);
    }
    // Otherwise the user changed the copy (or made a file of that name): it stays.
}

}  // namespace

InstallLayout InstallLayout::forExecutable(const QString& executableFolder,
                                           const QString& appDataFolder) {
    const QString executable = withSeparator(executableFolder);
    const QString share = shareFolderOf(executable);
    if (QFileInfo::exists(executable + kStyleFile) || !QFileInfo(share).isDir()) {
        return portable(executable);
    }
    InstallLayout layout;
    layout.kind = Kind::Installed;
    layout.shippedFolder = share;
    layout.applicationFolder =
        withSeparator(QDir::fromNativeSeparators(appDataFolder)) + QStringLiteral("tarsell/");
    return layout;
}

InstallLayout InstallLayout::portable(const QString& folder) {
    InstallLayout layout;
    layout.applicationFolder = withSeparator(folder);
    layout.shippedFolder = layout.applicationFolder;
    return layout;
}

QString UserAppDataFolder() {
#ifdef Q_OS_WIN
    QString folder = qEnvironmentVariable("APPDATA");
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    folder = QDir::fromNativeSeparators(folder);
    if (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

QStringList ShippedCopies(const QString& shippedFolder) {
    const QDir shipped(shippedFolder);
    QStringList copies;
    if (QFileInfo(shipped.filePath(kStyleFile)).isFile()) {
        copies << kStyleFile;
    }
    // The report folder is written "REPORT" and "report" in different places.
    const QStringList reportFolders =
        shipped.entryList({QStringLiteral("report")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : reportFolders) {
        QDirIterator it(shipped.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            copies << shipped.relativeFilePath(it.next());
        }
    }
    copies.sort();
    return copies;
}

void PrepareUserFolder(const InstallLayout& layout) {
    if (!layout.installed()) {
        return;
    }
    const QString folder = layout.applicationFolder;
    for (const QString& sub : {QStringLiteral("db"), QStringLiteral("modelos"),
                               QStringLiteral("exportar"), QStringLiteral("ini")}) {
        makeFolder(folder + sub);
    }
    CopyRecord record(folder + kRecordFile);
    const QStringList copies = ShippedCopies(layout.shippedFolder);
    for (const QString& relative : copies) {
        updateCopy(relative, layout, record);
    }
    // The report folder is there even when nothing of it is shipped.
    if (QDir(folder).entryList({QStringLiteral("report")}, QDir::Dirs).isEmpty()) {
        makeFolder(folder + QStringLiteral("REPORT"));
    }
    record.saveIfChanged();
}

}  // namespace tarsell
