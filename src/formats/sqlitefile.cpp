// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/sqlitefile.h"

#include "core/error.h"
#include "core/writefailure.h"
#include "formats/sqlscriptfile.h"
#include "register/sqlschema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

namespace tarsell {

namespace {

// Reads SQLite tables as typed rows and writes a table into a new database, each through a Qt SQL
// connection of its own. When reading, a column's declared type chooses its cell type, and each
// stored value is converted to it or kept as text when it does not fit. When writing, dates and
// times become text and booleans 0 or 1, and the rows pass through one prepared INSERT inside a
// transaction. The written table counts only after finish(), which commits, closes the connection
// and then commits the pending file. Queries have to be destroyed before the connection they use.
CellType typeOfDeclared(const QString& declared) {
    const QString type = declared.toUpper();
    if (type.contains(u"BOOL"))
        return CellType::Boolean;
    // The longer names come first because these are substring tests: DATETIME contains both DATE
    // and TIME, and TIMESTAMP contains TIME.
    if (type.contains(u"DATETIME") || type.contains(u"TIMESTAMP"))
        return CellType::DateTime;
    if (type.contains(u"DATE"))
        return CellType::Date;
    if (type.contains(u"TIME"))
        return CellType::Time;
    // SQLite accepts nearly any words as a declared type, so fragments are looked for: "BIGINT
    // UNSIGNED" matches INT and "DECIMAL(10,2)" matches DEC.
    for (const char16_t* number :
         {u"INT", u"REAL", u"FLOA", u"DOUB", u"NUM", u"DEC", u"MONEY", u"CURRENCY"}) {
        if (type.contains(QStringView(number)))
            return CellType::Number;
    }
    return CellType::Text;
}

// An SQLite column can hold values that do not match its declared type. One that cannot be
// converted is returned as text and not dropped: "n/a" in a Number column stays "n/a".
QVariant cellOf(const QVariant& stored, CellType type) {
    if (!stored.isValid() || stored.isNull())
        return {};
    const QString text = stored.toString();
    switch (type) {
        case CellType::Number: {
            bool ok = false;
            const double value = stored.toDouble(&ok);
            return ok ? QVariant(value) : QVariant(text);
        }
        case CellType::Date: {
            // Only the first ten characters count, so "2024-03-05 00:00:00" in a DATE column still
            // gives 5 March 2024.
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            return date.isValid() ? QVariant(date) : QVariant(text);
        }
        case CellType::DateTime: {
            const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
            return when.isValid() ? QVariant(when) : QVariant(text);
        }
        case CellType::Time: {
            const QTime time = QTime::fromString(text, Qt::ISODate);
            return time.isValid() ? QVariant(time) : QVariant(text);
        }
        case CellType::Boolean:
            // Any nonzero integer is true, and so is the word "true" in any case. Other text
            // converts to 0 and gives false.
            return QVariant(stored.toLongLong() != 0 ||
                            text.compare(u"true", Qt::CaseInsensitive) == 0);
        case CellType::Text:
            break;
    }
    // In a Text column an empty string gives the same empty cell as NULL.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The opposite of cellOf(): SQLite has no date, time or boolean storage, so these become ISO-style
// text, which also sorts in time order, and the integers 1 and 0. Empty cells become NULL.
QVariant storedOf(const QVariant& cell) {
    if (!cell.isValid() || cell.isNull())
        return {};
    switch (cell.typeId()) {
        case QMetaType::QDate:
            return cell.toDate().toString(Qt::ISODate);
        case QMetaType::QTime:
            return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime:
            return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            return cell.toBool() ? 1 : 0;
        default:
            return cell;
    }
}

}  // namespace

// Qt keeps connections in a registry shared by the whole program, where adding a name again
// replaces the earlier connection. The UUID lets several readers and writers exist together.
OwnSqliteConnection::OwnSqliteConnection(const char* role)
    : name_(QStringLiteral("tarsell-%1-%2")
                .arg(QLatin1String(role), QUuid::createUuid().toString(QUuid::WithoutBraces))) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
}

OwnSqliteConnection::~OwnSqliteConnection() {
    {
        // The inner block destroys this handle before removeDatabase(), which needs every handle
        // and query of the connection to be gone. The `false` stops Qt from opening the database
        // just to look it up.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

// Callers should keep the handle only briefly: one still alive when this object is destroyed would
// be left on a removed connection.
QSqlDatabase OwnSqliteConnection::database() const {
    return QSqlDatabase::database(name_, false);
}

SqliteTableReader::SqliteTableReader(const QString& fileName)
    : displayName_(QFileInfo(fileName).fileName()) {
    // Opened as a plain file first, to report the system's own reason when it cannot be read and
    // to recognise other kinds of file by their first bytes.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw TarsellError(QStringLiteral("No se pudo abrir el fichero %1: %2.")
                               .arg(displayName_, probe.errorString()));
    }
    // The length is given because the signature's sixteenth byte is a zero, which must be compared
    // too. An empty or shorter file fails here as well.
    if (probe.read(16) != QByteArray("SQLite format 3\0", 16))
        fail(QStringLiteral("no es una base de datos SQLite."));
    probe.close();
    {
        QSqlDatabase db = connection_.database();
        db.setDatabaseName(fileName);
        // Connection options take effect only when the database is opened, so this must come
        // before open().
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            fail(QStringLiteral("no se pudo abrir la base de datos."));
        QSqlQuery list(db);
        // SQLite reads little or nothing of the file on opening, so damage may first show in this
        // query. The name filter leaves out SQLite's internal tables.
        if (!list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                      "('table','view') AND name NOT LIKE 'sqlite_%' ORDER BY "
                                      "rowid")))
            fail(QStringLiteral("la base de datos está dañada o no se puede leer."));
        while (list.next())
            tables_ << list.value(0).toString();
    }
    if (!tables_.isEmpty())
        selectTable(tables_.first());
}

