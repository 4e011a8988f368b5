// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/familycertificates.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "core/pendingfile.h"
#include "declaration/core/yearchecktexts.h"
#include "declaration/windows/reportcommand.h"
#include "register/datamodule.h"
#include "reports/engine/recordpdfs.h"
#include "reports/engine/reportdata.h"
#include "reports/engine/reportfile.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarsell {

namespace {

// Previews or saves the detailed certificates of families. The preview collects the codes of the
// selected rows and hands them to the register report as a filter. The save writes one PDF per
// record: it loads the report, asks for a folder, reads the records once, asks before replacing
// files, writes everything into a pending folder and moves the files into place only when all are
// done. Problems and cancellations are reported with messages under one caption, and the save then
// answers 0.
const QString kCaption = QStringLiteral("Certificados de hacienda");

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString DetailedReportPath() {
    return ResolvePathCase(Folders().reports + u'/' +
                           QString::fromUtf16(kDetailedCertificateReport));
}

// The names listed in a message: the first few, then how many more.
QString NameList(const QStringList& names) {
    // With 7 names the text lists five and ends in " y 2 más"; with exactly 5 nothing is added.
    constexpr int kShown = 5;
    QString text = QStringList(names.mid(0, kShown)).join(QStringLiteral(", "));
    if (names.size() > kShown) {
        text += QStringLiteral(" y %1 más").arg(names.size() - kShown);
    }
    return text;
}

// The files of `folder` that the PDFs would replace; nothing when the user lets them go.
// Answers false when the save must not go on.
bool MayReplace(const QString& folder, const QStringList& names, QWidget* parent) {
    QStringList existing;
    for (const QString& name : names) {
        // Links are followed here, so a link to a folder is refused like a folder. One such clash
        // stops the whole save, because a file cannot take a folder's place.
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isDir()) {
            Messages::inform(
                QStringLiteral("En la carpeta %1 hay una carpeta llamada «%2», el nombre del "
                               "certificado de una familia. No se ha guardado ningún "
                               "certificado: elija otra carpeta.")
                    .arg(Native(folder), name),
                kCaption, MessageIcon::Warning, parent);
            return false;
        }
        // exists() is false for a link whose target is gone, so the second test makes sure that
        // such a link is not replaced without asking either.
        if (file.exists() || file.isSymLink()) {
            existing << name;
        }
    }
    // With nothing to replace the save goes on without a question.
    if (existing.isEmpty()) {
        return true;
    }
    const QString question = existing.size() == 1
                                 ? QStringLiteral(
                                       "En la carpeta %1 ya hay un fichero con el nombre de un "
                                       "certificado: %2. ¿Reemplazarlo?")
                                       .arg(Native(folder), NameList(existing))
                                 : QStringLiteral(
                                       "En la carpeta %1 ya hay %2 ficheros con los nombres de los "
                                       "certificados: %3. ¿Reemplazarlos?")
                                       .arg(Native(folder))
                                       .arg(existing.size())
                                       .arg(NameList(existing));
    return Messages::askBeforeDestroying(question, kCaption, parent);
}

}  // namespace

void PreviewSelectedFamilies(DataModule& data, const QList<int>& rows, QWidget* parent) {
    if (rows.isEmpty()) {
        Messages::inform(QStringLiteral("Seleccione en la tabla las familias cuyo certificado "
                                        "quiere imprimir."),
                         kCaption, MessageIcon::Information, parent);
        return;
    }
    reports::HaciendaOptions options;
    // Creates the list, empty, before the loop adds to it; codes holds no list until then.
    options.codes.emplace();
    DeclarationDataset& dataset = data.hacienda();
    for (const int row : rows) {
        // The rows are positions in the shared dataset, not in a sorted or filtered grid, so the
        // caller has to pass source rows.
        const DeclarationRecord& record = dataset.recordAt(row);
        const QString code = RecordCodeText(record);
        // A single record without a code calls off the whole preview, so the user does not get a
        // print that silently lacks one of the selected families.
        if (code.isEmpty()) {
            Messages::inform(
                QStringLiteral("El registro de %1 no tiene código, y el certificado de una "
                               "familia se busca por él. Póngale uno con «Comprobar datos» "
                               "en «Modelo 233».")
                    .arg(ChildName(record)),
                kCaption, MessageIcon::Warning, parent);
            return;
        }
        // The text form above serves only to detect a missing code; the report is filtered by the
        // number, as a whole value.
        options.codes->push_back(static_cast<std::int64_t>(record.number(FieldId::Codnin)));
    }
    PreviewRegisterReport(QString::fromUtf16(kDetailedCertificateReport), data, parent, options);
}

