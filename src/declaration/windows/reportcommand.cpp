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
#include <utility>

namespace tarsell {

namespace {

// What a preview of the register reads, kept as long as its pages: the records for
// `hacienda`, and the report's own queries on the application's database.
class RegisterReportData : public QObject {
public:
    RegisterReportData(DataModule& data, const reports::HaciendaOptions& options)
        : records_(data.store(), data.hacienda().today(), options),
          source_(records_, [&data] { return reports::StoreConnection(data.store()); }) {}

    reports::ReportDataSource& source() { return source_; }

private:
    reports::HaciendaModel records_;
    reports::ModelDataSource source_;
};

}  // namespace

RegisterReportSource::RegisterReportSource(Module module) : module_(std::move(module)) {}

std::unique_ptr<QAbstractItemModel> RegisterReportSource::open(
    const QString& name, const reports::Report& report, const reports::DataRequest& request) {
    DataModule* data = module_ ? module_() : nullptr;
    if (data == nullptr) {
        throw TarsellError(QStringLiteral("no hay ninguna base de datos abierta"));
    }
    reports::DatabaseDataSource source(data->store(), reports::StoreConnection(data->store()),
                                       data->hacienda().today());
    return source.open(name, report, request);
}

reports::ReportPreview* PreviewRegisterReport(const QString& fileName, DataModule& data,
                                              QWidget* parent) {
    return PreviewRegisterReport(fileName, data, parent, reports::HaciendaOptions());
}

reports::ReportPreview* PreviewRegisterReport(const QString& fileName, DataModule& data,
                                              QWidget* parent,
                                              const reports::HaciendaOptions& options) {
    const QString path = ResolvePathCase(Folders().reports + u'/' + fileName);
    // Checked before the records are read: a missing report costs nothing and says nothing.
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    std::unique_ptr<RegisterReportData> read;
    try {
        read = std::make_unique<RegisterReportData>(data, options);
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
