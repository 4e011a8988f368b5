// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reports/engine/reportmodel.h"

class QPainter;
class QRectF;

namespace tarsell::reports {

// Draws the sides of an element's frame that `borders` names, with the painter's pen: the same
// lines on the printed page and in the designer.
void DrawBorders(QPainter& painter, const QRectF& box, Borders borders);

}  // namespace tarsell::reports
