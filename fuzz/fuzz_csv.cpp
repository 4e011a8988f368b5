// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader on any bytes: it either reads records or fails with a TarsellError, never
// crashes or grows without bound; what it reads, the writer writes so that it reads back the same.

#include "core/error.h"
#include "formats/csv.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

using namespace tarsell;

namespace {

QList<QStringList> readAll(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    QList<QStringList> records;
    QStringList fields;
    while (reader.readRecord(fields)) {
        records.append(fields);
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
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
