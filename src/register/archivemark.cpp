// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/archivemark.h"

#include "core/error.h"
#include "register/sqlfailure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tarsell {

namespace {

// Stores, finds and words the mark that turns a database into the read-only archive of a fiscal
// year. Reading first asks the engine's catalogue whether the mark's table exists, because a
// working register has none and selecting from it would be an SQL error instead of the plain
// answer "no mark". Writing creates that table and inserts its single row, leaving the transaction
// to the caller. SQL failures go to FailSql with the action and the location, and the refusal text
// is built from a mark already read.
bool markTableExists(QSqlDatabase& db, SqlDialect dialect, const QString& location) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool ok =
        dialect == SqlDialect::Sqlite
            ? query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND "
                                           "lower(name)=lower(?)"))
            : query.prepare(QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"));
    if (ok) {
        query.bindValue(0, kArchiveMarkTable);
    }
    if (!ok || !query.exec()) {
        FailSql(QStringLiteral("leer la estructura de la base de datos %1").arg(location),
                query.lastError());
    }
    return query.next();
}

}  // namespace

std::optional<ArchiveMark> ReadArchiveMark(QSqlDatabase& db, SqlDialect dialect,
                                           const QString& location) {
    if (!markTableExists(db, dialect, location)) {
        return std::nullopt;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ejercicio, registros, suma, creado FROM %1")
                        .arg(kArchiveMarkTable))) {
        FailSql(QStringLiteral("leer la marca de archivo de %1").arg(location), query.lastError());
    }
    // The table alone marks the archive: even emptied, the database stays one.
    ArchiveMark mark;
    // Without a row the mark keeps its defaults, year 0 and no records, but is still returned, so
    // callers must test the optional and not the year.
    if (query.next()) {
        mark.year = query.value(0).toInt();
        mark.records = query.value(1).toLongLong();
        mark.digest = query.value(2).toString();
        mark.made = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
    }
    return mark;
}

// The table must not exist yet: CREATE has no IF NOT EXISTS, so marking the same database twice
// fails at the first statement.
void WriteArchiveMark(QSqlDatabase& db, const ArchiveMark& mark, const QString& location) {
    const QString action = QStringLiteral("marcar como archivo la base de datos %1").arg(location);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TABLE %1 (ejercicio INTEGER NOT NULL, registros "
                                   "INTEGER NOT NULL, suma VARCHAR(64) NOT NULL, creado "
                                   "VARCHAR(32) NOT NULL)")
                        .arg(kArchiveMarkTable))) {
        FailSql(action, query.lastError());
    }
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (ejercicio, registros, suma, creado) "
                                      "VALUES (?, ?, ?, ?)")
                           .arg(kArchiveMarkTable))) {
        FailSql(action, query.lastError());
    }
    query.addBindValue(mark.year);
    query.addBindValue(QVariant::fromValue<qlonglong>(mark.records));
    query.addBindValue(mark.digest);
    // Goes to UTC before it becomes text, so the string ends in Z, as in 2025-01-31T10:00:00Z, and
    // ReadArchiveMark gets the same instant back in any time zone. The format stops at whole
    // seconds.
    query.addBindValue(mark.made.toUTC().toString(Qt::ISODate));
    if (!query.exec()) {
        FailSql(action, query.lastError());
    }
}

QString ArchiveRefusal(const ArchiveMark& mark, const QString& location) {
    return QStringLiteral(
               "%1 es el archivo del ejercicio %2: solo se puede consultar e "
               "imprimir, y no se ha cambiado nada.")
        .arg(location)
        .arg(mark.year);
}

}  // namespace tarsell
