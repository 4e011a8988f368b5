// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/grid/textwidths.h"

#include <cmath>

namespace tarsell {

// Measures texts by adding up character advances, each asked of the font metrics once and then
// cached in an array for codes below 256 or in a hash for the others. Negative marks an unmeasured
// array entry, so the array must be filled before use.
TextWidths::TextWidths(const QFont& font) : metrics_(font) {
    latin1_.fill(-1);
}

int TextWidths::of(const QString& text) {
    qreal width = 0;
    for (QChar c : text) {
        width += ofChar(c);
    }
    // Rounded up once, after summing, so fractions do not pile up.
    return static_cast<int>(std::ceil(width));
}

bool TextWidths::surelyFits(const QString& text, int width) {
    // Eight characters in 50 pixels leave 50 - 1 - 2 = 47.
    const qreal room = width - 1 - 0.25 * static_cast<qreal>(text.size());
    qreal sum = 0;
    for (QChar c : text) {
        if (c.unicode() >= 0x300) {
            return false;
        }
        sum += ofChar(c);
        if (sum > room) {
            return false;
        }
    }
    return true;
}

qreal TextWidths::ofChar(QChar c) {
    const char16_t code = c.unicode();
    if (code < latin1_.size()) {
        qreal& width = latin1_[code];
        if (width < 0) {
            width = metrics_.horizontalAdvance(c);
        }
        return width;
    }
    const auto found = others_.constFind(code);
    if (found != others_.cend()) {
        return *found;
    }
    return *others_.insert(code, metrics_.horizontalAdvance(c));
}

}  // namespace tarsell
