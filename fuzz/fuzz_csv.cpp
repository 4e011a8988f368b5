// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader on any bytes: it either reads records or fails with a TarsellError, never
// crashes or grows without bound; what it reads, the writer writes so that it reads back the same.
// Read as bytes (as imports read text files), in UTF-8 and in Windows-1252, it gives the UTF-8
// of the same values, or fails with the same message.

#include "core/error.h"
#include "formats/csv.h"
#include "register/record.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>
#include <utility>

using namespace tarsell;

namespace {

using Encoding = CsvReader::Encoding;

QList<QStringList> readAll(const QByteArray& bytes, Encoding encoding = Encoding::Utf8) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, ',', encoding);
    QList<QStringList> records;
    QStringList fields;
    while (reader.readRecord(fields)) {
        records.append(fields);
    }
    return records;
}

QList<QStringList> readAllAsBytes(const QByteArray& bytes, Encoding encoding) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, ',', encoding);
    QList<QStringList> records;
    CsvReader::Bytes fields;
    while (reader.readRecord(fields)) {
        QStringList record;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            record.append(DecodeUtf8(fields[i]));
        }
        records.append(record);
    }
    return records;
}

// The records, or the message of the failure.
template <typename Read>
std::pair<QList<QStringList>, QString> outcome(Read read) {
    try {
        return {read(), QString()};
    } catch (const TarsellError& error) {
        return {{}, error.message()};
    }
}

void compareWithBytes(const QByteArray& input, Encoding encoding) {
    if (outcome([&] { return readAll(input, encoding); }) !=
        outcome([&] { return readAllAsBytes(input, encoding); })) {
        std::abort();  // the two ways of reading disagree
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    compareWithBytes(input, Encoding::Utf8);
    compareWithBytes(input, Encoding::Windows1252);
    QList<QStringList> records;
    try {
        records = readAll(input);
    } catch (const TarsellError&) {
        return 0;
    }
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    CsvWriter writer(written);
    for (const QStringList& record : records) {
        writer.writeRecord(record);
    }
    if (readAll(written.data()) != records) {
        std::abort();  // the writer lost or changed a value
    }
    return 0;
}
