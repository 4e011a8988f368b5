// SPDX-License-Identifier: GPL-3.0-or-later

#include "reportwindows/designer/reportdesignerdialog.h"

#include "reports/preview/reportpreview.h"
#include "widgets/base/messages.h"

namespace tarsell::reports {

ReportDesignerDialog::ReportDesignerDialog(QWidget* owner) : QObject(owner), owner_(owner) {
    setObjectName(QStringLiteral("rdd"));
}

void ReportDesignerDialog::designNew() {
    ReportDocument document;
    run(document);
}

void ReportDesignerDialog::designFile(const QString& path) {
    ReportDocument document;
    QString error;
    if (!document.open(path, &error)) {
        // A file that is there but cannot be read is not replaced by an empty report.
        Messages::inform(error, QStringLiteral("Generador de informes"), MessageIcon::Error,
                         owner_);
        return;
    }
    run(document);
}

void ReportDesignerDialog::run(ReportDocument& document) {
    // The document belongs to the caller's stack frame, so current_ is set just for the length of
    // this call; once it is cleared below, currentFileName() returns an empty string again.
    current_ = &document;
    // ReportDocument::save stores the new path before it emits saved, so a slot on reportSaved()
    // already reads that path from currentFileName().
    const QMetaObject::Connection saved =
        connect(&document, &ReportDocument::saved, this, [this] { Q_EMIT reportSaved(); });
    {
        // The inner block ends the designer's life first, while the document, the connection and
        // current_ are still in place.
        ReportDesigner designer(document, settings_, owner_);
        if (session_) {
            session_(designer);
        } else {
            designer.exec();
        }
    }
    disconnect(saved);
    current_ = nullptr;
}

ReportPreview* ReportDesignerDialog::preview(const QString& path) {
    // Without a data source the preview runs over settings_.data; with one, the limits go along
    // and an error of the run comes back through the callback.
    if (!settings_.source) {
        return PreviewReportFile(path, settings_.data, owner_);
    }
    return PreviewReportFile(path, *settings_.source, settings_.limits, owner_,
                             [](const QString& message, QWidget* owner) {
                                 Messages::inform(message, QStringLiteral("Vista previa"),
                                                  MessageIcon::Error, owner);
                             });
}

}  // namespace tarsell::reports
