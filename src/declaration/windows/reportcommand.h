// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

namespace tarsell {

class DataModule;

namespace reports {
class ReportPreview;
}

// The reports the browsers print, by their file names in the report folder.
inline constexpr char16_t kListingReport[] = u"C003 - Tarsell.QR2";
inline constexpr char16_t kDetailedCertificateReport[] = u"C001 - Certificado AEAT DETALLADO.QR2";
inline constexpr char16_t kSummaryCertificateReport[] = u"C002 - Certificado AEAT RESUMIDO.QR2";

// Previews a report of the report folder (its name matched without regard to letter case)
// over every record of the declaration table, in the table's default order, read without
// moving the shared cursor. A missing or unreadable file does nothing visible; a table that
// cannot be read is reported. The preview (a top-level window that deletes itself when
// closed, and the records it shows with it, or with `parent`), or nullptr.
reports::ReportPreview* PreviewRegisterReport(const QString& fileName, DataModule& data,
                                              QWidget* parent);

}  // namespace tarsell
