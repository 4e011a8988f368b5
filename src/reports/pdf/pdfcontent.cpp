// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/pdf/pdfcontent.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarsell::pdf {

// Appends PDF tokens to one growing buffer, leaving a blank after numbers, references and text
// strings so that chained calls need no separators. Glyph codes get none, because they are packed
// side by side inside a hex string. Numbers go through std::to_chars, which ignores the locale and
// so cannot write a decimal comma.
PdfBytes& PdfBytes::num(double value, int decimals) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    // Rounding first keeps the text short and "-0" out.
    decimals = std::clamp(decimals, 0, 3);
    const double scale = decimals == 3 ? 1000 : decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    double rounded = std::round(value * scale) / scale;
    // At three decimals -0.0004 rounds to -0.0, which compares equal to 0; assigning the literal
    // drops the sign that to_chars would print.
    if (rounded == 0) {
        rounded = 0;
    }
    char buffer[48];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    // A huge value such as 1e60 does not fit the buffer in fixed notation. A zero stands in, so
    // the operator still gets its full number of operands.
    if (error != std::errc()) {
        bytes_.append("0 ");
        return *this;
    }
    const char* last = end;
    while (last > buffer && last[-1] == '0') {
        --last;
    }
    if (last > buffer && last[-1] == '.') {
        --last;
    }
    bytes_.append(buffer, last - buffer).append(' ');
    return *this;
}

PdfBytes& PdfBytes::integer(qint64 value) {
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    bytes_.append(buffer, error == std::errc() ? end - buffer : 0).append(' ');
    return *this;
}

PdfBytes& PdfBytes::ref(int object) {
    integer(object);
    bytes_.append("0 R ");
    return *this;
}

PdfBytes& PdfBytes::text(const QString& value) {
    bytes_.append("<FEFF");
    for (const QChar c : value) {
        glyph(c.unicode());  // a UTF-16 unit is written as a glyph code is: four hex digits
    }
    bytes_.append("> ");
    return *this;
}

PdfBytes& PdfBytes::glyph(quint16 id) {
    static const char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[(id >> 12) & 0xF], kHex[(id >> 8) & 0xF], kHex[(id >> 4) & 0xF],
                            kHex[id & 0xF]};
    bytes_.append(digits, 4);
    return *this;
}

}  // namespace tarsell::pdf
