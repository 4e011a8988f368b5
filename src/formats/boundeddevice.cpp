// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/boundeddevice.h"

#include <array>

namespace tarsell {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// The source is only read from here, never opened or deleted, so the caller opens it first and
// keeps it alive.
BoundedDevice::BoundedDevice(QIODevice* source, qint64 limit, qint64 runLimit, int maxDepth)
    : source_(source), limit_(limit), runLimit_(runLimit), maxDepth_(maxDepth) {
    open(QIODevice::ReadOnly);
}

// Once stop_ is set, each later read fails as well. A chunk that passes a bound is refused whole:
// with a limit of 1000 and chunks of 400, the third brings the total to 1200 and none of it is
// delivered.
qint64 BoundedDevice::readData(char* data, qint64 maxSize) {
    if (stop_ != Stop::None)
        return -1;
    const qint64 count = source_->read(data, maxSize);
    if (count < 0) {
        stop_ = Stop::Source;
        return -1;
    }
    total_ += count;
    if (total_ > limit_) {
        stop_ = Stop::Total;
        return -1;
    }
    // Text, values and names are most of the bytes: runs of them are skipped here at once,
    // the characters that can change the lexer's state go through follow().
    static const auto special = [] {
        // Characters that follow() acts on in a text or tag state must be listed here, or the
        // skipping below would swallow them.
        std::array<bool, 256> table{};
        for (const unsigned char c : {'<', '>', '"', '\'', '/', '-', ']', '?'})
            table[c] = true;
        return table;
    }();
    qint64 i = 0;
    while (i < count) {
        // The other states compare sequences of characters, so they need each byte to pass through
        // follow().
        if (lex_ == Lex::Text || lex_ == Lex::EndTag || lex_ == Lex::StartTag) {
            const qint64 from = i;
            while (i < count && !special[static_cast<unsigned char>(data[i])])
                ++i;
            if (i > from) {
                run_ += i - from;
                if (run_ > runLimit_) {
                    stop_ = Stop::Run;
                    return -1;
                }
                // Leaves lastInTag_ as follow() would have: the last non-blank outside a quoted
                // value.
                if (lex_ == Lex::StartTag && quote_ == 0) {
                    for (qint64 j = i - 1; j >= from; --j) {
                        if (!IsSpace(data[j])) {
                            lastInTag_ = data[j];
                            break;
                        }
                    }
                }
                // For a run of one byte the character before it is the old last_, possibly from
                // the previous chunk.
                beforeLast_ = i - from >= 2 ? data[i - 2] : last_;
                last_ = data[i - 1];
                continue;
            }
        }
        if (!follow(data[i]))
            return -1;
        ++i;
    }
    return count;
}

// Takes one more character; false when a bound is passed.
bool BoundedDevice::follow(char c) {
    // Both angle brackets restart the run, whatever the state; the count carries over from one
    // chunk to the next.
    if (c == '<' || c == '>') {
        run_ = 0;
    } else if (++run_ > runLimit_) {
        stop_ = Stop::Run;
        return false;
    }
    switch (lex_) {
        case Lex::Text:
            if (c == '<')
                lex_ = Lex::Open;
            break;
        case Lex::Open:
            if (c == '/') {
                --depth_;
                lex_ = Lex::EndTag;
            } else if (c == '?') {
                lex_ = Lex::Instruction;
            } else if (c == '!') {
                bang_.clear();
                lex_ = Lex::Bang;
            } else {
                // With a maximum of 1000, the 1001st element open at once stops the reading.
                if (++depth_ > maxDepth_) {
                    stop_ = Stop::Depth;
                    return false;
                }
                quote_ = 0;
                lastInTag_ = c;
                lex_ = c == '>' ? Lex::Text : Lex::StartTag;
            }
            break;
        case Lex::StartTag:
            if (quote_ != 0) {
                if (c == quote_)
                    quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                // An empty element closes itself: "<a/>" raises the depth at "a" and lowers it
                // here. In <a b="x/"> the slash is inside the quotes, lastInTag_ is still "=", and
                // the element stays open.
                if (lastInTag_ == '/')
                    --depth_;
                lex_ = Lex::Text;
            } else if (!IsSpace(c)) {
                lastInTag_ = c;
            }
            break;
        case Lex::EndTag:
            if (c == '>')
                lex_ = Lex::Text;
            break;
        case Lex::Instruction:
            if (c == '>' && last_ == '?')
                lex_ = Lex::Text;
            break;
        case Lex::Bang: {
            // Collected while it may still become either opener: "[CD" waits for more, whereas the
            // "D" of "<!DOCTYPE" fits neither and starts a declaration.
            bang_ += c;
            static const QByteArray comment("--");
            static const QByteArray cdata("[CDATA[");
            if (bang_ == comment) {
                lex_ = Lex::Comment;
                c = 0;  // the dashes that open a comment do not close it
            } else if (bang_ == cdata) {
                lex_ = Lex::CData;
                c = 0;
            } else if (!comment.startsWith(bang_) && !cdata.startsWith(bang_)) {
                subset_ = c == '[';
                lex_ = c == '>' ? Lex::Text : Lex::Declaration;
            }
            break;
        }
        case Lex::Comment:
            if (c == '>' && last_ == '-' && beforeLast_ == '-')
                lex_ = Lex::Text;
            break;
        case Lex::CData:
            if (c == '>' && last_ == ']' && beforeLast_ == ']')
                lex_ = Lex::Text;
            break;
        // A ">" inside the brackets belongs to an inner declaration: <!DOCTYPE a [<!ELEMENT a
        // ANY>]> ends at its last character.
        case Lex::Declaration:
            if (c == '[')
                subset_ = true;
            else if (c == ']')
                subset_ = false;
            else if (c == '>' && !subset_)
                lex_ = Lex::Text;
            break;
    }
    // Shifted after the switch, whose cases look at the characters before c. The 0 stored for an
    // opening "--" is why "<!-->" does not end the comment.
    beforeLast_ = last_;
    last_ = c;
    return true;
}

}  // namespace tarsell
