#pragma once

#include "reports/engine/reportmodel.h"
#include "reports/engine/reportrun.h"

#include <QMainWindow>
#include <memory>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace tarsell::reports {

// The print preview of a laid-out report: a top-level window, not modal, that shows one page
// at a time (only the page looked at is painted), with page navigation, zoom, "Imprimir" and
// "Guardar PDF". It deletes itself when closed.
class ReportPreview : public QMainWindow {
    Q_OBJECT

public:
    // The model is not owned and must outlive the window.
    ReportPreview(Report report, const QAbstractItemModel* model, QWidget* parent = nullptr);

    // Lays the report out; false and the engine's message when it cannot run.
    bool layOut(QString* error);

    int currentPage() const { return page_; }
    void showPage(int page);
    // Zoom as a percentage of the real size; 0: whole page, -1: page width.
    void setZoom(int percent);

    void print();
    void savePdf();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolBar();
    void render();
    double dotsPerInch() const;

    Report report_;
    std::unique_ptr<ReportRun> run_;
    int page_ = 0;
    int zoom_ = 0;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* sheet_ = nullptr;
};

// Loads a report file and opens its preview, maximised. A file that cannot be loaded shows
// nothing and reports nothing; an error while the report runs is shown in a message (naming
// the element and the cause) and no preview stays open. The window, or nullptr.
ReportPreview* PreviewReportFile(const QString& path, const QAbstractItemModel* model,
                                 QWidget* parent = nullptr);

}  // namespace tarsell::reports
