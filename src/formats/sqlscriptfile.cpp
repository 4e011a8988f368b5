// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/sqlscriptfile.h"

#include "core/error.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace tarsell {

// Turns names, values and column types into SQL text, and uses them to write a table as a script.
// The writer's constructor writes the CREATE TABLE statement and prepares the fixed start of the
// INSERTs, writeRow() completes one INSERT per row, and finish() saves the file. Names go in
// double quotes and text values in single quotes, with any such quote inside doubled, so what they
// contain cannot end them early.
QString SqlIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The kind of value decides its form, not the column's type: text in a Number column is still
// written in quotes. O'Brien becomes 'O''Brien', and empty values become NULL without quotes.
QString SqlLiteral(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: {
            const double number = value.toDouble();
            // Standard SQL has no numeric literal for infinity or NaN.
            if (!std::isfinite(number))
                return QStringLiteral("NULL");
            // The fewest digits that read back as the same double: 0.1 is written 0.1, not
            // 0.10000000000000001. The point is the decimal sign whatever the user's locale.
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case QMetaType::QDate:
            return u'\'' + value.toDate().toString(Qt::ISODate) + u'\'';
        case QMetaType::QTime:
            return u'\'' + value.toTime().toString(QStringLiteral("HH:mm:ss")) + u'\'';
        case QMetaType::QDateTime:
            return u'\'' + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                   u'\'';
        default: {
            QString text = value.toString();
            text.replace(u'\'', QStringLiteral("''"));
            return u'\'' + text + u'\'';
        }
    }
}

// A width of 0 means the size is unknown. A Number column with width 10 and 2 decimals gives
// NUMERIC(10,2) and without a width DOUBLE PRECISION; Text of width 30 gives VARCHAR(30),
// otherwise TEXT.
QString SqlType(const TableColumn& column) {
    switch (column.type) {
        case CellType::Number:
            if (column.width > 0)
                return QStringLiteral("NUMERIC(%1,%2)").arg(column.width).arg(column.decimals);
            return QStringLiteral("DOUBLE PRECISION");
        case CellType::Date:
            return QStringLiteral("DATE");
        case CellType::Time:
            return QStringLiteral("TIME");
        case CellType::DateTime:
            return QStringLiteral("TIMESTAMP");
        case CellType::Boolean:
            return QStringLiteral("BOOLEAN");
        case CellType::Text:
            break;
    }
    return column.width > 0 ? QStringLiteral("VARCHAR(%1)").arg(column.width)
                            : QStringLiteral("TEXT");
}

SqlScriptWriter::SqlScriptWriter(const QString& fileName, const std::vector<TableColumn>& columns)
    : file_(fileName), columns_(columns) {
    file_.start();
    const QString table = SqlIdentifier(QFileInfo(fileName).completeBaseName());
    QString create = QStringLiteral("CREATE TABLE %1 (\n").arg(table);
    QStringList names;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        names << SqlIdentifier(columns_[i].name);
        // The three texts go in one arg() call, which replaces all the markers in a single pass.
        // In chained calls, a column name containing "%2" would be taken for a marker. The comma
        // is left out after the last column, where SQL does not allow it.
        create += QStringLiteral("    %1 %2%3\n")
                      .arg(names.last(), SqlType(columns_[i]),
                           i + 1 < columns_.size() ? QStringLiteral(",") : QString());
    }
    create += QStringLiteral(");\n\n");
    write(create);
    // The same for every row, so it is built once. Naming the columns ties each value to its
    // column by position in this list.
    insertHead_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(table, names.join(u", "));
}

void SqlScriptWriter::writeRow(const TableRow& row) {
    QString line = insertHead_;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            line += QStringLiteral(", ");
        // Missing values are written as NULL and surplus ones ignored, so the number of values
        // equals the number of names in insertHead_.
        line += SqlLiteral(i < row.size() ? row[i] : QVariant());
    }
    line += QStringLiteral(");\n");
    write(line);
}

void SqlScriptWriter::write(const QString& text) {
    file_.writeAll(text.toUtf8());
}

void SqlScriptWriter::finish() {
    file_.save();
}

}  // namespace tarsell
