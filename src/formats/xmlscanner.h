// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

namespace tarsell {

// A minimal pull scanner over UTF-8 XML for the bulk parts of spreadsheets (sheet data and
// shared texts), several times faster than QXmlStreamReader there. It yields element tags
// and the text between them; it checks no more than that tags are closed, so callers check
// the nesting they expect. Element names lose their namespace prefix.
class XmlScanner {
public:
    struct Tag {
        QByteArrayView name;        // local name
        QByteArrayView attributes;  // the raw text after the name
        bool end = false;           // </name>
        bool empty = false;         // <name/>
    };

    explicit XmlScanner(QIODevice* device);

    // The next start or end tag, skipping text, comments and declarations; false at the end
    // of the input or when it is malformed (see failed()). The views in `tag` stay valid
    // until the next call.
    bool next(Tag& tag);
    // The text from here to the next tag, entities and CDATA sections resolved. A text longer
    // than `limit` bytes is cut there and marks textTooLong().
    QByteArray text(qsizetype limit = kDefaultTextLimit);
    // Skips what lies inside the element `tag` opened (nothing for an empty one).
    void skipElement(const Tag& tag);

    // The raw value of an attribute (none of the attributes read through it holds entities).
    static QByteArrayView attribute(const Tag& tag, QByteArrayView name);

    // A tag, comment or declaration this long is taken as a damaged file (failed()).
    static constexpr qsizetype kMaxMarkup = 16 << 20;
    static constexpr qsizetype kDefaultTextLimit = 1 << 20;

    bool failed() const { return failed_; }
    bool textTooLong() const { return textTooLong_; }
    // For callers that join several texts into one value.
    void setTextTooLong() { textTooLong_ = true; }

private:
    bool fill();
    qsizetype tagEnd(qsizetype from);

    QIODevice* device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    bool textTooLong_ = false;
};

}  // namespace tarsell
