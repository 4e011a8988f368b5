#pragma once

#include <QFontMetrics>
#include <QHash>
#include <array>

namespace tarsell {

// Widths of texts in one font, summed from the widths of their characters: no kerning or
// ligatures (within a few pixels of the drawn width for the grid's texts), but many times
// cheaper than shaping each text, which counts when fitting dozens of columns at opening.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    int of(const QString& text);

private:
    int ofChar(QChar c);

    QFontMetrics metrics_;
    std::array<int, 256> latin1_;  // -1 until measured
    QHash<char16_t, int> others_;
};

}  // namespace tarsell
