// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QByteArray>
#include <QString>

namespace tarsell::reports {

// The report definition file (.QR2): UTF-8 XML described in src/reports/README.md.
inline constexpr int kReportFormatVersion = 1;

// Reads a report; nothing and a Spanish message in *error when it cannot be read.
std::optional<Report> ParseReport(const QByteArray& xml, QString* error = nullptr);
std::optional<Report> LoadReport(const QString& path, QString* error = nullptr);

QByteArray SerializeReport(const Report& report);
// Writes the whole file or nothing (the old file stays when writing fails).
bool SaveReport(const Report& report, const QString& path, QString* error = nullptr);

// The report's title, read from the head of the file only; empty when the file cannot be
// opened or read or has no title.
QString ReadReportTitle(const QString& path);

}  // namespace tarsell::reports
