// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QByteArray>
#include <QString>

namespace tarsell::reports {

// The report definition file (.QR2): UTF-8 XML described in src/reports/README.md.
inline constexpr int kReportFormatVersion = 1;

// Reads a report; throws TarsellError with a Spanish message when it cannot be read.
Report ParseReport(const QByteArray& xml);
Report LoadReport(const QString& path);

QByteArray SerializeReport(const Report& report);
// Writes the whole file or nothing: when writing fails the old file stays and TarsellError
// says why (a full disk, a read-only folder) naming the file; a killed save leaves nothing.
void SaveReport(const Report& report, const QString& path);

// The report's title, read from the head of the file only; empty when the file cannot be
// opened or read or has no title.
QString ReadReportTitle(const QString& path);

}  // namespace tarsell::reports
