// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/fields.h"

#include <QString>
#include <vector>

namespace tarsell {

// The SQL shape of the declaration table, shared by every way of reaching it.

// The database engines the table lives in; their statements differ in a few places.
enum class SqlDialect { Sqlite, Postgres };

// Stored fields other than the counter, in the dataset's order: the columns every statement
// writes and reads after "Auto".
const std::vector<FieldId>& DataColumns();

QString QuotedName(FieldId id);

// The row version: not a field of the dataset, counted up by every update so that a write
// based on an old reading is refused.
inline const QString kVersionColumn = QStringLiteral("\"Version\"");

// SELECT "Auto", the data columns and "Version" of the records whose counters fill `count`
// placeholders.
QString SelectByCountersStatement(int count);

// INSERT of the data columns; with `returning`, the statement answers the new counter.
QString InsertStatement(bool returning);

// The reason of a database error, from the engine's code and text, in words a user can act on.
QString DescribeSqlError(const QString& nativeCode, const QString& text);
// Whether the error refuses the record's values (a constraint or a value the column cannot
// take) rather than telling of a fault of the database.
bool IsRecordRefusal(const QString& nativeCode, const QString& text);
// Throws "No se pudo ACTION: reason." as a RecordRefusedError or a TarsellError, as the
// error is.
[[noreturn]] void ThrowSqlError(const QString& action, const QString& nativeCode,
                                const QString& text);

inline const QString kDeclarationTable = QStringLiteral("aeat2018");

}  // namespace tarsell
