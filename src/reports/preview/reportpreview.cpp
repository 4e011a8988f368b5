// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/preview/reportpreview.h"

#include "core/appfolders.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"
#include "reports/preview/pagethumbnails.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>

namespace tarsell::reports {

namespace {

// Lays out a report and lets the user page through it, zoom, print and export it from one window.
// PreviewReportFile() loads the file and builds the window, and layOut() fills run_ before the
// window is first shown. After that showPage() and setZoom() settle page_ and zoom_, and render()
// paints that single page on a label. The toolbar, the page box and the thumbnail list all lead to
// showPage(), which brings the other controls into step without looping back. Printing and export
// hand the same run_ to the output functions.
constexpr int kWholePage = 0;
// Zoom modes share one int with the percentages, so they must stay at or below zero: resizeEvent()
// tells them apart with zoom_ <= 0.
constexpr int kPageWidth = -1;
// A layout shorter than this shows no progress window at all.
constexpr int kProgressDelayMs = 400;

}  // namespace

ReportPreview::ReportPreview(Report report, QWidget* parent)
    : QMainWindow(parent, Qt::Window), report_(std::move(report)) {
    setObjectName("ReportPreview");
    // Closing the window deletes it, so it has to be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(report_.title.isEmpty()
                       ? QStringLiteral("Vista previa")
                       : QStringLiteral("Vista previa - %1").arg(report_.title));
}

ReportPreview::ReportPreview(Report report, const QAbstractItemModel* model, QWidget* parent)
    : ReportPreview(std::move(report), parent) {
    // Built from the member report_, since the parameter has already been moved from. It must
    // exist before build(), which dereferences run_ for the thumbnail model.
    run_ = std::make_unique<ReportRun>(report_, model);
    build();
}

ReportPreview::ReportPreview(Report report, ReportDataSource& data, QWidget* parent)
    : ReportPreview(std::move(report), parent) {
    run_ = std::make_unique<ReportRun>(report_, data);
    build();
}

void ReportPreview::build() {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("paginas");
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    sheet_ = new QLabel(scroll_);
    sheet_->setObjectName("hoja");
    scroll_->setWidget(sheet_);
    // Creates thumbnailList_, so it has to run before the layout below takes that widget in.
    buildThumbnailList();

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(thumbnailList_);
    layout->addWidget(scroll_, 1);
    setCentralWidget(central);
    buildToolBar();
}

ReportPreview::~ReportPreview() {
    // The list goes before the pictures it shows.
    if (thumbnailList_) {
        // Members such as run_ are destroyed right after this body, but the child list and its
        // model only later, in the base class destructors. A view still attached to the model
        // could then ask for pages of a run that is gone.
        thumbnailList_->setModel(nullptr);
    }
}

void ReportPreview::buildThumbnailList() {
    thumbnails_ = new PageThumbnails(*run_, this);
    thumbnailList_ = new QListView(this);
    thumbnailList_->setObjectName("miniaturas");
    // Icon mode puts the caption under the picture, but by default it flows left to right, wraps
    // and lets items be dragged. The next calls turn that into a single fixed column, and they
    // follow this one because it resets such settings.
    thumbnailList_->setViewMode(QListView::IconMode);
    thumbnailList_->setFlow(QListView::TopToBottom);
    thumbnailList_->setWrapping(false);
    thumbnailList_->setMovement(QListView::Static);
    thumbnailList_->setResizeMode(QListView::Adjust);
    // Every item as tall as the first: the view asks only the pages in sight for pictures.
    thumbnailList_->setUniformItemSizes(true);
    thumbnailList_->setIconSize(thumbnails_->pictureSize());
    thumbnailList_->setSpacing(6);
    // Without focus the list does not take Page Up, Home and similar keys for its own navigation;
    // they stay with the toolbar's shortcuts.
    thumbnailList_->setFocusPolicy(Qt::NoFocus);
    thumbnailList_->setBackgroundRole(QPalette::Mid);
    thumbnailList_->setModel(thumbnails_);
    // An item is 110 + 16 = 126 pixels wide, or 138 with the spacing of 6 on both sides. The
    // list's 158 pixels leave 20 for the frame and the scroll bar.
    thumbnailList_->setFixedWidth(PageThumbnails::kWidth + 48);
    // Connected after setModel(), which creates the selection model; a later setModel() would
    // bring a new one without this connection.
    connect(thumbnailList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    showPage(current.row());
                }
            });
}

