// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportoutput.h"

#include "reports/engine/reportrun.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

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

bool WriteReportPdf(const ReportRun& run, const QString& path, QString* error) {
    QSaveFile file(path);
    const auto fail = [&](const QString& cause) {
        if (error) {
            *error = QStringLiteral("No se puede escribir el PDF %1: %2").arg(path, cause);
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(run.report().title);
        writer.setCreator(QStringLiteral("Tarsell"));
        if (!PaintPages(run, writer, 0, run.pageCount() - 1)) {
            return fail(QStringLiteral("no se pudo dibujar el informe"));
        }
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

}  // namespace tarsell::reports
