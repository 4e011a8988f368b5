// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/commandargs.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "register/datamodule.h"

#include <QDir>
#include <QFileInfo>

namespace tarsell::cli {

// Splits the words of an order into positionals, options and flags, and checks or opens the
// output, database and files they name. Failures are thrown as TarsellError with a Spanish
// message, so callers have no return code to test. OpenData and OpenReadOnlyStore both go through
// DataLocation, which makes them agree on the database. A repeated option keeps its last value,
// since the map entry is overwritten, while a repeated flag is listed twice.
ParsedArgs ParseArgs(const QStringList& args, const QStringList& allowedOptions,
                     const QStringList& allowedFlags) {
    ParsedArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args.at(i);
        if (!word.startsWith(u"--")) {
            parsed.positional << word;
            continue;
        }
        const QString name = word.mid(2);
        if (allowedFlags.contains(name)) {
            parsed.flags << name;
            continue;
        }
        if (!allowedOptions.contains(name)) {
            throw TarsellError(QStringLiteral("opción desconocida «%1».").arg(word));
        }
        if (i + 1 >= args.size()) {
            throw TarsellError(QStringLiteral("falta el valor de la opción «%1».").arg(word));
        }
        // The value is whatever word comes next, even one that starts with "--"; the increment
        // keeps the loop from reading it again as a word of its own.
        parsed.options[name] = args.at(++i);
    }
    return parsed;
}

void ExpectPositional(const ParsedArgs& parsed, qsizetype count, const QString& what) {
    if (parsed.positional.size() != count) {
        throw TarsellError(QStringLiteral("%1\n%2").arg(what, Usage()));
    }
}

void WriteOutput(QFile& out, const QByteArray& bytes) {
    // A failed write gives -1 and a partial one a smaller count, so one comparison catches both.
    if (out.write(bytes) != bytes.size()) {
        throw TarsellError(
            QStringLiteral("no se pudo escribir la salida: %1").arg(out.errorString()));
    }
}

StoreLocation DataLocation(const Context& context) {
    if (context.database.isEmpty()) {
        return StoreLocation::sqliteFolder(AppFolders::forApplication(context.appFolder).data);
    }
    return StoreLocation::parse(context.database);
}

std::unique_ptr<DataModule> OpenData(const Context& context, SqlDeclarationStore::Access access) {
    return std::make_unique<DataModule>(OpenStore(DataLocation(context), access));
}

QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void RequireReadableFile(QFile& file) {
    const QFileInfo info(file.fileName());
    if (!info.exists()) {
        throw TarsellError(
            QStringLiteral("No existe el fichero %1.").arg(NativePath(file.fileName())));
    }
    if (info.isDir()) {
        throw TarsellError(
            QStringLiteral("%1 es una carpeta, no un fichero.").arg(NativePath(file.fileName())));
    }
    // On success the file stays open, and closing it is left to the caller.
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
    // Only the folder has to exist: a new file name passes, and a relative one is resolved against
    // the current folder.
    if (!info.absoluteDir().exists()) {
        throw TarsellError(
            QStringLiteral("No existe la carpeta %1.").arg(NativePath(info.absolutePath())));
    }
}

std::unique_ptr<DeclarationStore> OpenReadOnlyStore(const Context& context) {
    return OpenStore(DataLocation(context), SqlDeclarationStore::Access::ReadOnly);
}

}  // namespace tarsell::cli
