// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/reportmodel.h"

namespace tarsell::reports {

// Works out a page's sheet and printable area in millimetres, the second from the first, so the
// margins apply to the sheet as already turned.
QSizeF PageSetup::sheetSizeMm() const {
    QSizeF portrait;
    switch (size) {
        case PageSizeId::A4:
            portrait = {210, 297};
            break;
        case PageSizeId::A5:
            portrait = {148, 210};
            break;
        case PageSizeId::Letter:
            portrait = {215.9, 279.4};
            break;
        case PageSizeId::Custom:
            portrait = customSizeMm;
            break;
    }
    // The sizes above are all portrait: a landscape A4 becomes 297 by 210.
    return landscape ? portrait.transposed() : portrait;
}

QRectF PageSetup::contentRectMm() const {
    return QRectF(QPointF(0, 0), sheetSizeMm()).marginsRemoved(marginsMm);
}

}  // namespace tarsell::reports
