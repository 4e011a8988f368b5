// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/readerprotocol.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>
#include <cstring>

namespace tarsell {

namespace {

// Turns cells and column descriptions into the bytes of the reader's frames and back. FrameBuilder
// appends to one buffer, where begin() leaves room for the length and end() fills it in, so a
// frame's values are written between the two. FrameParser walks over received bytes in the same
// order, and its reads all go through take(), which checks the bounds. The tags' numbers come from
// their order here, so both processes must be built with the same list.
enum class CellTag : std::uint8_t { Empty, Text, Number, Date, Time, DateTime, True, False };

}  // namespace

// Keeps an offset and not a pointer, since appending may move the buffer.
void FrameBuilder::begin(ReaderFrame kind) {
    start_ = bytes_.size();
    bytes_.append(4, '\0');
    u8(std::uint8_t(kind));
}

// Leaves out the four length bytes: a frame with its kind byte and one i32 takes 9 bytes and says
// 5.
void FrameBuilder::end() {
    const auto length = std::uint32_t(bytes_.size() - start_ - 4);
    qToLittleEndian(length, bytes_.data() + start_);
    start_ = -1;
}

void FrameBuilder::i32(std::int32_t value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes_.append(raw, 4);
}

void FrameBuilder::i64(std::int64_t value) {
    char raw[8];
    qToLittleEndian(value, raw);
    bytes_.append(raw, 8);
}

// Sends the bit pattern as an integer, so the value arrives exactly and in the same byte order as
// i64().
void FrameBuilder::f64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    i64(std::int64_t(bits));
}

// The length counts UTF-16 units, not bytes: "año" is a 3 followed by 6 bytes.
void FrameBuilder::text(const QString& value) {
    i32(std::int32_t(value.size()));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        bytes_.append(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    } else {
        for (const QChar c : value) {
            char raw[2];
            qToLittleEndian(c.unicode(), raw);
            bytes_.append(raw, 2);
        }
    }
}

void FrameBuilder::cell(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType:
            u8(std::uint8_t(CellTag::Empty));
            break;
        case QMetaType::QString:
            u8(std::uint8_t(CellTag::Text));
            text(value.toString());
            break;
        case QMetaType::Bool:
            u8(std::uint8_t(value.toBool() ? CellTag::True : CellTag::False));
            break;
        case QMetaType::QDate:
            u8(std::uint8_t(CellTag::Date));
            i64(value.toDate().toJulianDay());
            break;
        case QMetaType::QTime: {
            const QTime time = value.toTime();
            u8(std::uint8_t(CellTag::Time));
            // Valid times run from 0 to 86399999 ms, which leaves -1 free to mean an invalid one;
            // the parser turns it back into a null QTime.
            i32(time.isValid() ? time.msecsSinceStartOfDay() : -1);
            break;
        }
        case QMetaType::QDateTime: {
            // As the readers make them: a day and a time of day, in local time.
            const QDateTime when = value.toDateTime();
            u8(std::uint8_t(CellTag::DateTime));
            i64(when.date().toJulianDay());
            i32(when.time().isValid() ? when.time().msecsSinceStartOfDay() : -1);
            break;
        }
        default:
            u8(std::uint8_t(CellTag::Number));
            f64(value.toDouble());
            break;
    }
}

// A column takes at least 14 bytes: 4 for the length of an empty name, 1 for the type, 4 and 4 for
// width and decimals, 1 for grouping. FrameParser::columns() counts on that figure, so a field
// added here changes it there.
void FrameBuilder::columns(const std::vector<TableColumn>& columns) {
    i32(std::int32_t(columns.size()));
    for (const TableColumn& column : columns) {
        text(column.name);
        u8(std::uint8_t(column.type));
        i32(column.width);
        i32(column.decimals);
        u8(column.grouping ? 1 : 0);
    }
}

const char* FrameParser::take(qsizetype bytes) {
    // Compares with what is left instead of moving at_ first, which could form a pointer past the
    // buffer.
    if (bytes < 0 || end_ - at_ < bytes)
        throw ReaderProtocolError();
    const char* here = at_;
    at_ += bytes;
    return here;
}

std::uint8_t FrameParser::u8() {
    return std::uint8_t(*take(1));
}

std::int32_t FrameParser::i32() {
    return qFromLittleEndian<std::int32_t>(take(4));
}

std::int64_t FrameParser::i64() {
    return qFromLittleEndian<std::int64_t>(take(8));
}

double FrameParser::f64() {
    const auto bits = std::uint64_t(i64());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Checks before anything is allocated: a count of 1000000 columns with 20 bytes left throws here
// instead of making a huge vector.
std::uint32_t FrameParser::count(qsizetype itemBytes) {
    const std::int32_t n = i32();
    if (n < 0 || qsizetype(n) * itemBytes > end_ - at_)
        throw ReaderProtocolError();
    return std::uint32_t(n);
}

QString FrameParser::text() {
    const std::uint32_t length = count(2);
    const char* raw = take(qsizetype(length) * 2);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        QString value(qsizetype(length), Qt::Uninitialized);
        std::memcpy(value.data(), raw, std::size_t(length) * 2);
        return value;
    } else {
        QString value;
        value.reserve(length);
        for (std::uint32_t i = 0; i < length; ++i)
            value.append(QChar(qFromLittleEndian<char16_t>(raw + 2 * i)));
        return value;
    }
}

QVariant FrameParser::cell() {
    switch (CellTag(u8())) {
        case CellTag::Empty:
            return {};
        case CellTag::Text:
            return text();
        case CellTag::Number:
            return f64();
        case CellTag::Date:
            return QDate::fromJulianDay(i64());
        case CellTag::Time: {
            const std::int32_t ms = i32();
            return ms < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(ms);
        }
        case CellTag::DateTime: {
            // Read in separate statements because the order in which a call's arguments are
            // evaluated is not fixed, and the day comes first in the frame.
            const QDate date = QDate::fromJulianDay(i64());
            const std::int32_t ms = i32();
            return QDateTime(date, ms < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(ms));
        }
        case CellTag::True:
            return true;
        case CellTag::False:
            return false;
    }
    // Reached when the tag byte matches none of the cases.
    throw ReaderProtocolError();
}

std::vector<TableColumn> FrameParser::columns() {
    const std::uint32_t n = count(14);
    std::vector<TableColumn> columns(n);
    for (TableColumn& column : columns) {
        column.name = text();
        const std::uint8_t type = u8();
        // Checked before the cast, so that no value beyond Boolean becomes a CellType. A type
        // added after Boolean must move this limit.
        if (type > std::uint8_t(CellType::Boolean))
            throw ReaderProtocolError();
        column.type = CellType(type);
        column.width = i32();
        column.decimals = i32();
        column.grouping = u8() != 0;
    }
    return columns;
}

}  // namespace tarsell
