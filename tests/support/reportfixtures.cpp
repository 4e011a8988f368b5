/*
 * Builds what report tests need as input: bands, in-memory tables and small SQLite databases. Each
 * function stands alone and hands its result to the caller, and the database one reports failure
 * through its text instead of failing the test.
 */
#include "reportfixtures.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tarsell::testing {

reports::ReportBand Band(double height, QList<reports::ReportElement> elements) {
    reports::ReportBand band;
    band.heightMm = height;
    band.elements = std::move(elements);
    return band;
}

std::unique_ptr<QStandardItemModel> TableModel(const QStringList& columns,
                                               const QList<QVariantList>& rows) {
    auto model = std::make_unique<QStandardItemModel>(0, columns.size());
    model->setHorizontalHeaderLabels(columns);
    for (const QVariantList& row : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& value : row) {
            // The model takes ownership of the items in appendRow(). Setting edit data keeps each
            // value's type, so numbers and dates do not become text.
            auto* item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            items << item;
        }
        model->appendRow(items);
    }
    return model;
}

QString WriteSqliteDatabase(const QString& file, const QStringList& statements) {
    const QString connection = QStringLiteral("preparar");
    QString error;
    {
        // The block ends the life of the database and query objects before removeDatabase(), since
        // Qt warns about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    // Stops at the first failure. Earlier statements stay in the file.
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

}  // namespace tarsell::testing
