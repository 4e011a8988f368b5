// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/sqlschema.h"

#include "core/error.h"

#include <QStringList>

namespace tarsell {

namespace {

// Builds the SQL text for the declaration table and turns engine error codes into Spanish
// messages. Column lists and placeholders both follow the order of DataColumns(), so that order
// fixes where values are bound and where results are read. ThrowSqlError() takes its wording from
// DescribeSqlError() and its exception type from IsRecordRefusal(); both treat a code of one to
// four characters as an SQLite number.
QString columnList() {
    QStringList names;
    for (FieldId id : DataColumns()) {
        names << QuotedName(id);
    }
    return names.join(QLatin1Char(','));
}

// A count of 3 gives ?,?,? and a count of 0 gives an empty string.
QString placeholders(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

}  // namespace

const std::vector<FieldId>& DataColumns() {
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const std::vector<FieldId> columns = [] {
        std::vector<FieldId> ids;
        for (const FieldDef& f : Fields()) {
            if (IsWritable(f.id)) {
                ids.push_back(f.id);
            }
        }
        return ids;
    }();
    return columns;
}

// PostgreSQL folds unquoted names to lower case, so the quotes keep the case of the field name.
// The name is not escaped: it must not contain a double quote.
QString QuotedName(FieldId id) {
    return QLatin1Char('"') + FieldName(id) + QLatin1Char('"');
}

// In each row the counter is column 0, data column c is column c + 1 and the version comes last.
// The caller must bind exactly `count` values.
QString SelectByCountersStatement(int count) {
    return QStringLiteral("SELECT \"Auto\",%1,%2 FROM %3 WHERE \"Auto\" IN (%4)")
        .arg(columnList(), kVersionColumn, kDeclarationTable, placeholders(count));
}

QString InsertStatement(bool returning) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
        .arg(kDeclarationTable, columnList(), placeholders(DataColumns().size()),
             returning ? QStringLiteral(" RETURNING \"Auto\"") : QString());
}

bool IsRecordRefusal(const QString& code, const QString& text) {
    // SQLite: SQLITE_CONSTRAINT and its extended codes; PostgreSQL: the classes of data
    // exceptions (22) and integrity constraint violations (23).
    const bool sqliteCode = code.size() <= 4 && !code.isEmpty();
    // The low byte holds the primary code: 2067 is 8 * 256 + 19, so it counts as a constraint
    // failure. An empty code skips this test and is judged by the text below.
    if (sqliteCode)
        return (code.toInt() & 0xff) == 19;
    return code.startsWith(u"22") || code.startsWith(u"23") ||
           text.contains(u"UNIQUE constraint failed");
}

void ThrowSqlError(const QString& action, const QString& code, const QString& text) {
    const QString message =
        QStringLiteral("No se pudo %1: %2.").arg(action, DescribeSqlError(code, text));
    if (IsRecordRefusal(code, text))
        throw RecordRefusedError(message);
    throw TarsellError(message);
}

QString DescribeSqlError(const QString& code, const QString& text) {
    // SQLite's codes have at most four digits, its extended codes keep the primary code in
    // the low byte; PostgreSQL's have five characters.
    const int sqlitePrimary = code.size() <= 4 ? (code.toInt() & 0xff) : -1;
    if (sqlitePrimary == 5 || sqlitePrimary == 6 || code == u"40P01" || code == u"55P03" ||
        text.contains(u"database is locked")) {
        return QStringLiteral(
            "la base de datos está bloqueada por otro programa; inténtelo de "
            "nuevo cuando termine");
    }
    // Whole codes are compared here because other constraints share the low byte 19: 1299, a NOT
    // NULL failure, must not be reported as a duplicate.
    if (code == u"19" || code == u"2067" || code == u"1555" || code == u"23505" ||
        text.contains(u"UNIQUE constraint failed")) {
        return QStringLiteral("ya existe otro registro con el mismo código");
    }
    if (sqlitePrimary == 13 || code == u"53100" || text.contains(u"database or disk is full")) {
        return QStringLiteral("no queda espacio libre en el disco");
    }
    if (sqlitePrimary == 8 || code == u"25006") {
        return QStringLiteral("la base de datos es de solo lectura");
    }
    if (sqlitePrimary == 11 || sqlitePrimary == 26) {
        return QStringLiteral(
            "el fichero de la base de datos está dañado o no es una base de "
            "datos");
    }
    if (sqlitePrimary == 10 || text.contains(u"disk I/O error")) {
        return QStringLiteral(
            "falló la lectura o escritura del disco (compruebe el disco o la unidad de red)");
    }
    if (sqlitePrimary == 14 || text.contains(u"unable to open database file")) {
        return QStringLiteral(
            "no se pudo abrir el fichero de la base de datos (compruebe que la carpeta existe y "
            "que tiene permiso para usarla)");
    }
    return text.trimmed().isEmpty()
               ? QStringLiteral("error desconocido")
               : QStringLiteral("error de la base de datos (%1)").arg(text.trimmed());
}

}  // namespace tarsell
