// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QList>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Builders and fixtures the report suites share.
namespace tarsell::testing {

// A band `height` mm tall holding `elements`.
reports::ReportBand Band(double height, QList<reports::ReportElement> elements);

// A data set as a table: the given column names over the rows, each value as its edit data.
std::unique_ptr<QStandardItemModel> TableModel(const QStringList& columns,
                                               const QList<QVariantList>& rows);

// Makes the SQLite database `file` and runs `statements` in it: the tables a report's queries
// read. Answers the first error, empty when all went well.
QString WriteSqliteDatabase(const QString& file, const QStringList& statements);

// A `.QR2` titled `title` whose detail walks the query `sql` (its data set «datos»), one
// record a page, showing the query's column `column`.
QByteArray QueryReportXml(const QString& title, const QString& sql, const QString& column);

// The text of a PDF file as pdftotext lays it out; empty when it cannot be read.
QString PdfText(const QString& pdf);
// Its lines that hold anything, trimmed.
QStringList PdfLines(const QString& pdf);

// A report over `hacienda` whose detail shows, one line each, a record's code and fields that
// may hold nothing or zero: an empty text, a derived text, numbers, a date.
reports::Report HaciendaEdgesReport();

}  // namespace tarsell::testing
