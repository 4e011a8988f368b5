// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportfixtures.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace tarsell::testing {

// Builds report input (bands, table models, a SQLite file, report XML, a ready report) and reads
// the text back out of a PDF. The functions keep no state between calls, though
// WriteSqliteDatabase registers a fixed connection name while it runs. PdfLines filters what
// PdfText gets from the external pdftotext program.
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
            auto* item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            items << item;
        }
        // The model takes ownership of the items; a row longer than `columns` would widen the
        // table.
        model->appendRow(items);
    }
    return model;
}

QString WriteSqliteDatabase(const QString& file, const QStringList& statements) {
    const QString connection = QStringLiteral("preparar");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
            }
        }
        db.close();
    }
    // Comes after the inner block so that `db` and `query` are already destroyed: Qt warns about
    // removing a connection still in use.
    QSqlDatabase::removeDatabase(connection);
    return error;
}

QByteArray QueryReportXml(const QString& title, const QString& sql, const QString& column) {
    // Escaping keeps a query such as `a < 5` valid XML. The three-argument arg() substitutes in
    // one pass, so a `%2` inside the title or the SQL stays as written.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<tarsell-report version=\"1\"><title>%1</title>"
               "<data source=\"datos\"/><dataset name=\"datos\">%2</dataset>"
               "<band type=\"detail\" height=\"10\" new-page=\"true\">"
               "<field id=\"valor\" x=\"0\" y=\"0\" width=\"120\" height=\"6\" name=\"%3\"/>"
               "</band></tarsell-report>\n")
        .arg(title.toHtmlEscaped(), sql.toHtmlEscaped(), column.toHtmlEscaped())
        .toUtf8();
}

QString PdfText(const QString& pdf) {
    QProcess process;
    // The final "-" sends the text to standard output. If the program is not found, nothing starts
    // and the result is empty.
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList PdfLines(const QString& pdf) {
    QStringList lines;
    for (const QString& line : PdfText(pdf).split(u'\n')) {
        // trimmed() also strips the form feed pdftotext puts between pages, so a page's first line
        // compares like the others.
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

reports::Report HaciendaEdgesReport() {
    reports::Report report;
    report.title = QStringLiteral("Casos");
    report.dataSet = QStringLiteral("hacienda");
    reports::ReportBand detail;
    detail.heightMm = 40;
    double y = 0;
    for (const QString& expression :
         {QStringLiteral("\"Código \" + Codnin"), QStringLiteral("\"Nif [\" + Nif + \"]\""),
          QStringLiteral("\"Nombre [\" + ncompleton + \"]\""),
          QStringLiteral("\"Mens [\" + Mens + \"]\""),
          QStringLiteral("\"Fijos [\" + Fijos + \"]\""),
          QStringLiteral("\"Auto [\" + Auto + \"]\""),
          QStringLiteral("\"Nacido [\" + fecnac + \"]\"")}) {
        reports::ReportElement e;
        e.kind = reports::ElementKind::Expression;
        e.expression = expression;
        // Seven lines of 5 mm: the last starts at 30 and ends at 35, inside the 40 mm band.
        e.geometryMm = {0, y, 150, 5};
        detail.elements << e;
        y += 5;
    }
    report.detail = detail;
    return report;
}

}  // namespace tarsell::testing
