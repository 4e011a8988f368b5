// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <array>

namespace tarsell {

// Widths of texts in one font, summed from the advances of their characters: no kerning or
// ligatures (within a pixel or two of the drawn width for the grid's texts), but many times
// cheaper than shaping each text, which counts when fitting dozens of columns at opening and
// when painting hundreds of cells.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    int of(const QString& text);
    // Whether `text` fits in `width` pixels whatever shaping does to it: its summed width leaves
    // a quarter of a pixel a character, and a pixel more, for kerning and rounding. False for a
    // text near the edge, or with characters that combine or pair (from U+0300 on), which only
    // shaping can measure.
    bool surelyFits(const QString& text, int width);

private:
    qreal ofChar(QChar c);

    QFontMetricsF metrics_;
    std::array<qreal, 256> latin1_;  // negative until measured
    QHash<char16_t, qreal> others_;
};

}  // namespace tarsell
