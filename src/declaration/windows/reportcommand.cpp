// SPDX-License-Identifier: GPL-3.0-or-later

#include "declaration/windows/reportcommand.h"

#include "core/appfolders.h"
#include "core/error.h"
#include "register/datamodule.h"
#include "reports/engine/reportdata.h"
#include "reports/preview/reportpreview.h"
#include "widgets/base/messages.h"
#include "widgets/base/utilities.h"

#include <QFileInfo>
#include <memory>

namespace tarsell {

namespace {

// What a preview of the register reads, kept as long as its pages: the records for
// `hacienda`, and the report's own queries on the application's database.
class RegisterReportData : public QObject {
public:
    explicit RegisterReportData(DataModule& data)
        : records_(data.store(), data.hacienda().today()),
          source_(records_, [&data] { return reports::StoreConnection(data.store()); }) {}

    reports::ReportDataSource& source() { return source_; }

private:
    reports::HaciendaModel records_;
    reports::ModelDataSource source_;
};

}  // namespace

reports::ReportPreview* PreviewRegisterReport(const QString& fileName, DataModule& data,
                                              QWidget* parent) {
    const QString path = ResolvePathCase(Folders().reports + u'/' + fileName);
    // Checked before the records are read: a missing report costs nothing and says nothing.
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    std::unique_ptr<RegisterReportData> read;
    try {
        read = std::make_unique<RegisterReportData>(data);
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), parent);
        return nullptr;
    }
    reports::ReportPreview* preview = reports::PreviewReportFile(
        path, read->source(), reports::ReportLimits(), parent,
        [](const QString& message, QWidget* owner) {
            Messages::inform(message, QStringLiteral("Vista previa"), MessageIcon::Error, owner);
        });
    if (preview) {
        read.release()->setParent(preview);
    }
    return preview;
}

}  // namespace tarsell
