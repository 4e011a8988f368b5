// SPDX-License-Identifier: GPL-3.0-or-later

#include "previewfixtures.h"

#include "reportfixtures.h"
#include "reports/preview/reportpreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace tarsell::testing {

// Finds the visible report previews among the application's top-level widgets, and turns one into
// text lines by exporting it while a timer answers the modal file dialog.
QList<reports::ReportPreview*> OpenPreviews() {
    QList<reports::ReportPreview*> previews;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<reports::ReportPreview*>(w); preview && w->isVisible()) {
            previews << preview;
        }
    }
    return previews;
}

QStringList PreviewLines(reports::ReportPreview& preview, const QString& pdf) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            answer.stop();
            // Typed, as a user does: selectFile() races with the dialog's own loading of the
            // folder it proposes.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(pdf);
            }
            // accept() is protected in QFileDialog but public in QDialog; it is virtual, so the
            // file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    // Must run before exportPdf(), since the dialog is answered during that call; a tick that
    // finds none waits another 20 ms.
    answer.start(20);
    preview.exportPdf();
    return PdfLines(pdf);
}

}  // namespace tarsell::testing
