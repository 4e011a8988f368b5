/*
 * Builds the SQL text shared by the ways of reaching the declarations table, and puts database
 * errors into words. DataColumns fixes one list and order of columns; the statements name their
 * columns from it, and callers must bind and read values in that same order. DescribeSqlError
 * accepts codes from both SQLite and PostgreSQL.
 */
#include "data/sqlschema.h"

#include <QStringList>

namespace tarsell {

namespace {

QString columnList() {
    QStringList names;
    for (FieldId id : DataColumns()) {
        names << QuotedName(id);
    }
    return names.join(QLatin1Char(','));
}

// A count of 3 gives "?,?,?".
QString placeholders(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

}  // namespace

const std::vector<FieldId>& DataColumns() {
    // Built at the first call and kept, so the order cannot change between preparing a statement
    // and binding its values.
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

// The quotes keep upper and lower case in PostgreSQL and allow names that start with a digit, such
// as 1apell.
QString QuotedName(FieldId id) {
    return QLatin1Char('"') + FieldName(id) + QLatin1Char('"');
}

// In a result row, column 0 is the counter, the data columns start at 1 in DataColumns order, and
// the version column is last.
QString SelectByCountersStatement(int count) {
    return QStringLiteral("SELECT \"Auto\",%1,%2 FROM %3 WHERE \"Auto\" IN (%4)")
        .arg(columnList(), kVersionColumn, kDeclarationTable, placeholders(count));
}

QString InsertStatement(bool returning) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
        .arg(kDeclarationTable, columnList(), placeholders(DataColumns().size()),
             returning ? QStringLiteral(" RETURNING \"Auto\"") : QString());
}

QString DescribeSqlError(const QString& code, const QString& text) {
    // SQLite's extended codes carry the basic code in their low byte: 261 and 517 both reduce to
    // 5.
    if (code == u"5" || code == u"6" || code == u"261" || code == u"517" || code == u"40P01" ||
        code == u"55P03" || text.contains(u"database is locked")) {
        return QStringLiteral(
            "la base de datos está bloqueada por otro programa; inténtelo de "
            "nuevo cuando termine");
    }
    if (code == u"19" || code == u"2067" || code == u"1555" || code == u"23505" ||
        text.contains(u"UNIQUE constraint failed")) {
        return QStringLiteral("ya existe otro registro con el mismo código (Codnin)");
    }
    if (code == u"13" || code == u"53100") {
        return QStringLiteral("no queda espacio libre en el disco");
    }
    // The mask catches the extended forms as well: 264 is 256 + 8. A code with letters converts to
    // 0 and does not match.
    if (code == u"8" || code == u"25006" || (code.toInt() & 0xff) == 8) {
        return QStringLiteral("la base de datos es de solo lectura");
    }
    if (code == u"11" || code == u"26") {
        return QStringLiteral(
            "el fichero de la base de datos está dañado o no es una base de "
            "datos");
    }
    return text.trimmed().isEmpty() ? QStringLiteral("error desconocido") : text.trimmed();
}

}  // namespace tarsell
