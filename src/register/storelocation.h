// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/sqlstore.h"

#include <QString>
#include <memory>

namespace tarsell {

// Where the declaration table is: the SQLite file of a data folder, or a PostgreSQL database.
// The application's alias and the command-line tool both come here to open it.
struct StoreLocation {
    enum class Kind { SqliteFolder, Postgres };
    Kind kind = Kind::SqliteFolder;
    QString folder;             // SqliteFolder: the data folder holding tarsell.sqlite
    PostgresSettings postgres;  // Postgres

    static StoreLocation sqliteFolder(const QString& folder);
    static StoreLocation server(const PostgresSettings& settings);
    // A URL postgresql://usuario@servidor[:puerto]/base[?sslmode=MODO] (also postgres://),
    // or else a data folder. A password inside the URL is refused: it would end up in shell
    // histories and process lists; the password file or PGPASSWORD hold it instead.
    static StoreLocation parse(const QString& text);
    static bool looksLikeUrl(const QString& text);
};

// The SSL modes libpq knows, in its own words.
const QStringList& PostgresSslModes();

// Reading only, a missing SQLite database is an error instead of being created.
std::unique_ptr<SqlDeclarationStore> OpenStore(
    const StoreLocation& location,
    SqlDeclarationStore::Access access = SqlDeclarationStore::Access::ReadWrite);

}  // namespace tarsell
