#include "declaration/reportcommand.h"

#include "data/appfolders.h"
#include "data/datamodule.h"
#include "data/error.h"
#include "declaration/registerreportmodel.h"
#include "framework/messages.h"
#include "framework/utilities.h"
#include "reports/preview/reportpreview.h"

#include <QFileInfo>
#include <memory>

namespace tarsell {

reports::ReportPreview* PreviewRegisterReport(const QString& fileName, DataModule& data,
                                              QWidget* parent) {
    const QString path = ResolvePathCase(Folders().reports + u'/' + fileName);
    // Checked before the records are read: a missing report costs nothing and says nothing.
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    std::unique_ptr<RegisterReportModel> records;
    try {
        records = std::make_unique<RegisterReportModel>(data.store(), data.hacienda().today());
    } catch (const TarsellError& error) {
        Messages::showError(error.message(), parent);
        return nullptr;
    }
    reports::ReportPreview* preview = reports::PreviewReportFile(path, records.get(), parent);
    if (preview) {
        // The records live as long as the pages that show them.
        records.release()->setParent(preview);
    }
    return preview;
}

}  // namespace tarsell
