// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli informe: a report file printed to PDF, whole or one file per declaration record.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tarsell::cli {

namespace {

using namespace tarsell::reports;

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

// Lays the report out over the rows (the centre's data from `data`) and writes it, or throws
// with the engine's message.
void WritePdf(const Report& report, const QAbstractItemModel& rows, ReportDataSource& data,
              const QString& path) {
    ReportRun run(report, &rows);
    run.setOneRowSource(data);
    QString error;
    if (!run.layOut(&error) || !WriteReportPdf(run, path, &error)) {
        throw TarsellError(error);
    }
}

}  // namespace

void RunInforme(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("informe"), args);
    const QString pdf = arguments.value(QStringLiteral("--pdf")).value_or(QString());
    QString folder = arguments.value(QStringLiteral("--por-registro")).value_or(QString());
    if (arguments.positional().size() != 1 || pdf.isEmpty() == folder.isEmpty()) {
        throw TarsellError(
            QStringLiteral("informe necesita el fichero del informe y --pdf SALIDA.pdf o "
                           "--por-registro CARPETA.\n%1")
                .arg(Usage()));
    }
    QString reportPath = arguments.positional().first();
    const AppFolders folders = AppFolders::forApplication(context.appFolder);
    // A bare name is looked for in the report folder too.
    if (!QFileInfo::exists(reportPath) && QFileInfo(reportPath).fileName() == reportPath &&
        QFileInfo::exists(QDir(folders.reports).filePath(reportPath))) {
        reportPath = QDir(folders.reports).filePath(reportPath);
    }
    QString error;
    const std::optional<Report> report = LoadReport(reportPath, &error);
    if (!report) {
        throw TarsellError(
            error.isEmpty()
                ? QStringLiteral("No se pudo leer el informe %1.").arg(NativePath(reportPath))
                : error);
    }
    if (!pdf.isEmpty()) {
        RequireWritablePlace(pdf);
    } else {
        // The certificates appear all at once, as one folder renamed into place: the folder
        // named is new, or empty.
        folder = QFileInfo(QDir::cleanPath(folder)).absoluteFilePath();
        const QFileInfo target(folder);
        if (!target.absoluteDir().exists()) {
            throw TarsellError(
                QStringLiteral("No existe la carpeta %1.").arg(NativePath(target.absolutePath())));
        }
        if (target.exists() && !target.isDir()) {
            throw TarsellError(
                QStringLiteral("%1 es un fichero, no una carpeta.").arg(NativePath(folder)));
        }
        if (target.isDir() && !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot)) {
            throw TarsellError(
                QStringLiteral("La carpeta %1 no está vacía: los certificados se escriben todos "
                               "a la vez en una carpeta nueva o vacía.")
                    .arg(NativePath(folder)));
        }
    }

    const std::unique_ptr<SqlDeclarationStore> store = OpenReadOnlyStore(context);
    DatabaseDataSource data(*store, store->database(), QDate::currentDate());

    if (!pdf.isEmpty()) {
        ClearKilledWrites(pdf);
        ReportRun run(*report, data);
        if (!run.layOut(&error) || !WriteReportPdf(run, pdf, &error)) {
            throw TarsellError(error);
        }
        return;
    }

    // One certificate per family: the report over each declaration record on its own.
    if (!report->dataSet.isEmpty() &&
        report->dataSet.compare(kHaciendaDataSet, Qt::CaseInsensitive) != 0) {
        throw TarsellError(
            QStringLiteral("--por-registro solo sirve para informes de las declaraciones "
                           "(«%1»); este usa «%2».")
                .arg(kHaciendaDataSet, report->dataSet));
    }
    const std::unique_ptr<QAbstractItemModel> opened = data.open(kHaciendaDataSet, *report, &error);
    if (!opened) {
        throw TarsellError(error);
    }
    const auto& records = static_cast<const HaciendaModel&>(*opened);
    // Written into a pending folder beside the target; a failure or a kill leaves nothing.
    PendingFolder pending(QFileInfo(folder).absolutePath(), QFileInfo(folder).fileName());
    int written = 0;
    QSet<QString> names;
    for (int row = 0; row < records.rowCount(); ++row) {
        QString name = RecordFileName(records, row);
        for (int n = 2; names.contains(name.toCaseFolded()); ++n) {
            name = RecordFileName(records, row) + QStringLiteral(" (%1)").arg(n);
        }
        names.insert(name.toCaseFolded());
        const RowSubsetModel one(records, std::vector<int>{row});
        WritePdf(*report, one, data, pending.filePath(name + QStringLiteral(".pdf")));
        ++written;
    }
    pending.commitAs(folder);
    const QByteArray summary = QStringLiteral("%1 certificados escritos en %2\n")
                                   .arg(written)
                                   .arg(NativePath(folder))
                                   .toUtf8();
    Write(context.out, summary);
}

}  // namespace tarsell::cli
