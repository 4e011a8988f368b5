// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportoutput.h"

#include "reports/engine/reportrun.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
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
// whether it could, leaving its own message in `error` when it could not.
bool WritePdfFile(const QString& path, const QString& title, QString* error,
                  const std::function<bool(QPdfWriter&, QString*)>& paint) {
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
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarsell"));
        QString cause;
        if (!paint(writer, &cause)) {
            if (cause.isEmpty()) {
                return fail(QStringLiteral("no se pudo dibujar el informe"));
            }
            if (error) {
                *error = cause;
            }
            return false;
        }
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

}  // namespace

bool WriteReportPdf(const ReportRun& run, const QString& path, QString* error) {
    return WritePdfFile(path, run.report().title, error, [&](QPdfWriter& writer, QString*) {
        return PaintPages(run, writer, 0, run.pageCount() - 1);
    });
}

bool StreamReportPdf(ReportRun& run, const QString& path, QString* error) {
    return WritePdfFile(path, run.report().title, error, [&](QPdfWriter& writer, QString* cause) {
        writer.setPageLayout(SheetLayout(run.report().page));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return false;
        }
        bool painted = true;
        const bool laidOut = run.layOutEach(
            [&](int index, const LaidOutPage& page) {
                if (index > 0 && !writer.newPage()) {
                    painted = false;
                    return false;
                }
                run.paintPage(page, index, painter);
                return true;
            },
            cause);
        const bool ended = painter.end();
        if (laidOut && !ended) {
            painted = false;
        }
        return laidOut && painted;
    });
}

}  // namespace tarsell::reports