SqliteTableReader::~SqliteTableReader() = default;

void SqliteTableReader::fail(const QString& problem) const {
    throw TarsellError(QStringLiteral("%1: %2").arg(displayName_, problem));
}

void SqliteTableReader::selectTable(const QString& name) {
    // An unknown name is refused before anything changes, so the table being read stays selected.
    if (!tables_.contains(name))
        fail(QStringLiteral("no tiene ninguna tabla «%1».").arg(name));
    QSqlDatabase db = connection_.database();
    columns_.clear();
    QSqlQuery info(db);
    if (!info.exec(
            QStringLiteral("SELECT name, type FROM pragma_table_info(%1)").arg(SqlLiteral(name))))
        fail(QStringLiteral("no se pudo leer la tabla «%1».").arg(name));
    while (info.next())
        columns_.push_back(
            {info.value(0).toString(), typeOfDeclared(info.value(1).toString()), 0, 0});
    query_ = std::make_unique<QSqlQuery>(db);
    // Forward-only keeps Qt from caching the rows already passed, which matters with large tables.
    // It has to be set before exec().
    query_->setForwardOnly(true);
    // readRow() pairs value i with columns_[i], so this query and the one above must give the
    // columns in the same order.
    if (!query_->exec(QStringLiteral("SELECT * FROM %1").arg(SqlIdentifier(name))))
        fail(QStringLiteral("no se pudo leer la tabla «%1».").arg(name));
    rowNumber_ = 0;
}

bool SqliteTableReader::readRow(TableRow& row) {
    // next() returns false both at the end and on an error, and only lastError() tells them apart.
    // query_ is null when the database has no tables, which reads as an empty table.
    if (!query_ || !query_->next()) {
        if (query_ && query_->lastError().isValid())
            fail(QStringLiteral("la base de datos está dañada después de la fila %1.")
                     .arg(rowNumber_));
        return false;
    }
    ++rowNumber_;
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        row[i] = cellOf(query_->value(static_cast<int>(i)), columns_[i].type);
    return true;
}

SqliteTableWriter::SqliteTableWriter(const QString& fileName,
                                     const std::vector<TableColumn>& columns)
    : fileName_(fileName),
      pending_(fileName),
      connection_(std::make_unique<OwnSqliteConnection>("escritura")),
      columns_(columns) {
    QSqlDatabase db = connection_->database();
    db.setDatabaseName(pending_.path());
    if (!db.open())
        fail(db.lastError());
    QSqlQuery setup(db);
    // These give up SQLite's protection against crashes for speed, which is acceptable because the
    // database is still a temporary file. They come before the transaction, as SQLite does not
    // allow the synchronous setting to change inside one.
    setup.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    setup.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Only the last extension is removed: "ventas.2024.sqlite" gives the table "ventas.2024".
    const QString table = SqlIdentifier(QFileInfo(fileName).completeBaseName());
    QStringList definitions;
    QStringList names;
    QStringList marks;
    // The lists grow together in the order of columns_, so the placeholder at position i belongs
    // to column i when writeRow() binds by position.
    for (const TableColumn& column : columns_) {
        names << SqlIdentifier(column.name);
        definitions << names.last() + u' ' + SqlType(column);
        marks << QStringLiteral("?");
    }
    // SQLite refuses a table without columns or with a repeated column name, ignoring case, so
    // such a column list ends in fail() here.
    if (!setup.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(u", "))))
        fail(setup.lastError());
    // Without a transaction around them, each INSERT would be committed separately, which is far
    // slower.
    if (!db.transaction())
        fail(db.lastError());
    // Prepared only now because SQLite checks the table and its columns when it compiles the
    // statement.
    insert_ = std::make_unique<QSqlQuery>(db);
    if (!insert_->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, names.join(u", "), marks.join(u", "))))
        fail(insert_->lastError());
}

// Members go in reverse order of declaration: the statement, then the connection, then the pending
// file. Rows not committed by finish() are not kept.
SqliteTableWriter::~SqliteTableWriter() = default;

// The engine's errors in the words used for the register's database (a full or failing disk).
void SqliteTableWriter::fail(const QSqlError& error) const {
    ThrowWriteFailure(fileName_, DescribeSqlError(error.nativeErrorCode(), error.text()));
}

void SqliteTableWriter::writeRow(const TableRow& row) {
    // Every placeholder is bound again for each row, with NULL where the row is short, so no value
    // is carried over from the row before.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        insert_->bindValue(static_cast<int>(i), storedOf(i < row.size() ? row[i] : QVariant()));
    if (!insert_->exec())
        fail(insert_->lastError());
}

void SqliteTableWriter::finish() {
    // Each step clears the way for the next: the statement must be gone before the connection is
    // removed, and the database must be closed before its file is moved, which Windows can refuse
    // for an open file. No row can be written afterwards, as insert_ is null.
    insert_.reset();
    if (!connection_->database().commit())
        fail(connection_->database().lastError());
    connection_.reset();
    pending_.commit();
}

}  // namespace tarsell
