// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/session.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "register/datamodule.h"

#include <QDir>
#include <QFileInfo>

namespace tarsell::cli {

// Gives the orders their output, database and file checks, with failures thrown as TarsellError
// for main to print. DataLocation alone chooses the database and both openers go through it, so an
// order works on the same data whichever it uses. Of the two path checks, the one for reading
// leaves the file open, while the one for writing only looks and creates nothing.
void Write(QFile& out, const QByteArray& bytes) {
    // A partial write counts as a failure too. Buffered bytes may fail only later, which is why
    // main flushes after the order.
    if (out.write(bytes) != bytes.size()) {
        throw TarsellError(
            QStringLiteral("no se pudo escribir la salida: %1").arg(out.errorString()));
    }
}

StoreLocation DataLocation(const Context& context) {
    // A named database wins over the application folder, which is then not consulted for the data.
    if (context.database.isEmpty()) {
        return StoreLocation::sqliteFolder(AppFolders::forApplication(context.appFolder).data);
    }
    return StoreLocation::parse(context.database);
}

std::unique_ptr<DataModule> OpenData(const Context& context, SqlDeclarationStore::Access access) {
    return std::make_unique<DataModule>(OpenStore(DataLocation(context), access));
}

std::unique_ptr<SqlDeclarationStore> OpenReadOnlyStore(const Context& context) {
    return OpenStore(DataLocation(context), SqlDeclarationStore::Access::ReadOnly);
}

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void RequireReadableFile(QFile& file) {
    const QFileInfo info(file.fileName());
    // A missing file and a folder are told apart before opening, so each gets its own Spanish
    // message.
    if (!info.exists()) {
        throw TarsellError(
            QStringLiteral("No existe el fichero %1.").arg(NativePath(file.fileName())));
    }
    if (info.isDir()) {
        throw TarsellError(
            QStringLiteral("%1 es una carpeta, no un fichero.").arg(NativePath(file.fileName())));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(NativePath(file.fileName()),
                                    file.error() == QFileDevice::PermissionsError
                                        ? QStringLiteral("no tiene permiso para leerlo")
                                        : file.errorString()));
    }
}

void RequireWritablePlace(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        throw TarsellError(
            QStringLiteral("%1 es una carpeta, no un fichero.").arg(NativePath(path)));
    }
    // Only the parent folder has to exist; a bare name such as salida.pdf has the current folder
    // as its parent.
    if (!info.absoluteDir().exists()) {
        throw TarsellError(
            QStringLiteral("No existe la carpeta %1.").arg(NativePath(info.absolutePath())));
    }
}

QString OneLineCell(QString text) {
    for (QChar& c : text) {
        // Each character is replaced by one space, so the length stays the same: a CR LF pair
        // becomes two spaces.
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

}  // namespace tarsell::cli
