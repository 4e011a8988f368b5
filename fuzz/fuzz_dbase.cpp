// SPDX-License-Identifier: GPL-3.0-or-later
// The dBase reader (shapelib and our field and memo decoding) on any bytes: the table, then
// after "\nMEMO\n" its memo file (.fpt for FoxPro tables, .dbt for the others).

#include "libraryreaderfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [table, memo] = tarsell::fuzz::SplitMemo(data, size);
    std::vector<std::pair<QString, QByteArray>> files{{QStringLiteral("tabla.dbf"), table}};
    if (!memo.isEmpty()) {
        const unsigned char version = table.isEmpty() ? 0 : static_cast<unsigned char>(table[0]);
        const bool fox = version == 0x30 || version == 0x31 || version == 0xF5;
        files.emplace_back(fox ? QStringLiteral("tabla.fpt") : QStringLiteral("tabla.dbt"), memo);
    }
    tarsell::fuzz::ReadLibraryTable(QStringLiteral("dbase"), files);
    return 0;
}
