// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

namespace tarsell::reports {

// An element as one placement of its band shows it, after print-when and the band's script.
struct ElementInstance {
    bool visible = true;
    QString text;
    QColor color;
    QRectF geometryMm;
};

// One placement of a band: whether it prints, its height, and each element as it shows.
struct BandInstance {
    bool printed = true;
    double heightMm = 0;
    std::vector<ElementInstance> elements;
};

}  // namespace tarsell::reports
