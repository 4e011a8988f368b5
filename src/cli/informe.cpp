// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-cli informe: a report file printed to PDF, whole or one file per declaration record.

#include "cli/commands.h"
#include "core/appfolders.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "register/sqlstore.h"
#include "register/storelocation.h"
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

// The declaration records a report printed here keeps at most: enough for the rows of a page.
constexpr std::size_t kRecordWindow = 512;

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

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

// Lays the report out over the rows and writes it, or throws with the engine's message.
void WritePdf(const Report& report, const QAbstractItemModel& rows, const QString& path) {
    ReportRun run(report, &rows);
    QString error;
    if (!StreamReportPdf(run, path, &error)) {
        throw TarsellError(error);
    }
}

}  // namespace

void RunInforme(Context& context, const QStringList& args) {
    QString reportPath;
    QString pdf;
    QString folder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args.at(i);
        if (word == u"--pdf" || word == u"--por-registro") {
            if (i + 1 >= args.size()) {
                throw TarsellError(QStringLiteral("falta el valor de %1.\n%2").arg(word, Usage()));
            }
            (word == u"--pdf" ? pdf : folder) = args.at(++i);
        } else if (word.startsWith(u"--") || !reportPath.isEmpty()) {
            throw TarsellError(QStringLiteral("argumento no válido «%1».\n%2").arg(word, Usage()));
        } else {
            reportPath = word;
        }
    }
    if (reportPath.isEmpty() || pdf.isEmpty() == folder.isEmpty()) {
        throw TarsellError(
            QStringLiteral("informe necesita el fichero del informe y --pdf SALIDA.pdf o "
                           "--por-registro CARPETA.\n%1")
                .arg(Usage()));
    }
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
                ? QStringLiteral("No se pudo leer el informe %1.").arg(Native(reportPath))
                : error);
    }
    if (!pdf.isEmpty()) {
        const QFileInfo target(pdf);
        if (target.isDir()) {
            throw TarsellError(
                QStringLiteral("%1 es una carpeta, no un fichero.").arg(Native(pdf)));
        }
        if (!target.absoluteDir().exists()) {
            throw TarsellError(
                QStringLiteral("No existe la carpeta %1.").arg(Native(target.absolutePath())));
        }
    } else {
        // The certificates appear all at once, as one folder renamed into place: the folder
        // named is new, or empty.
        folder = QFileInfo(QDir::cleanPath(folder)).absoluteFilePath();
        const QFileInfo target(folder);
        if (!target.absoluteDir().exists()) {
            throw TarsellError(
                QStringLiteral("No existe la carpeta %1.").arg(Native(target.absolutePath())));
        }
        if (target.exists() && !target.isDir()) {
            throw TarsellError(
                QStringLiteral("%1 es un fichero, no una carpeta.").arg(Native(folder)));
        }
        if (target.isDir() && !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot)) {
            throw TarsellError(
                QStringLiteral("La carpeta %1 no está vacía: los certificados se escriben todos "
                               "a la vez en una carpeta nueva o vacía.")
                    .arg(Native(folder)));
        }
    }

    const StoreLocation location = context.database.isEmpty()
                                       ? StoreLocation::sqliteFolder(folders.data)
                                       : StoreLocation::parse(context.database);
    const std::unique_ptr<SqlDeclarationStore> store =
        OpenStore(location, SqlDeclarationStore::Access::ReadOnly);
    // The records are read as the pages are laid out and printed, never all held at once.
    DatabaseDataSource data(*store, store->database(), QDate::currentDate(),
                            HaciendaModel::Options{.window = kRecordWindow});

    if (!pdf.isEmpty()) {
        ClearKilledWrites(pdf);
        ReportRun run(*report, data);
        if (!StreamReportPdf(run, pdf, &error)) {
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
        WritePdf(*report, one, pending.filePath(name + QStringLiteral(".pdf")));
        ++written;
    }
    pending.commitAs(folder);
    const QByteArray summary = QStringLiteral("%1 certificados escritos en %2\n")
                                   .arg(written)
                                   .arg(Native(folder))
                                   .toUtf8();
    context.out.write(summary);
}

}  // namespace tarsell::cli
