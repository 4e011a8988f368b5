// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the fuzz targets of the readers that run in the reader process share: the input written
// as a table file (and, after a marker, its companion memo file) in a temporary folder, then
// read whole by the program's own reader of the format, in this process. A TarsellError is a
// file refused as it should be; anything else is a fault.

#include "core/error.h"
#include "formats/isolatedreader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace tarsell::fuzz {

// Splits `input` at the first "\nMEMO\n": the table before it, its memo file after it.
inline std::pair<QByteArray, QByteArray> SplitMemo(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray marker("\nMEMO\n");
    const qsizetype at = input.indexOf(marker);
    if (at < 0)
        return {input, {}};
    return {input.left(at), input.mid(at + marker.size())};
}

// Writes each (name, bytes) into one folder kept for the whole run and reads the first one.
inline void ReadLibraryTable(const QString& format,
                             const std::vector<std::pair<QString, QByteArray>>& files) {
    static QTemporaryDir folder;
    for (const QString& stale : QDir(folder.path()).entryList(QDir::Files))
        QFile::remove(folder.filePath(stale));
    for (const auto& [name, bytes] : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return;
    }
    try {
        const auto reader = OpenLibraryTableReader(format, folder.filePath(files.front().first));
        QStringList tables = reader->tables();
        if (tables.isEmpty())
            tables << QString();
        for (const QString& table : tables) {
            try {
                if (!table.isEmpty())
                    reader->selectTable(table);
                (void)reader->columns();
                TableRow row;
                // Enough rows to reach every part of a small file, few enough to stay fast.
                for (int n = 0; n < 5000 && reader->readRow(row); ++n)
                    (void)reader->rowNumber();
            } catch (const TarsellError&) {
            }
        }
    } catch (const TarsellError&) {
    }
}

}  // namespace tarsell::fuzz
