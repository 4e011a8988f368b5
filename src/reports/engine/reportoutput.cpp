// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportoutput.h"

#include "core/checkedsavefile.h"
#include "core/error.h"
#include "reports/engine/reportrun.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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

void WriteReportPdf(const ReportRun& run, const QString& path) {
    CheckedSaveFile file(path);
    file.start();
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(run.report().title);
        writer.setCreator(QStringLiteral("Tarsell"));
        if (!PaintPages(run, writer, 0, run.pageCount() - 1)) {
            throw TarsellError(
                QStringLiteral("No se puede escribir el PDF %1: no se pudo dibujar el informe")
                    .arg(path));
        }
    }
    file.save();
}

}  // namespace tarsell::reports
