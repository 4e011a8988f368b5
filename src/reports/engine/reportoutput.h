// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QPagedPaintDevice;

namespace tarsell::reports {

class ReportRun;

// Paints pages from..to (from 0, inclusive) of a laid-out run, one sheet each, on a printer
// or any paged device; the device's page layout is set to the report's sheet. False when the
// device cannot be painted on.
bool PaintPages(const ReportRun& run, QPagedPaintDevice& device, int from, int to);

// Writes every page of a laid-out run as a PDF (vector text, fonts embedded). The whole file
// or nothing: a failure leaves the earlier file as it was and throws TarsellError saying why
// (a full disk, a read-only folder) naming the file; a killed write leaves nothing, and what
// killed writes left beside the file is removed first.
void WriteReportPdf(const ReportRun& run, const QString& path);

// Lays the run out and writes its pages into a PDF as they are laid out, keeping none (see
// ReportRun::layOutEach): the memory of one page whatever the report's length. The whole file
// or nothing, as WriteReportPdf; the run's errors are thrown as layOut throws them.
void StreamReportPdf(ReportRun& run, const QString& path);

}  // namespace tarsell::reports