void ReportPreview::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Vista previa"));
    bar->setObjectName("barraVistaPrevia");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a button whose shortcuts also work as window keys. The tooltip names just the first
    // shortcut, so "Primera" shows Home and not Ctrl+Home.
    const auto action = [&](const QString& name, const QString& text,
                            const QList<QKeySequence>& keys, auto slot) {
        QAction* a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setToolTip(keys.isEmpty() ? text
                                     : QStringLiteral("%1 (%2)").arg(
                                           text, keys.front().toString(QKeySequence::NativeText)));
        return a;
    };
    action("imprimir", QStringLiteral("Imprimir..."), {QKeySequence::Print}, [this] { print(); });
    action("exportarPdf", QStringLiteral("Exportar a PDF..."), {QKeySequence::Save},
           [this] { exportPdf(); });
    bar->addSeparator();
    action("primera", QStringLiteral("« Primera"),
           {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)},
           [this] { showPage(0); });
    // No bounds check is needed here or in "Siguiente": showPage() clamps, so going back from page
    // 0 passes -1 and stays on 0.
    action("anterior", QStringLiteral("‹ Anterior"), {QKeySequence(Qt::Key_PageUp)},
           [this] { showPage(page_ - 1); });
    bar->addWidget(new QLabel(QStringLiteral(" Página "), bar));
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName("pagina");
    pageBox_->setMinimum(1);
    pageBox_->setKeyboardTracking(false);  // "12" goes to page 12, not to 1 and then 12
    bar->addWidget(pageBox_);
    pageCountLabel_ = new QLabel(bar);
    bar->addWidget(pageCountLabel_);
    // The box counts from 1 and page_ from 0. showPage() blocks the box's signals while it writes
    // the number back, so this does not call itself.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    action("siguiente", QStringLiteral("Siguiente ›"), {QKeySequence(Qt::Key_PageDown)},
           [this] { showPage(page_ + 1); });
    action("ultima", QStringLiteral("Última »"),
           {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)},
           [this] { showPage(run_->pageCount() - 1); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Zoom "), bar));
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName("zoom");
    zoomBox_->addItem(QStringLiteral("Página entera"), kWholePage);
    zoomBox_->addItem(QStringLiteral("Ancho de página"), kPageWidth);
    // The number travels as item data and the text is only for show, so setZoom() can find an
    // entry by its value.
    for (int percent : {50, 75, 100, 125, 150, 200, 300}) {
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    }
    bar->addWidget(zoomBox_);
    // Connected after the entries are added: the first one added becomes current, and would
    // otherwise call setZoom() while the window is still being built. That entry, whole page,
    // matches the initial zoom_ of 0.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(zoomBox_->itemData(index).toInt()); });
    bar->addSeparator();
    action("cerrar", QStringLiteral("Cerrar"), {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
}

bool ReportPreview::layOut(QString* error) {
    QProgressDialog progress(QStringLiteral("Preparando las páginas del informe..."),
                             QStringLiteral("Cancelar"), 0, 1,
                             parentWidget() ? parentWidget() : this);
    progress.setObjectName("progreso");
    progress.setWindowTitle(windowTitle());
    // Nothing else may be used meanwhile: closing the window that asked would pull the data
    // from under the layout.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setAutoReset(false);
    // Wide enough for the window title; over the window that asked, or mid-screen when none
    // is in sight (the preview itself is not shown until it is laid out).
    progress.setMinimumWidth(progress.fontMetrics().horizontalAdvance(windowTitle()) + 160);
    progress.adjustSize();
    if (!parentWidget() || !parentWidget()->isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            progress.move(screen->availableGeometry().center() - progress.rect().center());
        }
    }
    QElapsedTimer shown;
    shown.start();
    // The callback holds references to the local dialog and timer, so it must be removed before
    // this method returns. Its result turns false once "Cancelar" has been pressed.
    run_->setProgress([&progress, &shown](int done, int total) {
        if (total == 0) {
            // The data set is being read: how long it takes is not known.
            if (progress.maximum() != 0) {
                progress.setLabelText(QStringLiteral("Leyendo los datos del informe..."));
                // A range of 0 to 0 makes the bar a busy indicator. The check on maximum() keeps
                // the label and range from being set again on each call.
                progress.setRange(0, 0);
            }
            // No setValue() is called in this phase, so the delay is checked by hand.
            if (!progress.isVisible() && shown.elapsed() >= kProgressDelayMs) {
                progress.show();
            }
        } else {
            if (progress.maximum() == 0) {
                progress.setLabelText(QStringLiteral("Preparando las páginas del informe..."));
            }
            progress.setMaximum(std::max(1, total));
            progress.setValue(done);
        }
        // Layout runs in this same thread, so without this the window would not repaint and the
        // click on "Cancelar" would not arrive.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    const bool laidOut = run_->layOut(error);
    run_->setProgress({});
    progress.reset();
    // Done even when the layout failed, so that no picture of an earlier layout remains in the
    // cache.
    thumbnails_->reload();
    if (!laidOut) {
        return false;
    }
    pageBox_->setMaximum(std::max(1, run_->pageCount()));
    pageCountLabel_->setText(QStringLiteral(" de %1 ").arg(run_->pageCount()));
    // Forces showPage() to paint. With page_ already 0, its initial value, page 0 would count as
    // unchanged and the sheet would stay blank.
    page_ = -1;
    showPage(0);
    return true;
}

void ReportPreview::showPage(int page) {
    // With 5 pages, 7 becomes 4 and -1 becomes 0. An empty run gives 0 as well, and render() then
    // paints nothing.
    const int bounded = std::clamp(page, 0, std::max(0, run_->pageCount() - 1));
    if (bounded != page_) {
        page_ = bounded;
        render();
        scroll_->verticalScrollBar()->setValue(0);
    }
    // Written even when the page did not change, so a clamped request still leaves the right
    // number in the box.
    const QSignalBlocker blocker(pageBox_);
    pageBox_->setValue(page_ + 1);
    const QModelIndex thumbnail = thumbnails_->index(page_);
    if (thumbnail.isValid() && thumbnailList_->currentIndex() != thumbnail) {
        // Selecting the row calls showPage() again with the same page. That inner call finds page_
        // and the current row already equal, so it neither paints nor selects.
        thumbnailList_->setCurrentIndex(thumbnail);
        thumbnailList_->scrollTo(thumbnail);
    }
}

void ReportPreview::setZoom(int percent) {
    zoom_ = percent;
    // A percentage missing from the list, such as 110, still applies; the box then keeps its
    // previous entry.
    const int index = zoomBox_->findData(percent);
    if (index >= 0 && index != zoomBox_->currentIndex()) {
        const QSignalBlocker blocker(zoomBox_);
        zoomBox_->setCurrentIndex(index);
    }
    render();
}

// Resolution at which the page fits the current zoom. For A4 in an 824 x 624 viewport the room is
// 800 x 600, so the width fits at 96.8 dpi and the height at 51.3. Page width uses the first, and
// whole page the smaller. A percentage ignores the viewport: 150 on a 96 dpi screen gives 144.
double ReportPreview::dotsPerInch() const {
    const QSizeF sheet = report_.page.sheetSizeMm();
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    const double widthFit = room.width() * 25.4 / sheet.width();
    if (zoom_ == kPageWidth) {
        return widthFit;
    }
    if (zoom_ == kWholePage) {
        return std::min(widthFit, room.height() * 25.4 / sheet.height());
    }
    return logicalDpiX() * zoom_ / 100.0;
}

void ReportPreview::render() {
    if (run_->pageCount() == 0 || page_ < 0) {
        return;
    }
    // The image's resolution is the zoom: fonts in points scale with it.
    const QImage image = PageImage(*run_, page_, std::max(10.0, dotsPerInch()));
    sheet_->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label must be given the
    // picture's size for the scroll bars to follow it.
    sheet_->resize(image.size());
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Just the fitted modes depend on the window's size; a fixed percentage keeps its picture.
    if (zoom_ <= 0) {
        render();
    }
}

void ReportPreview::print() {
    // The printer set-up lives only as long as this dialog: the report neither keeps nor reads it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, std::max(1, run_->pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Stays the whole report unless the dialog chose otherwise. Printer pages count from 1 and the
    // run's from 0, so a choice of 2 to 4 becomes 1 to 3.
    int from = 0;
    int to = run_->pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage() - 1;
        to = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = page_;
    }
    if (!PaintPages(*run_, printer, from, to)) {
        QMessageBox::warning(this, QStringLiteral("Imprimir"),
                             QStringLiteral("No se ha podido imprimir el informe."));
    }
}

QString ProposedPdfFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The desktop may name a folder that does not exist, so it is checked. Neither folder is
    // created here.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    if (!Folders().application.isEmpty()) {
        // Joined without a separator, so the application folder's path has to end in one.
        const QString exports = Folders().application + QStringLiteral("exportar");
        if (QFileInfo(exports).isDir())
            return exports;
    }
    return QDir::homePath();
}

