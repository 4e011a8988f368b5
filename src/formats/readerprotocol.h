// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formats/tablefile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace tarsell {

// The frames between the program and its table reader process (tarsell-lector). Each frame is
// a 32-bit little-endian length, then a kind byte and what the kind carries; the length counts
// the kind byte. Numbers are little-endian, texts are UTF-16 with their length in code units.
//
// The program asks (on the reader's standard input) and the reader answers (on its standard
// output), one answer for each request, in order:
//   Rows n      -> up to n Row frames, then BatchEnd, End or Error
//   Select name -> Table, or Error
//   Header row  -> Table, or Error
// On starting, the reader opens the file and says Tables and Table, or Error.
enum class ReaderFrame : std::uint8_t {
    // Requests.
    Rows = 'r',
    Select = 's',
    Header = 'h',
    // Answers.
    Tables = 'T',    // count, names
    Table = 'C',     // the chosen table: row label, header row, choosable header, code page,
                     // version, then the columns
    Row = 'R',       // row number, count, cells
    BatchEnd = 'B',  // the rows asked for were sent; more may follow
    End = 'E',       // no more rows; the row number after the last
    Error = 'X',     // the reader's message for the user, the row number
    NoMemory = 'M',  // the reader ran out of the memory it may take
};

// The biggest frame either side accepts: a row of a few thousand long texts.
constexpr std::uint32_t kMaxReaderFrame = 64u << 20;

// A frame the other side sent is not well formed.
class ReaderProtocolError : public std::runtime_error {
public:
    ReaderProtocolError() : std::runtime_error("reader protocol") {}
};

// Builds frames one after another in a byte buffer.
class FrameBuilder {
public:
    void begin(ReaderFrame kind);
    void end();

    void u8(std::uint8_t value) { bytes_.append(char(value)); }
    void i32(std::int32_t value);
    void i64(std::int64_t value);
    void f64(double value);
    void text(const QString& value);
    // A cell of a TableRow: empty, text, number, date, time, date and time or boolean.
    void cell(const QVariant& value);
    void columns(const std::vector<TableColumn>& columns);

    QByteArray& bytes() { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype start_ = -1;
};

// Reads the values of one frame's payload; reading past its end throws ReaderProtocolError.
class FrameParser {
public:
    FrameParser(const char* data, qsizetype size) : at_(data), end_(data + size) {}

    std::uint8_t u8();
    std::int32_t i32();
    std::int64_t i64();
    double f64();
    QString text();
    QVariant cell();
    std::vector<TableColumn> columns();
    // A count of items of at least `itemBytes` each, checked against what is left.
    std::uint32_t count(qsizetype itemBytes);

private:
    const char* take(qsizetype bytes);

    const char* at_;
    const char* end_;
};

}  // namespace tarsell
