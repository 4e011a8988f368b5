// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"
#include "reports/engine/reportrun.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QListView;
class QScrollArea;
class QSpinBox;

namespace tarsell::reports {

class PageThumbnails;

// The print preview of a laid-out report: a top-level window, not modal, that shows one page
// at a time (only the page looked at is painted) beside a list of small pages (painted as
// they scroll into sight), with page navigation, zoom, "Imprimir" and "Exportar a PDF". It
// deletes itself when closed.
class ReportPreview : public QMainWindow {
    Q_OBJECT

public:
    // The model is not owned and must outlive the window.
    ReportPreview(Report report, const QAbstractItemModel* model, QWidget* parent = nullptr);
    // The report's own data set, read from `data` (not owned; it must outlive the window).
    ReportPreview(Report report, ReportDataSource& data, QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setLimits(const ReportLimits& limits) { run_->setLimits(limits); }

    // Lays the report out, showing a progress window with "Cancelar" while it takes long (busy
    // while the data set is read, then counting the records); throws the engine's TarsellError
    // when it cannot run (ReportCancelled when cancelled there, the query stopped).
    void layOut();

    int pageCount() const { return run_->pageCount(); }
    int currentPage() const { return page_; }
    void showPage(int page);
    // Zoom as a percentage of the real size; 0: whole page, -1: page width.
    void setZoom(int percent);

    // Through the system's print dialog; the printer set-up lasts only for this printing.
    void print();
    // To a PDF file the user chooses; the whole file or none.
    void exportPdf();

    const PageThumbnails& thumbnails() const { return *thumbnails_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ReportPreview(Report report, QWidget* parent);
    void build();
    void buildToolBar();
    void buildThumbnailList();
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
    PageThumbnails* thumbnails_ = nullptr;
    QListView* thumbnailList_ = nullptr;
};

// The folder "Exportar a PDF" proposes: the user's documents folder, or where exports go in the
// application folder ("exportar") when the desktop has none, or the user's home.
QString ProposedPdfFolder();

// Loads a report file and opens its preview, maximised. A file that cannot be loaded shows
// nothing and reports nothing; an error while the report runs is shown in a message (naming
// the element and the cause) and no preview stays open; a run the user cancels ends without
// a word. The window, or nullptr.
ReportPreview* PreviewReportFile(const QString& path, const QAbstractItemModel* model,
                                 QWidget* parent = nullptr);
// How the error of a run reaches the user (the application's message service); a plain
// message box when none is given.
using ShowRunError = std::function<void(const QString& message, QWidget* parent)>;
// The same over the data set the report names, read from `data` within `limits`.
ReportPreview* PreviewReportFile(const QString& path, ReportDataSource& data,
                                 const ReportLimits& limits = {}, QWidget* parent = nullptr,
                                 const ShowRunError& showError = {});

}  // namespace tarsell::reports
