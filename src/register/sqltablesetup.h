// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "register/sqlschema.h"
#include "register/sqlstore.h"

#include <QSqlDatabase>
#include <QString>

class QSqlRecord;

namespace tarsell {

// Makes the declaration table of a newly opened connection fit for use: creates it when
// missing, checks its columns and gives back what a table from an older version or another
// tool lacks (row versions, unique codes, PostgreSQL's change notices). Read-only, nothing is
// created or changed, but a table that cannot be used is still an error.
class DeclarationTableSetup {
public:
    // The connection is not owned and must be open.
    DeclarationTableSetup(QSqlDatabase& db, SqlDialect dialect, SqlDeclarationStore::Access access,
                          const QString& location);

    void ensureSchema();

private:
    QString createTableStatement() const;
    bool tableExists();
    QSqlRecord tableColumns();
    bool hasUniqueCodnin();
    void ensureUniqueCodnin();
    void ensureChangeNotices();

    QSqlDatabase& db_;
    SqlDialect dialect_;
    SqlDeclarationStore::Access access_;
    QString location_;  // for messages
};

}  // namespace tarsell
