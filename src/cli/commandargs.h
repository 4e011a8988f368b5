// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/commands.h"
#include "register/sqlstore.h"  // SqlDeclarationStore::Access
#include "register/storelocation.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace tarsell {
class DataModule;
class DeclarationStore;
}  // namespace tarsell

namespace tarsell::cli {

// What the orders share: reading their words, writing their output, opening the database
// and the files they are given.

// Options of the form "--name value", flags "--name" and the words that are not options.
struct ParsedArgs {
    QStringList positional;
    std::map<QString, QString> options;
    QStringList flags;
};

// The words of an order; an option or flag not allowed is an error.
ParsedArgs ParseArgs(const QStringList& args, const QStringList& allowedOptions,
                     const QStringList& allowedFlags = {});
// Exactly `count` words that are no options, else `what` and the usage.
void ExpectPositional(const ParsedArgs& parsed, qsizetype count, const QString& what);
void WriteOutput(QFile& out, const QByteArray& bytes);

StoreLocation DataLocation(const Context& context);
// The data module over the chosen database (--bd, TARSELL_BD, or else the application
// folder's). Writing, a missing table is created empty; reading, a missing database is an
// error and nothing is created.
std::unique_ptr<DataModule> OpenData(const Context& context, SqlDeclarationStore::Access access);
// Only the store, for an order that walks the records itself and needs no shared cursor.
// Reading only: a missing database is an error and nothing is created.
std::unique_ptr<DeclarationStore> OpenReadOnlyStore(const Context& context);

QString NativePath(const QString& path);
// Why a file cannot be read, in words a user can act on (Qt's own texts are English).
void RequireReadableFile(QFile& file);
// Why a file cannot be written where the user asked, checked before anything is read.
void RequireWritablePlace(const QString& path);

}  // namespace tarsell::cli
