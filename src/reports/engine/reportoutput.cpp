// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportoutput.h"

#include "core/checkedsavefile.h"
#include "core/error.h"
#include "reports/engine/reportrun.h"
#include "reports/engine/textmeasure.h"
#include "reports/pdf/pdfpaintengine.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>

namespace tarsell::reports {

namespace {

// QPageLayout takes the size upright and turns it itself, so a landscape sheet is turned back
// first: 297 x 210 goes in as 210 x 297.
QPageLayout SheetLayout(const PageSetup& page) {
    const QSizeF portrait = page.landscape ? page.sheetSizeMm().transposed() : page.sheetSizeMm();
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

bool PaintPages(const ReportRun& run, QPagedPaintDevice& device, int from, int to) {
    device.setPageLayout(SheetLayout(run.report().page));
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    for (int page = from; page <= to && page < run.pageCount(); ++page) {
        // begin() already provides the first page; asking for one there would leave a blank sheet
        // in front.
        if (page > from && !device.newPage()) {
            return false;
        }
        run.paintPage(page, painter);
    }
    return painter.end();
}

namespace {

// A PDF file written whole or not at all: `paint` draws the pages on the device, ending each
// but the last with newPage(), and says whether it could; it throws what stops a run. The
// pages go to the file as they are drawn (pdf::PdfPageDevice), so the memory stays that of
// one page however many there are.
void WritePdfFile(const QString& path, const Report& report,
                  const std::function<bool(QPainter&, pdf::PdfPageDevice&)>& paint) {
    CheckedSaveFile file(path);
    file.start();
    {
        const PageSetup& page = report.page;
        // The sheet as it lies, landscape ones already turned.
        pdf::PdfPageDevice device(file, page.sheetSizeMm(), static_cast<int>(kMeasureDpi));
        device.document().setTitle(report.title);
        device.document().setCreator(QStringLiteral("Tarsell"));
        QPainter painter;
        if (!painter.begin(&device) || !paint(painter, device) || !painter.end()) {
            throw TarsellError(
                QStringLiteral("No se puede escribir el PDF %1: no se pudo dibujar el informe")
                    .arg(path));
        }
        device.finish();
    }
    file.save();
}

}  // namespace

void WriteReportPdf(const ReportRun& run, const QString& path) {
    WritePdfFile(path, run.report(), [&](QPainter& painter, pdf::PdfPageDevice& device) {
        for (int page = 0; page < run.pageCount(); ++page) {
            if (page > 0) {
                device.newPage();
            }
            run.paintPage(page, painter);
        }
        return true;
    });
}

void StreamReportPdf(ReportRun& run, const QString& path) {
    WritePdfFile(path, run.report(), [&](QPainter& painter, pdf::PdfPageDevice& device) {
        return run.layOutEach([&](int index, const LaidOutPage& page) {
            if (index > 0) {
                device.newPage();
            }
            run.paintPage(page, index, painter);
            return true;
        });
    });
}

}  // namespace tarsell::reports
