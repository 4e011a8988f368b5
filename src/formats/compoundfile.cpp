// SPDX-License-Identifier: GPL-3.0-or-later

#include "formats/compoundfile.h"

#include <QtEndian>
#include <vector>

namespace tarsell {

namespace {

// Builds a compound file whose sectors follow the header in a fixed order: stream, one directory
// sector, FAT, then DIFAT if needed. Sector numbers start at 0 after the header, so sector n lies
// at byte (n + 1) * 512. WriteCompoundFile first works out how many sectors each part takes, then
// fills the FAT and header from those positions, and finally writes everything in that same order.
constexpr int kSectorSize = 512;
constexpr quint32 kEntriesPerSector = kSectorSize / 4;
constexpr quint32 kHeaderDifatEntries = 109;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// Streams shorter than this would live in the mini stream; padding avoids needing one.
constexpr int kMiniStreamCutoff = 4096;

void Put16(QByteArray& data, int offset, quint16 value) {
    qToLittleEndian(value, data.data() + offset);
}

void Put32(QByteArray& data, int offset, quint32 value) {
    qToLittleEndian(value, data.data() + offset);
}

QByteArray DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start,
                          quint32 size) {
    QByteArray entry(128, '\0');
    // The name field holds 32 UTF-16 units, and the last is kept for the terminating zero.
    const QString clipped = name.left(31);
    for (qsizetype i = 0; i < clipped.size(); ++i)
        Put16(entry, int(i * 2), clipped.at(i).unicode());
    // Length in bytes with the terminator: "Root Entry" gives (10 + 1) * 2 = 22.
    Put16(entry, 64, quint16(name.isEmpty() ? 0 : (clipped.size() + 1) * 2));
    entry[66] = char(type);
    entry[67] = 1;  // black: a one-node tree is trivially balanced
    Put32(entry, 68, kNoStream);
    Put32(entry, 72, kNoStream);
    Put32(entry, 76, child);
    Put32(entry, 116, start);
    Put32(entry, 120, size);
    return entry;
}

QByteArray Sector(const std::vector<quint32>& entries, size_t first) {
    // Slots past the end of `entries` keep all bits set, which reads as kFreeSector.
    QByteArray sector(kSectorSize, '\xFF');
    for (size_t i = 0; i < kEntriesPerSector && first + i < entries.size(); ++i)
        Put32(sector, int(i * 4), entries[first + i]);
    return sector;
}

}  // namespace

bool WriteCompoundFile(QIODevice& device, const QString& streamName, QByteArray data) {
    if (data.size() < kMiniStreamCutoff)
        data.append(kMiniStreamCutoff - data.size(), '\0');
    // Taken between the two paddings: 5000 bytes are recorded as 5000 though they fill 10 sectors
    // (5120 bytes), while 100 bytes are recorded as 4096.
    const quint32 streamSize = quint32(data.size());
    const quint32 streamSectors = (streamSize + kSectorSize - 1) / kSectorSize;
    data.append(int(streamSectors * kSectorSize - streamSize), '\0');

    // The FAT covers every sector, its own and those of the DIFAT that lists it.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // Adding a FAT sector raises the total it must cover, so the count grows until it fits. With
    // 127 stream sectors, one FAT sector covers 128 entries but 129 are needed; two cover 256 for
    // 130.
    for (;;) {
        // Rounds up over 127 usable entries per DIFAT sector: 109 FAT sectors need none, 110 to
        // 236 need one, 237 need two.
        difatSectors = fatSectors > kHeaderDifatEntries
                           ? (fatSectors - kHeaderDifatEntries + kEntriesPerSector - 2) /
                                 (kEntriesPerSector - 1)
                           : 0;
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        if (fatSectors * kEntriesPerSector >= total)
            break;
        ++fatSectors;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kEntriesPerSector, kFreeSector);
    // The stream is contiguous, so each sector points to the next one and the last closes the
    // chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
    fat[directorySector] = kEndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifatSector;

    QByteArray header(kSectorSize, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    Put16(header, 24, 0x003E);
    Put16(header, 26, 0x0003);
    Put16(header, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 2^9 is kSectorSize.
    Put16(header, 30, 9);
    Put16(header, 32, 6);
    Put32(header, 44, fatSectors);
    Put32(header, 48, directorySector);
    Put32(header, 56, kMiniStreamCutoff);
    Put32(header, 60, kEndOfChain);
    Put32(header, 68, difatSectors > 0 ? firstDifat : kEndOfChain);
    Put32(header, 72, difatSectors);
    // The header itself lists the first 109 FAT sectors; unused slots are marked free.
    for (quint32 i = 0; i < kHeaderDifatEntries; ++i)
        Put32(header, int(76 + i * 4), i < fatSectors ? firstFat + i : kFreeSector);

    QByteArray directory;
    // The root's child is entry 1, the stream, which starts at sector 0.
    directory += DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directory += DirectoryEntry(streamName, 2, kNoStream, 0, streamSize);
    // Two empty entries complete the directory sector: 4 * 128 = 512 bytes.
    for (int i = 0; i < 2; ++i) {
        QByteArray unused = DirectoryEntry({}, 0, kNoStream, 0, 0);
        unused[67] = 0;
        directory += unused;
    }

    // The write order must match the sector numbers computed above; the first short write stops
    // the rest.
    bool ok = device.write(header) == header.size() && device.write(data) == data.size() &&
              device.write(directory) == directory.size();
    for (quint32 i = 0; ok && i < fatSectors; ++i)
        ok = device.write(Sector(fat, size_t(i) * kEntriesPerSector)) == kSectorSize;
    // Each DIFAT sector lists 127 more FAT sectors and ends with the next DIFAT sector.
    for (quint32 i = 0; ok && i < difatSectors; ++i) {
        std::vector<quint32> entries(kEntriesPerSector, kFreeSector);
        for (quint32 j = 0; j < kEntriesPerSector - 1; ++j) {
            // Continues after the header's 109: the first DIFAT sector starts at FAT index 109,
            // the second at 236.
            const quint32 index = kHeaderDifatEntries + i * (kEntriesPerSector - 1) + j;
            if (index < fatSectors)
                entries[j] = firstFat + index;
        }
        entries[kEntriesPerSector - 1] = i + 1 < difatSectors ? firstDifat + i + 1 : kEndOfChain;
        ok = device.write(Sector(entries, 0)) == kSectorSize;
    }
    return ok;
}

}  // namespace tarsell
