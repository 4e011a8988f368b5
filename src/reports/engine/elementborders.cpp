// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/elementborders.h"

#include <QPainter>
#include <QRectF>

namespace tarsell::reports {

// Draws each requested side of a box as its own line between two corners, so sides combine freely,
// an empty set draws nothing, and the painter's settings stay as the caller left them.
void DrawBorders(QPainter& painter, const QRectF& box, Borders borders) {
    if (borders & Border::Left) {
        painter.drawLine(box.topLeft(), box.bottomLeft());
    }
    if (borders & Border::Top) {
        painter.drawLine(box.topLeft(), box.topRight());
    }
    if (borders & Border::Right) {
        painter.drawLine(box.topRight(), box.bottomRight());
    }
    if (borders & Border::Bottom) {
        painter.drawLine(box.bottomLeft(), box.bottomRight());
    }
}

}  // namespace tarsell::reports
