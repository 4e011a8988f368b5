// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportdata.h"

#include <QString>
#include <functional>

class QWidget;

namespace tarsell {

class DataModule;

namespace reports {
class ReportPreview;
struct HaciendaOptions;
}  // namespace reports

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
// The same over the records `options` names (the families selected in a grid).
reports::ReportPreview* PreviewRegisterReport(const QString& fileName, DataModule& data,
                                              QWidget* parent,
                                              const reports::HaciendaOptions& options);

// The data sets of the windows that design and preview reports, over the database the
// application works on when the report runs (the user may have changed database since the
// window opened): `hacienda` is every record read then, as tarsell-cli informe and the print
// commands read it (a HaciendaModel: one read transaction, the shared cursor left where it
// is), and a report's own queries run read-only on that database.
class RegisterReportSource : public reports::ReportDataSource {
public:
    // The data module of the moment; null when no database is open.
    using Module = std::function<DataModule*()>;
    explicit RegisterReportSource(Module module);

    using ReportDataSource::open;
    std::unique_ptr<QAbstractItemModel> open(const QString& name, const reports::Report& report,
                                             const reports::DataRequest& request) override;

private:
    Module module_;
};

}  // namespace tarsell
