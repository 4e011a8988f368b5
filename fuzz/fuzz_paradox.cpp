// SPDX-License-Identifier: GPL-3.0-or-later
// The Paradox reader (pxlib and our field and memo decoding) on any bytes: the table, then
// after "\nMEMO\n" its .MB memo file.

#include "libraryreaderfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [table, memo] = tarsell::fuzz::SplitMemo(data, size);
    std::vector<std::pair<QString, QByteArray>> files{{QStringLiteral("tabla.db"), table}};
    if (!memo.isEmpty())
        files.emplace_back(QStringLiteral("tabla.mb"), memo);
    tarsell::fuzz::ReadLibraryTable(QStringLiteral("paradox"), files);
    return 0;
}
