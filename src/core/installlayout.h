// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace tarsell {

// Where the program finds the files it ships and where it keeps its data.
//
// A portable copy (the build folder, or a folder copied as a whole) holds its shipped files
// beside the executable and keeps its data there too. An installed program finds its shipped
// files in the installation's share folder (<prefix>/share/tarsell beside <prefix>/bin), which
// it never writes, and keeps each user's data in the user's application-data folder, under
// "tarsell". Folders end with "/".
struct InstallLayout {
    enum class Kind { Portable, Installed };

    Kind kind = Kind::Portable;
    QString applicationFolder;  // db/, modelos/, exportar/, ini/, REPORT/
    QString shippedFolder;      // the shipped files: help, pictures, the originals of the copies

    // Decided only by where the shipped files are, so the same program gives the same answer
    // to every user, root included: installed when the executable's folder does not hold the
    // shipped styles and the installation's share folder exists.
    static InstallLayout forExecutable(const QString& executableFolder,
                                       const QString& appDataFolder);
    // A folder that holds both the data and the shipped files (a portable copy, --carpeta).
    static InstallLayout portable(const QString& folder);

    bool installed() const { return kind == Kind::Installed; }
};

// The user's application-data folder: %APPDATA% on Windows, the generic data location
// elsewhere; "/" separators, no trailing separator.
QString UserAppDataFolder();

// The shipped files that a user's folder receives a copy of, which the user may then change:
// the grid styles and the report definitions. Paths relative to the shipped folder, "/"
// separated, in a stable order.
QStringList ShippedCopies(const QString& shippedFolder);

// Makes an installed program's per-user folder ready: creates it with db/, modelos/ and
// exportar/ and brings its copies of the shipped files up to date. A copy is added when the
// shipped file is new to this folder and replaced only while the user has not changed it; a
// copy the user changed or deleted is left as it is. What was copied is recorded in the file
// "instalacion.txt" of the folder. Does nothing for a portable layout. Fails with a TarsellError
// whose Spanish text names the folder or file, leaving every file whole.
void PrepareUserFolder(const InstallLayout& layout);

}  // namespace tarsell
