// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportoutput.h"

#include "core/checkedsavefile.h"
#include "core/error.h"
#include "core/fastdeflate.h"
#include "reports/engine/reportrun.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>

namespace tarsell::reports {

namespace {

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
        if (page > from && !device.newPage()) {
            return false;
        }
        run.paintPage(page, painter);
    }
    return painter.end();
}

namespace {

// A PDF file written whole or not at all: `paint` draws the pages on the writer and says
// whether it could; it throws what stops a run.
void WritePdfFile(const QString& path, const QString& title,
                  const std::function<bool(QPdfWriter&)>& paint) {
    CheckedSaveFile file(path);
    file.start();
    {
        const FastDeflateScope fast;
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarsell"));
        if (!paint(writer)) {
            throw TarsellError(
                QStringLiteral("No se puede escribir el PDF %1: no se pudo dibujar el informe")
                    .arg(path));
        }
    }
    file.save();
}

}  // namespace

void WriteReportPdf(const ReportRun& run, const QString& path) {
    WritePdfFile(path, run.report().title, [&](QPdfWriter& writer) {
        return PaintPages(run, writer, 0, run.pageCount() - 1);
    });
}

void StreamReportPdf(ReportRun& run, const QString& path) {
    WritePdfFile(path, run.report().title, [&](QPdfWriter& writer) {
        writer.setPageLayout(SheetLayout(run.report().page));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return false;
        }
        bool painted = true;
        const bool handedOver = run.layOutEach([&](int index, const LaidOutPage& page) {
            if (index > 0 && !writer.newPage()) {
                painted = false;
                return false;
            }
            run.paintPage(page, index, painter);
            return true;
        });
        return painter.end() && painted && handedOver;
    });
}

}  // namespace tarsell::reports
