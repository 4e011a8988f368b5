#include "reports/preview/reportpreview.h"

#include "reports/engine/reportfile.h"
#include "reports/engine/reportoutput.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>

namespace tarsell::reports {

namespace {

constexpr int kWholePage = 0;
constexpr int kPageWidth = -1;

}  // namespace

ReportPreview::ReportPreview(Report report, const QAbstractItemModel* model, QWidget* parent)
    : QMainWindow(parent, Qt::Window), report_(std::move(report)) {
    setObjectName("ReportPreview");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(report_.title.isEmpty()
                       ? QStringLiteral("Vista previa")
                       : QStringLiteral("Vista previa - %1").arg(report_.title));
    run_ = std::make_unique<ReportRun>(report_, model);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("paginas");
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    sheet_ = new QLabel(scroll_);
    sheet_->setObjectName("hoja");
    scroll_->setWidget(sheet_);
    setCentralWidget(scroll_);
    buildToolBar();
}

void ReportPreview::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Vista previa"));
    bar->setObjectName("barraVistaPrevia");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [&](const QString& name, const QString& text, QKeySequence key, auto slot) {
        QAction* a = bar->addAction(text, this, slot);
        a->setObjectName(name);
        a->setShortcut(key);
        return a;
    };
    action("imprimir", QStringLiteral("Imprimir..."), QKeySequence::Print, [this] { print(); });
    action("guardarPdf", QStringLiteral("Guardar PDF..."), QKeySequence::Save,
           [this] { savePdf(); });
    bar->addSeparator();
    action("primera", QStringLiteral("Primera"), QKeySequence(Qt::CTRL | Qt::Key_Home),
           [this] { showPage(0); });
    action("anterior", QStringLiteral("Anterior"), QKeySequence(Qt::Key_PageUp),
           [this] { showPage(page_ - 1); });
    bar->addWidget(new QLabel(QStringLiteral(" Página "), bar));
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName("pagina");
    pageBox_->setMinimum(1);
    bar->addWidget(pageBox_);
    pageCountLabel_ = new QLabel(bar);
    bar->addWidget(pageCountLabel_);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    action("siguiente", QStringLiteral("Siguiente"), QKeySequence(Qt::Key_PageDown),
           [this] { showPage(page_ + 1); });
    action("ultima", QStringLiteral("Última"), QKeySequence(Qt::CTRL | Qt::Key_End),
           [this] { showPage(run_->pageCount() - 1); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Zoom "), bar));
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName("zoom");
    zoomBox_->addItem(QStringLiteral("Página entera"), kWholePage);
    zoomBox_->addItem(QStringLiteral("Ancho de página"), kPageWidth);
    for (int percent : {50, 75, 100, 150, 200}) {
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
    }
    bar->addWidget(zoomBox_);
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(zoomBox_->itemData(index).toInt()); });
    bar->addSeparator();
    action("cerrar", QStringLiteral("Cerrar"), QKeySequence(Qt::Key_Escape), [this] { close(); });
}

bool ReportPreview::layOut(QString* error) {
    if (!run_->layOut(error)) {
        return false;
    }
    pageBox_->setMaximum(std::max(1, run_->pageCount()));
    pageCountLabel_->setText(QStringLiteral(" de %1 ").arg(run_->pageCount()));
    page_ = 0;
    render();
    return true;
}

void ReportPreview::showPage(int page) {
    const int bounded = std::clamp(page, 0, std::max(0, run_->pageCount() - 1));
    if (bounded != page_) {
        page_ = bounded;
        render();
        scroll_->verticalScrollBar()->setValue(0);
    }
    const QSignalBlocker blocker(pageBox_);
    pageBox_->setValue(page_ + 1);
}

void ReportPreview::setZoom(int percent) {
    zoom_ = percent;
    const int index = zoomBox_->findData(percent);
    if (index >= 0 && index != zoomBox_->currentIndex()) {
        const QSignalBlocker blocker(zoomBox_);
        zoomBox_->setCurrentIndex(index);
    }
    render();
}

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
    if (run_->pageCount() == 0) {
        return;
    }
    const double dpi = std::max(10.0, dotsPerInch());
    const QSizeF sheet = report_.page.sheetSizeMm();
    QImage image(qRound(sheet.width() * dpi / 25.4), qRound(sheet.height() * dpi / 25.4),
                 QImage::Format_RGB32);
    // The image's resolution is the zoom: fonts in points scale with it.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    run_->paintPage(page_, painter);
    painter.end();
    sheet_->setPixmap(QPixmap::fromImage(image));
    sheet_->resize(image.size());
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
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

void ReportPreview::savePdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = report_.title.isEmpty() ? QStringLiteral("informe") : report_.title;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar PDF"),
                                                      folder + '/' + name + ".pdf",
                                                      QStringLiteral("Documentos PDF (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    QString error;
    if (!WriteReportPdf(*run_, path, &error)) {
        QMessageBox::warning(this, QStringLiteral("Guardar PDF"), error);
    }
}

ReportPreview* PreviewReportFile(const QString& path, const QAbstractItemModel* model,
                                 QWidget* parent) {
    std::optional<Report> report = LoadReport(path);
    if (!report) {
        return nullptr;
    }
    auto preview = std::make_unique<ReportPreview>(std::move(*report), model, parent);
    QString error;
    if (!preview->layOut(&error)) {
        preview.reset();
        QMessageBox::warning(parent, QStringLiteral("Vista previa"), error);
        return nullptr;
    }
    preview->showMaximized();
    return preview.release();  // deletes itself when closed
}

}  // namespace tarsell::reports
