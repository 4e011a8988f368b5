#pragma once

#include <QList>
#include <QString>

namespace tarsell::reports {
class ReportPreview;
}

// What the suites that open report previews from windows share.
namespace tarsell::testing {

// The previews open on the screen.
QList<reports::ReportPreview*> OpenPreviews();

// The text of the preview's pages: written through its "Exportar a PDF..." (answering the
// file dialog as a user does) into `pdf`, then read back by pdftotext.
QString PreviewText(reports::ReportPreview& preview, const QString& pdf);

}  // namespace tarsell::testing
