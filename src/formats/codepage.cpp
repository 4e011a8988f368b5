// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/codepage.h"

#include "formats/windows1252.h"

#include <iconv.h>

namespace tarsell {

namespace {

// Converts text between a numbered code page and UTF-16 through a pair of iconv descriptors, one
// per direction, that the constructor opens and the destructor closes. Code page 1252, and a
// direction whose descriptor did not open, go through Windows1252 instead. Decoding replaces what
// it cannot read, while encoding gives up on the whole text at the first failure.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

QByteArray iconvName(int number) {
    if (number == 65001)
        return QByteArrayLiteral("UTF-8");
    if (number == 936)
        return QByteArrayLiteral("GBK");
    return "CP" + QByteArray::number(number);
}

}  // namespace

CodePage::CodePage(int number) : number_(number) {
    if (number_ == 1252) {
        known_ = true;  // the project's own exact codec
        return;
    }
    const QByteArray name = iconvName(number_);
    iconv_t to = iconv_open("UTF-16LE", name.constData());
    iconv_t from = iconv_open(name.constData(), "UTF-16LE");
    // Both directions must open for the page to count as known; one that opened alone is still
    // kept, used and closed.
    known_ = to != kNoConversion && from != kNoConversion;
    // iconv_open reports failure as -1, stored here as null so that later tests are plain pointer
    // checks.
    toUnicode_ = to == kNoConversion ? nullptr : to;
    fromUnicode_ = from == kNoConversion ? nullptr : from;
}

CodePage::~CodePage() {
    if (toUnicode_)
        iconv_close(static_cast<iconv_t>(toUnicode_));
    if (fromUnicode_)
        iconv_close(static_cast<iconv_t>(fromUnicode_));
}

QString CodePage::decode(QByteArrayView bytes) {
    if (number_ == 1252 || !toUnicode_)
        return Windows1252::decode(bytes);
    auto* cd = static_cast<iconv_t>(toUnicode_);
    // Returns the descriptor to its initial state, since a previous call may have stopped midway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QString out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dest = reinterpret_cast<char*>(out.data());
    size_t destLeft = static_cast<size_t>(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dest, &destLeft) != static_cast<size_t>(-1))
            break;
        // An invalid or cut sequence: one replacement character, then go on.
        if (destLeft < 2)
            break;
        const char16_t replacement = 0xFFFD;
        memcpy(dest, &replacement, 2);
        dest += 2;
        destLeft -= 2;
        // iconv leaves `in` at the start of the bad sequence, so skipping one byte guarantees
        // progress: as UTF-8, 41 FF 42 gives "A", U+FFFD, "B".
        ++in;
        --inLeft;
    }
    // `dest` counts bytes, and a QChar takes two.
    out.resize((dest - reinterpret_cast<char*>(out.data())) / 2);
    return out;
}

std::optional<QByteArray> CodePage::encode(QStringView text) {
    if (number_ == 1252 || !fromUnicode_) {
        if (Windows1252::firstUnencodable(text) >= 0)
            return std::nullopt;
        QByteArray out;
        Windows1252::append(text, out);
        return out;
    }
    auto* cd = static_cast<iconv_t>(fromUnicode_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out(text.size() * 4 + 4, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.data()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char* dest = out.data();
    size_t destLeft = static_cast<size_t>(out.size());
    if (iconv(cd, &in, &inLeft, &dest, &destLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    out.resize(dest - out.data());
    return out;
}

}  // namespace tarsell
