// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tarsell {

// Exact Windows-1252 codec. Unlike QStringEncoder it reports which characters the code page
// cannot hold, so callers can refuse to write a file instead of silently losing text.
namespace Windows1252 {

// True when the UTF-16 code unit has a Windows-1252 byte. Surrogates are never encodable.
bool canEncode(char16_t c);

// Index of the first character that Windows-1252 cannot hold, or -1 when all can.
int firstUnencodable(QStringView text);

// Appends the encoding of `text` to `out`. Precondition: firstUnencodable(text) == -1.
void append(QStringView text, QByteArray& out);

// Every byte decodes to exactly one character, so decoding never fails.
QString decode(QByteArrayView bytes);

// Index of the first of the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D), or -1: a text holding one is not Windows-1252.
qsizetype firstUndefined(QByteArrayView bytes);

}  // namespace Windows1252

}  // namespace tarsell
