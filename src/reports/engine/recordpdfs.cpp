// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/recordpdfs.h"

#include "core/error.h"
#include "core/faultpoint.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace tarsell::reports {

namespace {

// A file name any system accepts: no separators, reserved or control characters, no dots or
// blanks at the ends.
QString SafeFileName(QString name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(forbidden, QStringLiteral("_"));
    name = name.simplified();
    while (name.endsWith(u'.') || name.endsWith(u' ')) {
        name.chop(1);
    }
    return name.left(150);
}

QString RecordFileName(const HaciendaModel& model, int row) {
    const DeclarationRecord& record = model.record(row);
    const QString code = QString::number(static_cast<qlonglong>(record.number(FieldId::Codnin)));
    const QString child = DerivedText(record, FieldId::ncompleton).value_or(QString());
    return SafeFileName(child.trimmed().isEmpty() ? code : code + QStringLiteral(" - ") + child);
}

}  // namespace

QStringList PerRecordFileNames(const HaciendaModel& records) {
    QStringList files;
    QSet<QString> names;
    for (int row = 0; row < records.rowCount(); ++row) {
        const QString base = RecordFileName(records, row);
        QString name = base;
        for (int n = 2; names.contains(name.toCaseFolded()); ++n) {
            name = base + QStringLiteral(" (%1)").arg(n);
        }
        names.insert(name.toCaseFolded());
        files << name + QStringLiteral(".pdf");
    }
    return files;
}

bool WritePerRecordPdfs(const Report& report, const HaciendaModel& records,
                        const QStringList& names, const QString& folder,
                        ReportDataSource* oneRowSource,
                        const std::function<bool(int done, int total)>& progress) {
    const int total = records.rowCount();
    for (int row = 0; row < total; ++row) {
        const QString path = QDir(folder).filePath(names.at(row));
        if (FaultPoint("record-pdf-error", row + 1)) {
            throw TarsellError(QStringLiteral("No se pudo escribir %1.").arg(names.at(row)));
        }
        const RowSubsetModel one(records, std::vector<int>{row});
        ReportRun run(report, &one);
        if (oneRowSource) {
            run.setOneRowSource(*oneRowSource);
        }
        run.layOut();
        WriteReportPdf(run, path);
        if (progress && !progress(row + 1, total)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarsell::reports
