#include "framework/grid/textwidths.h"

namespace tarsell {

TextWidths::TextWidths(const QFont& font) : metrics_(font) {
    latin1_.fill(-1);
}

int TextWidths::of(const QString& text) {
    int width = 0;
    for (QChar c : text) {
        width += ofChar(c);
    }
    return width;
}

int TextWidths::ofChar(QChar c) {
    const char16_t code = c.unicode();
    if (code < latin1_.size()) {
        int& width = latin1_[code];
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