// Returns an empty string when the user cancels, which SavePdfPerFamily() takes as giving up
// without a message.
QString ChooseFolderWithDialog(QWidget* parent, const QString& proposed) {
    return QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Carpeta donde guardar un PDF por familia"), proposed);
}

// Answers how many certificates were saved, or 0 for every early end. The report is found and
// loaded before the folder is asked for, so the user does not choose one in vain.
int SavePdfPerFamily(DataModule& data, QWidget* parent, const FolderChooser& chooseFolder) {
    const QString reportPath = DetailedReportPath();
    if (!QFileInfo(reportPath).isFile()) {
        Messages::inform(
            QStringLiteral("No está el certificado detallado (%1) en la carpeta de "
                           "informes %2.")
                .arg(QString::fromUtf16(kDetailedCertificateReport), Native(Folders().reports)),
            kCaption, MessageIcon::Warning, parent);
        return 0;
    }
    // Optional so that it can be declared outside the try block that fills it and still be used
    // further down.
    std::optional<reports::Report> report;
    try {
        report = reports::LoadReport(reportPath);
    } catch (const TarsellError& failure) {
        Messages::showError(failure.message(), parent);
        return 0;
    }
    const QString exports = QDir(Folders().application).filePath(QStringLiteral("exportar"));
    // The "exportar" folder is proposed only if it already exists; otherwise the dialog starts
    // from the application folder.
    const QString folder =
        chooseFolder(parent, QDir(exports).exists() ? exports : Folders().application);
    if (folder.isEmpty()) {
        return 0;
    }
    try {
        // One read of the table: the names asked about are the names written.
        const reports::HaciendaModel records(data.store(), data.hacienda().today());
        // Must come before names.constFirst() below, which needs at least one name.
        if (records.rowCount() == 0) {
            Messages::inform(QStringLiteral("No hay registros: no se ha guardado ningún "
                                            "certificado."),
                             kCaption, MessageIcon::Information, parent);
            return 0;
        }
        const QStringList names = reports::PerRecordFileNames(records);
        if (!MayReplace(folder, names, parent)) {
            return 0;
        }
        // Lives outside the block so that the outcome can be told after the pending folder and the
        // progress window are gone.
        bool complete = false;
        {
            // The pending folder lives in the chosen one: it is gone before anything is said,
            // so the user never finds it there.
            PendingFolder pending(folder, names.constFirst());
            QProgressDialog progress(QStringLiteral("Guardando los certificados..."),
                                     QStringLiteral("Cancelar"), 0, records.rowCount(), parent);
            progress.setObjectName(QStringLiteral("progresopdf"));
            progress.setWindowTitle(kCaption);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(0);
            progress.setAutoReset(false);
            // With a minimum duration of 0, setting the first value brings the window up at once,
            // before the first certificate is ready.
            progress.setValue(0);
            // The centre's data from the register the records come from.
            reports::ModelDataSource centre(
                records, [&data] { return reports::StoreConnection(data.store()); });
            complete = reports::WritePerRecordPdfs(
                *report, records, names, pending.path(), &centre, [&progress](int done, int total) {
                    progress.setLabelText(
                        QStringLiteral("Guardados %1 de %2 certificados...").arg(done).arg(total));
                    // The window is modal, so this also processes events and lets a click on the
                    // cancel button reach the test on the next line.
                    progress.setValue(done);
                    return !progress.wasCanceled();
                });
            // Catches a cancellation that the writer did not act on, for instance one made as the
            // last certificate was reported.
            complete = complete && !progress.wasCanceled();
            progress.hide();
            if (complete) {
                // Until this step the chosen folder holds none of the certificates under their
                // final names, so a cancelled run replaces nothing. The progress window is already
                // hidden, as the move can no longer be cancelled.
                pending.moveFilesInto(folder, names);
            }
        }
        if (!complete) {
            Messages::inform(QStringLiteral("Cancelado: no se ha guardado ningún certificado."),
                             kCaption, MessageIcon::Information, parent);
            return 0;
        }
        Messages::inform((names.size() == 1 ? QStringLiteral("Guardado 1 certificado en %2.")
                                            : QStringLiteral("Guardados %1 certificados en %2."))
                             .arg(names.size())
                             .arg(Native(folder)),
                         kCaption, MessageIcon::Information, parent);
        return static_cast<int>(names.size());
    } catch (const TarsellError& failure) {
        Messages::showError(
            failure.message() + QStringLiteral(" No se ha guardado ningún certificado."), parent);
        return 0;
    }
}

}  // namespace tarsell
