// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Helpers of the fuzz targets whose readers take a file name: the input is written to one
// file in a private folder, reused for every input.

#include "core/error.h"
#include "formats/tablefile.h"

#include <zip.h>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace tarsell::fuzz {

// The input as a file named `name` (the extension matters to some readers).
inline QString InputFile(const std::uint8_t* data, std::size_t size, const QString& name) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::abort();  // the fuzzing machine, not the reader, is broken
    }
    return path;
}

// Inputs that are not a zip are the parts of one, separated by two zero bytes and given the
// names of `parts` in order (the mutations then reach the XML, not the compressed bytes); a
// zip is the file itself.
inline QString ZipInputFile(const std::uint8_t* data, std::size_t size, const QString& name,
                            const QList<QPair<const char*, QByteArray>>& parts) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = InputFile(data, size, name);
    if (input.startsWith("PK"))
        return path;
    const QByteArray separator("\0\0", 2);
    QList<QByteArray> given;
    for (qsizetype from = 0;;) {
        const qsizetype at = input.indexOf(separator, from);
        given << input.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + 2;
    }
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        std::abort();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray& data = i < given.size() ? given.at(i) : parts.at(i).second;
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, parts.at(i).first, source, 0);
        if (index < 0)
            std::abort();
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        std::abort();
    return path;
}

// Every table of a reader, every row, and the header chosen by hand as the import wizard
// lets the user do; a TarsellError ends the reading, as it ends an import.
inline void ReadEverything(TableReader& reader) {
    const QStringList tables = reader.tables();
    for (qsizetype t = 0; t < std::max<qsizetype>(tables.size(), 1); ++t) {
        if (!tables.isEmpty())
            reader.selectTable(tables.at(t));
        TableRow row;
        int rows = 0;
        while (reader.readRow(row)) {
            if (row.size() != reader.columns().size())
                std::abort();  // a row must have one value per column
            ++rows;
        }
        if (reader.canChooseHeaderRow() && rows > 1) {
            reader.chooseHeaderRow(2);
            while (reader.readRow(row)) {
            }
        }
    }
}

}  // namespace tarsell::fuzz
