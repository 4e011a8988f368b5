// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarsell::reports {
class ReportPreview;
}

// What the suites that open report previews from windows share.
namespace tarsell::testing {

// The previews open on the screen.
QList<reports::ReportPreview*> OpenPreviews();

// The lines the preview's pages print, trimmed, blank ones left out: written through its
// "Exportar a PDF..." (answering the file dialog as a user does) into `pdf`, then read back
// by pdftotext.
QStringList PreviewLines(reports::ReportPreview& preview, const QString& pdf);

}  // namespace tarsell::testing
