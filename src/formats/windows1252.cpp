// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/windows1252.h"

#include <array>

namespace tarsell::Windows1252 {

namespace {

constexpr int kUnencodable = -1;

// Characters of bytes 0x80-0x9F. The five positions Windows leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) round-trip as the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

constexpr bool isUndefinedPosition(char16_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The byte for `c`, or kUnencodable. Characters above U+00FF are rare in our files, so a
// search of the 32-entry table costs nothing and keeps a single source of truth.
constexpr int byteFor(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || isUndefinedPosition(c)) {
        return c;
    }
    if (c < 0x100) {
        return kUnencodable;  // C1 controls that Windows-1252 uses for other characters
    }
    for (int i = 0; i < int(kHighControls.size()); ++i) {
        if (kHighControls[i] == c) {
            return 0x80 + i;
        }
    }
    return kUnencodable;
}

}  // namespace

bool canEncode(char16_t c) {
    return byteFor(c) != kUnencodable;
}

int firstUnencodable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 && !canEncode(c)) {
            return int(i);
        }
    }
    return -1;
}

void append(QStringView text, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    for (const QChar c : text) {
        const int byte = c.unicode() < 0x80 ? c.unicode() : byteFor(c.unicode());
        Q_ASSERT_X(byte != kUnencodable, "Windows1252::append", "unencodable character");
        *dst++ = char(byte == kUnencodable ? '?' : byte);
    }
}

QString decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* dst = text.data();
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        *dst++ = QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte));
    }
    return text;
}

qsizetype firstUndefined(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isUndefinedPosition(static_cast<unsigned char>(bytes[i])))
            return i;
    }
    return -1;
}

}  // namespace tarsell::Windows1252
