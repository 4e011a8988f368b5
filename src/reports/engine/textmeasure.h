// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

#include <QString>

class QTextDocument;

namespace tarsell::reports {

// Text is measured on a device of the PDF's resolution, so lines break where they will print.
inline constexpr double kMeasureDpi = 600;  // as the PDF is written

// Whether the element shows text, and so may grow with it or carry borders.
bool IsText(ElementKind kind);

// Lays out the element's rich text at its width on the measuring device.
void PrepareDocument(QTextDocument& document, const ReportElement& e, const QString& html);

// The height the text needs at the element's width.
double TextHeightMm(const ReportElement& e, const QString& text);

}  // namespace tarsell::reports