void ReportPreview::exportPdf() {
    const QString folder = ProposedPdfFolder();
    const QString name = report_.title.isEmpty() ? QStringLiteral("informe") : report_.title;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a PDF"),
                                                folder + '/' + name + ".pdf",
                                                QStringLiteral("Documentos PDF (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WriteReportPdf(*run_, path, &error);
    // Restored before any warning, so the message box does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        QMessageBox::warning(this, QStringLiteral("Exportar a PDF"), error);
    }
}

namespace {

// Lays the preview out and shows it maximised; an error is shown in a message, a cancelled
// run ends without a word.
ReportPreview* ShowLaidOut(std::unique_ptr<ReportPreview> preview, QWidget* parent,
                           const ShowRunError& showError = {}) {
    QString error;
    if (!preview->layOut(&error)) {
        // The window goes before any message, which then belongs to the parent. The error text is
        // a separate string and outlives it.
        preview.reset();
        // Cancelling arrives as a failed layout, told apart only by its message text.
        if (error == ReportRun::kCancelledMessage) {
            return nullptr;
        }
        if (showError) {
            showError(error, parent);
        } else {
            QMessageBox::warning(parent, QStringLiteral("Vista previa"), error);
        }
        return nullptr;
    }
    preview->showMaximized();
    // From here Qt owns the window. Keeping it in the unique_ptr would destroy it on return.
    return preview.release();  // deletes itself when closed
}

}  // namespace

ReportPreview* PreviewReportFile(const QString& path, const QAbstractItemModel* model,
                                 QWidget* parent) {
    std::optional<Report> report = LoadReport(path);
    if (!report) {
        return nullptr;
    }
    // The parent serves twice: as the window's parent and as the one for error messages.
    return ShowLaidOut(std::make_unique<ReportPreview>(std::move(*report), model, parent), parent);
}

ReportPreview* PreviewReportFile(const QString& path, ReportDataSource& data,
                                 const ReportLimits& limits, QWidget* parent,
                                 const ShowRunError& showError) {
    std::optional<Report> report = LoadReport(path);
    if (!report) {
        return nullptr;
    }
    auto preview = std::make_unique<ReportPreview>(std::move(*report), data, parent);
    // Set before ShowLaidOut(), which starts the layout at once.
    preview->setLimits(limits);
    return ShowLaidOut(std::move(preview), parent, showError);
}

}  // namespace tarsell::reports
