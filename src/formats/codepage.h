// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace tarsell {

// Text in a table file's code page (DOS 437 and 850, Windows 1250 to 1258, Chinese 936...),
// converted with the C library's iconv. Old desktop tables carry their code page as a number.
class CodePage {
public:
    // `number` is the Windows/DOS code page number; 65001 is UTF-8.
    explicit CodePage(int number);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    int number() const { return number_; }
    // Whether the system can convert this code page.
    bool isKnown() const { return known_; }

    // Undecodable bytes become U+FFFD; decoding never fails.
    QString decode(QByteArrayView bytes);
    // Nothing when the text holds a character the code page lacks.
    std::optional<QByteArray> encode(QStringView text);

private:
    int number_;
    bool known_ = false;
    void* toUnicode_ = nullptr;    // iconv_t
    void* fromUnicode_ = nullptr;  // iconv_t
};

}  // namespace tarsell
