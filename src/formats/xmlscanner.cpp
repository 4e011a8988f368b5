// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/xmlscanner.h"

namespace tarsell {

namespace {

// QByteArrayView::mid() comes only with Qt 6.5.
QByteArrayView Mid(QByteArrayView view, qsizetype pos, qsizetype length = -1) {
    // sliced() needs a position and length inside the view, so both are brought into range here; a
    // negative length means up to the end. In a view of 10 bytes, position 8 with length 5 gives
    // the last 2.
    pos = std::clamp<qsizetype>(pos, 0, view.size());
    const qsizetype available = view.size() - pos;
    return view.sliced(pos, length < 0 ? available : std::min(length, available));
}

constexpr qint64 kChunk = 256 * 1024;

void AppendCodePoint(QByteArray& out, uint code) {
    // Writes the code as UTF-8 in one to four bytes: the first tells the length and each later one
    // carries six bits. 0x20AC takes the third branch and gives E2 82 AC. Codes from 0x110000 up
    // are outside Unicode and add nothing.
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Appends `raw` with its character references resolved.
void AppendDecoded(QByteArray& out, QByteArrayView raw) {
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype amp = raw.indexOf('&', i);
        if (amp < 0) {
            out += Mid(raw, i);
            return;
        }
        out += Mid(raw, i, amp - i);
        const qsizetype semicolon = raw.indexOf(';', amp);
        // An ampersand with no semicolon after it is kept as plain text.
        if (semicolon < 0) {
            out += Mid(raw, amp);
            return;
        }
        const QByteArrayView entity = Mid(raw, amp + 1, semicolon - amp - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            // "&#233;" is read as decimal and "&#xE9;" as hexadecimal, and both give the same
            // character. A number that does not parse adds nothing.
            const uint code = entity.startsWith("#x") || entity.startsWith("#X")
                                  ? Mid(entity, 2).toByteArray().toUInt(&ok, 16)
                                  : Mid(entity, 1).toByteArray().toUInt(&ok, 10);
            if (ok)
                AppendCodePoint(out, code);
        } else {
            // An entity of unknown name stays as written, with its "&" and ";".
            out += Mid(raw, amp, semicolon - amp + 1);
        }
        i = semicolon + 1;
    }
}

}  // namespace

// The scanner keeps one window of the input in buffer_, with pos_ at the first byte not yet
// consumed. The device is not owned and must outlive the scanner.
XmlScanner::XmlScanner(QIODevice* device) : device_(device) {}

bool XmlScanner::fill() {
    if (eof_)
        return false;
    // Dropping the consumed bytes moves the rest to the front, so after a call every saved offset
    // and every view into buffer_ is stale; callers search again from pos_.
    buffer_.remove(0, pos_);
    pos_ = 0;
    // What is left is one unfinished tag, comment or declaration.
    if (buffer_.size() > kMaxMarkup) {
        eof_ = true;
        failed_ = true;
        return false;
    }
    const qsizetype size = buffer_.size();
    buffer_.resize(size + kChunk);
    const qint64 count = device_->read(buffer_.data() + size, kChunk);
    // The buffer was enlarged for a full chunk and is cut back to what really arrived. A count of
    // 0 is the normal end of input, and a negative one also sets failed_.
    buffer_.resize(size + std::max<qint64>(count, 0));
    if (count <= 0) {
        eof_ = true;
        failed_ = failed_ || count < 0;
        return false;
    }
    return true;
}

// The position of the '>' that closes the tag starting at `from`, skipping quoted values;
// -1 when the buffer ends first.
qsizetype XmlScanner::tagEnd(qsizetype from) {
    // A ">" inside quotes does not close the tag, as in a="x>y". The quote state lives only in
    // this call, so a retry after fill() must start again at the tag's beginning.
    char quote = 0;
    const char* data = buffer_.constData();
    for (qsizetype i = from; i < buffer_.size(); ++i) {
        const char c = data[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

bool XmlScanner::next(Tag& tag) {
    for (;;) {
        qsizetype lt = buffer_.indexOf('<', pos_);
        while (lt < 0) {
            // No tag starts in what is left, so it is given up before reading on and long text
            // does not pile up in the buffer.
            pos_ = buffer_.size();
            if (!fill())
                return false;
            lt = buffer_.indexOf('<', pos_);
        }
        pos_ = lt;
        // Comments, declarations and CDATA outside text end with their own markers.
        if (buffer_.size() - pos_ < 9 && !eof_)
            fill();
        const QByteArrayView rest = Mid(QByteArrayView(buffer_), pos_);
        const char* closing = rest.startsWith("<!--")        ? "-->"
                              : rest.startsWith("<![CDATA[") ? "]]>"
                              : rest.startsWith("<?")        ? "?>"
                                                             : nullptr;
        if (closing != nullptr) {
            qsizetype end = buffer_.indexOf(closing, pos_);
            while (end < 0) {
                // Input that ends inside a comment, declaration or CDATA section is a failure,
                // unlike input that ends between tags.
                if (!fill()) {
                    failed_ = true;
                    return false;
                }
                end = buffer_.indexOf(closing, pos_);
            }
            pos_ = end + qsizetype(qstrlen(closing));
            continue;
        }
        qsizetype gt = tagEnd(pos_ + 1);
        while (gt < 0) {
            if (!fill()) {
                failed_ = true;
                return false;
            }
            gt = tagEnd(pos_ + 1);
        }
        QByteArrayView inside = Mid(QByteArrayView(buffer_), pos_ + 1, gt - pos_ - 1);
        pos_ = gt + 1;
        if (inside.startsWith('!'))
            continue;  // a document type declaration: nothing a spreadsheet part needs
        // For "<x:c r="A1"/>" the slash at the end sets empty, the name becomes "c" and the
        // attributes are the raw text after it. The views point into buffer_, so they last only
        // until it is refilled.
        tag.end = inside.startsWith('/');
        if (tag.end)
            inside = Mid(inside, 1);
        tag.empty = inside.endsWith('/');
        if (tag.empty)
            inside.chop(1);
        qsizetype nameEnd = 0;
        while (nameEnd < inside.size() && !QChar::isSpace(uchar(inside.at(nameEnd))))
            ++nameEnd;
        QByteArrayView name = inside.first(nameEnd);
        const qsizetype colon = name.indexOf(':');
        tag.name = colon >= 0 ? Mid(name, colon + 1) : name;
        tag.attributes = Mid(inside, nameEnd);
        // Nothing before the first space or the closing mark, as in "<>", counts as malformed.
        if (tag.name.isEmpty()) {
            failed_ = true;
            return false;
        }
        return true;
    }
}

QByteArray XmlScanner::text(qsizetype limit) {
    QByteArray out;
    // The limit is tested after each piece is added, so at most one piece is decoded beyond it
    // before the cut.
    const auto full = [&] {
        if (out.size() <= limit)
            return false;
        out.truncate(limit);
        textTooLong_ = true;
        return true;
    };
    for (;;) {
        qsizetype lt = buffer_.indexOf('<', pos_);
        while (lt < 0) {
            // A character reference cut by the end of the buffer waits for its rest.
            qsizetype cut = buffer_.size();
            const qsizetype amp = buffer_.lastIndexOf('&');
            // Only a short unfinished tail is held back. With "a &am" at the end of the buffer, "a
            // " is added and pos_ stays on the "&" until more arrives. A longer run without a
            // semicolon is treated as text.
            if (amp >= pos_ && buffer_.indexOf(';', amp) < 0 && cut - amp < 16)
                cut = amp;
            AppendDecoded(out, Mid(QByteArrayView(buffer_), pos_, cut - pos_));
            pos_ = cut;
            if (full())
                return out;
            if (!fill()) {
                // At the end of the input a reference still waiting has no rest to come, so it is
                // added as it stands.
                AppendDecoded(out, Mid(QByteArrayView(buffer_), pos_));
                pos_ = buffer_.size();
                full();
                return out;
            }
            lt = buffer_.indexOf('<', pos_);
        }
        AppendDecoded(out, Mid(QByteArrayView(buffer_), pos_, lt - pos_));
        pos_ = lt;
        if (full())
            return out;
        if (buffer_.size() - pos_ < 9 && !eof_)
            fill();
        // Any other markup ends the text, a comment included, and pos_ stays on its "<" for next()
        // to read.
        if (!Mid(QByteArrayView(buffer_), pos_).startsWith("<![CDATA["))
            return out;
        qsizetype end = buffer_.indexOf("]]>", pos_);
        while (end < 0) {
            if (!fill()) {
                failed_ = true;
                return out;
            }
            end = buffer_.indexOf("]]>", pos_);
        }
        // CDATA content is copied undecoded, leaving out the 9 bytes of its opener and the 3 of
        // its end. The loop goes on, since more text may follow.
        out += Mid(QByteArrayView(buffer_), pos_ + 9, end - pos_ - 9);
        pos_ = end + 3;
        if (full())
            return out;
    }
}

void XmlScanner::skipElement(const Tag& tag) {
    if (tag.empty || tag.end)
        return;
    // Copied because the views in tag go stale once next() refills the buffer.
    const QByteArray name = tag.name.toByteArray();
    int depth = 1;
    Tag inner;
    while (depth > 0 && next(inner)) {
        // Only tags with the same local name change the depth, so an inner element of that name
        // does not end the skip early; an empty one opens nothing to close. The loop also stops
        // when next() finds no more tags.
        if (inner.name == name && !inner.empty)
            depth += inner.end ? -1 : 1;
    }
}

QByteArrayView XmlScanner::attribute(const Tag& tag, QByteArrayView name) {
    const QByteArrayView text = tag.attributes;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && QChar::isSpace(uchar(text.at(i))))
            ++i;
        // For the text r="A1" s="3" and the name "s", the first round reads key "r", finds its
        // closing quote and goes on after it; the second returns "3".
        const qsizetype equals = text.indexOf('=', i);
        if (equals < 0 || equals + 1 >= text.size())
            return {};
        const char quote = text.at(equals + 1);
        const qsizetype close = text.indexOf(quote, equals + 2);
        if (close < 0)
            return {};
        QByteArrayView key = Mid(text, i, equals - i).trimmed();
        const qsizetype colon = key.indexOf(':');
        // The prefix is dropped, so "r:id" is found as "id"; the first attribute with that local
        // name wins.
        if (colon >= 0)
            key = Mid(key, colon + 1);
        if (key == name)
            return Mid(text, equals + 2, close - equals - 2);
        i = close + 1;
    }
    return {};
}

}  // namespace tarsell
