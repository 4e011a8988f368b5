// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/sqlschema.h"

#include <QDateTime>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace tarsell {

// What makes a database the archive of a closed fiscal year: one row in a table of its own,
// written in the same transaction as the records. A store that finds it serves reading only,
// wherever the file is, so an archive copied to another folder stays an archive.
struct ArchiveMark {
    int year = 0;        // the fiscal year closed
    qint64 records = 0;  // how many records were copied
    QString digest;      // RecordDigest of those records, in the table's order
    QDateTime made;      // when the archive was made (UTC)
};

inline const QString kArchiveMarkTable = QStringLiteral("archivo_ejercicio");

// The mark of the database behind `db`, or nothing when it is a working register.
std::optional<ArchiveMark> ReadArchiveMark(QSqlDatabase& db, SqlDialect dialect,
                                           const QString& location);
// Creates the mark's table and writes its one row, inside the caller's transaction.
void WriteArchiveMark(QSqlDatabase& db, const ArchiveMark& mark, const QString& location);

// The error of a change asked of an archive.
QString ArchiveRefusal(const ArchiveMark& mark, const QString& location);

}  // namespace tarsell
