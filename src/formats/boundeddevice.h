// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QIODevice>

namespace tarsell {

// Reads another device for an XML parser that keeps in memory a whole token and a record of
// every open element (QXmlStreamReader), and stops with an error past `limit` bytes in all,
// when a run of `runLimit` bytes goes by without '<' or '>' (a tag or text that long would be
// held whole), or when elements nest deeper than `maxDepth` (each open one costs memory). The
// nesting is followed by a small lexer that knows tags, comments, CDATA sections, processing
// instructions and declarations; malformed XML is left to the parser.
class BoundedDevice : public QIODevice {
public:
    enum class Stop { None, Total, Run, Depth, Source };

    BoundedDevice(QIODevice* source, qint64 limit, qint64 runLimit, int maxDepth = 1000);

    bool isSequential() const override { return true; }
    Stop stopped() const { return stop_; }
    int maxDepth() const { return maxDepth_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class Lex { Text, Open, StartTag, EndTag, Bang, Comment, CData, Instruction, Declaration };

    bool follow(char c);

    QIODevice* source_;
    qint64 limit_;
    qint64 runLimit_;
    int maxDepth_;
    qint64 total_ = 0;
    qint64 run_ = 0;
    Stop stop_ = Stop::None;
    Lex lex_ = Lex::Text;
    int depth_ = 0;
    char quote_ = 0;  // in a start tag: the quote of the value being read
    char last_ = 0;   // the character before, and the one before that
    char beforeLast_ = 0;
    char lastInTag_ = 0;   // the last one of a start tag outside values ('/' for an empty one)
    bool subset_ = false;  // inside a declaration's [internal subset]
    QByteArray bang_;      // what follows "<!", until it says which construct it opens
};

}  // namespace tarsell
