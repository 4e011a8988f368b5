// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tarsell::pdf {

// Bytes of PDF syntax built by appending: operators, names, numbers written short (no
// exponent, no trailing zeros) in the locale-free notation PDF reads.
class PdfBytes {
public:
    PdfBytes& operator<<(QByteArrayView text) {
        bytes_.append(text);
        return *this;
    }
    PdfBytes& operator<<(char c) {
        bytes_.append(c);
        return *this;
    }
    // A real number, rounded to `decimals` (at most 3), and a blank after it.
    PdfBytes& num(double value, int decimals = 3);
    // A length or place in device pixels: hundredths of a pixel are far below what a page
    // shows.
    PdfBytes& at(double pixels) { return num(pixels, 2); }
    // A whole number and a blank after it.
    PdfBytes& integer(qint64 value);
    // An indirect reference "N 0 R " to object `object`.
    PdfBytes& ref(int object);
    // A text string as UTF-16BE in hex, as PDF wants texts outside ASCII.
    PdfBytes& text(const QString& value);
    // A glyph identifier as four hex digits (no brackets).
    PdfBytes& glyph(quint16 id);

    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }
    qsizetype size() const { return bytes_.size(); }
    void clear() { bytes_.clear(); }

private:
    QByteArray bytes_;
};

}  // namespace tarsell::pdf
