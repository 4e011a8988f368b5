// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/storelocation.h"

#include "core/error.h"

#include <QUrl>
#include <QUrlQuery>

namespace tarsell {

// Turns the text naming a database into a location and opens the store it describes. Text starting
// with a PostgreSQL scheme is taken apart as a URL; other text that is not blank becomes a data
// folder, whose existence is not checked here. The two factories set the kind together with the
// one member belonging to it, and opening looks only at that member.
StoreLocation StoreLocation::sqliteFolder(const QString& folder) {
    StoreLocation location;
    location.kind = Kind::SqliteFolder;
    location.folder = folder;
    return location;
}

StoreLocation StoreLocation::server(const PostgresSettings& settings) {
    StoreLocation location;
    location.kind = Kind::Postgres;
    location.postgres = settings;
    return location;
}

// Looks at the scheme alone, in upper or lower case, so a malformed server address still counts as
// a URL and gets an error instead of becoming a folder name. Leading spaces must already be
// trimmed.
bool StoreLocation::looksLikeUrl(const QString& text) {
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
           text.startsWith(u"postgres://", Qt::CaseInsensitive);
}

const QStringList& PostgresSslModes() {
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

StoreLocation StoreLocation::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!looksLikeUrl(trimmed)) {
        if (trimmed.isEmpty()) {
            throw TarsellError(
                QStringLiteral("Falta la base de datos: indique una carpeta de "
                               "datos o postgresql://usuario@servidor/base."));
        }
        return sqliteFolder(trimmed);
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    // Builds the error and leaves the throwing to the caller. The password is removed because this
    // text may be shown before the password check is reached.
    const auto bad = [&](const QString& why) {
        return TarsellError(QStringLiteral("«%1» no es una dirección de base de datos válida: %2 "
                                           "(postgresql://usuario@servidor:puerto/base).")
                                .arg(url.toString(QUrl::RemovePassword), why));
    };
    if (!url.isValid()) {
        throw bad(QStringLiteral("no se entiende"));
    }
    if (!url.password().isEmpty()) {
        throw TarsellError(
            QStringLiteral("No escriba la contraseña en la dirección de la base de datos: "
                           "guárdela en el fichero de contraseñas de PostgreSQL (~/.pgpass) o "
                           "en la variable PGPASSWORD."));
    }
    PostgresSettings settings;
    settings.user = url.userName();
    settings.host = url.host();
    settings.port = url.port(5432);
    settings.database = url.path().mid(1);
    if (settings.host.isEmpty()) {
        throw bad(QStringLiteral("falta el servidor"));
    }
    if (settings.database.isEmpty() || settings.database.contains(u'/')) {
        throw bad(QStringLiteral("falta el nombre de la base"));
    }
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != u"sslmode") {
            throw bad(QStringLiteral("no se admite la opción «%1»").arg(key));
        }
        // The comparison is exact, so "Require" or an empty value is refused. Leaving the option
        // out keeps the mode empty, and if it is repeated the last one wins.
        if (!PostgresSslModes().contains(value)) {
            throw bad(QStringLiteral("el modo SSL «%1» no existe").arg(value));
        }
        settings.sslMode = value;
    }
    return server(settings);
}

std::unique_ptr<SqlDeclarationStore> OpenStore(const StoreLocation& location,
                                               SqlDeclarationStore::Access access) {
    // The access mode matters only for a folder; the server branch does not use it.
    switch (location.kind) {
        case StoreLocation::Kind::Postgres:
            return SqlDeclarationStore::openPostgres(location.postgres);
        case StoreLocation::Kind::SqliteFolder:
            break;
    }
    return SqlDeclarationStore::openSqlite(location.folder, access);
}

}  // namespace tarsell
