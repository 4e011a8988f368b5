// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/sqlstore.h"
#include "register/storelocation.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace tarsell {
class DataModule;
}

namespace tarsell::cli {

// The streams and folder one run of the command-line tool works with.
struct Context {
    QString appFolder;  // data in appFolder/db, presentation files in appFolder/modelos
    QString
        database;  // --bd or TARSELL_BD: a data folder or a postgresql:// URL; empty: appFolder/db
    QFile& out;
    QFile& in;
    int exitStatus = 0;  // what the tool answers when the command ends without an error
};

// What every order shares. Each one fails with a TarsellError in the user's words.

// Writes to the tool's output, or says why it could not.
void Write(QFile& out, const QByteArray& bytes);

// The chosen database: --bd, TARSELL_BD, or else the application folder's.
StoreLocation DataLocation(const Context& context);
// The data module over it. Writing, a missing table is created empty; reading, a missing
// database is an error and nothing is created.
std::unique_ptr<DataModule> OpenData(const Context& context, SqlDeclarationStore::Access access);
// Only the store, for an order that walks the records itself and needs no shared cursor; read
// only.
std::unique_ptr<SqlDeclarationStore> OpenReadOnlyStore(const Context& context);

QString NativePath(const QString& path);
// Opens a file for reading, or says why it cannot be read (Qt's own texts are English).
void RequireReadableFile(QFile& file);
// Says why a file cannot be written where the user asked; checked before anything is read.
void RequireWritablePlace(const QString& path);

// A text as one cell of a tab-separated line: a tab or line break inside it would split it.
QString OneLineCell(QString text);

}  // namespace tarsell::cli
