// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli informe: a report file printed to PDF, whole or one file per declaration record.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "reports/engine/recordpdfs.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/engine/reportrun.h"

#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarsell::cli {

namespace {

using namespace tarsell::reports;

// The declaration records a report printed here keeps at most: enough for the rows of a page.
constexpr std::size_t kRecordWindow = 512;

// "3,12,40": the codes of the records a report is restricted to.
std::vector<std::int64_t> ParseCodes(const QString& text) {
    std::vector<std::int64_t> codes;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const qlonglong code = part.trimmed().toLongLong(&ok);
        if (!ok || code < 0) {
            throw TarsellError(
                QStringLiteral("«%1» no es un código de registro: --registros lleva códigos "
                               "separados por comas (--registros 3,12,40).")
                    .arg(part.trimmed()));
        }
        codes.push_back(code);
    }
    return codes;
}

QString CodesText(const std::vector<std::int64_t>& codes) {
    QStringList texts;
    for (const std::int64_t code : codes) {
        texts << QString::number(code);
    }
    return texts.join(QStringLiteral(", "));
}

}  // namespace

void RunInforme(Context& context, const QStringList& args) {
    const OrderArguments arguments(QStringLiteral("informe"), args);
    const QString pdf = arguments.value(QStringLiteral("--pdf")).value_or(QString());
    QString folder = arguments.value(QStringLiteral("--por-registro")).value_or(QString());
    HaciendaOptions options;  // --registros: only those records
    if (const std::optional<QString> codes = arguments.value(QStringLiteral("--registros"))) {
        options.codes = ParseCodes(*codes);
    }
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
    const Report report = LoadReport(reportPath);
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
    // The records are read as the pages are laid out and printed, never all held at once.
    DatabaseDataSource data(*store, store->database(), QDate::currentDate(),
                            HaciendaOptions{.codes = {}, .window = kRecordWindow});
    // --registros: those records, read once; every code named must be one, as a mistyped one
    // would silently print less.
    std::optional<HaciendaModel> named;
    std::optional<ModelDataSource> namedData;
    if (options.codes) {
        named.emplace(*store, QDate::currentDate(), options);
        if (const std::vector<std::int64_t>& missing = named->missingCodes(); !missing.empty()) {
            throw TarsellError(
                (missing.size() == 1
                     ? QStringLiteral("No hay ningún registro con el código %1 en %2.")
                     : QStringLiteral("No hay registros con los códigos %1 en %2."))
                    .arg(CodesText(missing), NativePath(store->location())));
        }
        namedData.emplace(*named, [&store] { return store->database(); });
    }
    ReportDataSource& source = namedData ? static_cast<ReportDataSource&>(*namedData) : data;

    if (!pdf.isEmpty()) {
        ReportRun run(report, source);
        StreamReportPdf(run, pdf);
        return;
    }

    // One certificate per family: the report over each declaration record on its own.
    if (!report.dataSet.isEmpty() &&
        report.dataSet.compare(kHaciendaDataSet, Qt::CaseInsensitive) != 0) {
        throw TarsellError(
            QStringLiteral("--por-registro solo sirve para informes de las declaraciones "
                           "(«%1»); este usa «%2».")
                .arg(kHaciendaDataSet, report.dataSet));
    }
    std::unique_ptr<QAbstractItemModel> opened;
    if (!named) {
        opened = data.open(kHaciendaDataSet, report);
    }
    const auto& records = named ? *named : static_cast<const HaciendaModel&>(*opened);
    // Written into a pending folder beside the target; a failure or a kill leaves nothing.
    PendingFolder pending(QFileInfo(folder).absolutePath(), QFileInfo(folder).fileName());
    WritePerRecordPdfs(report, records, PerRecordFileNames(records), pending.path(), &data);
    const int written = records.rowCount();
    pending.commitAs(folder);
    const QByteArray summary = QStringLiteral("%1 certificados escritos en %2\n")
                                   .arg(written)
                                   .arg(NativePath(folder))
                                   .toUtf8();
    Write(context.out, summary);
}

}  // namespace tarsell::cli
