// SPDX-License-Identifier: GPL-3.0-or-later
// The Access reader (mdbtools and the table and column code around it) on any bytes.

#include "libraryreaderfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    tarsell::fuzz::ReadLibraryTable(QStringLiteral("access"),
                                    {{QStringLiteral("base.mdb"), input}});
    return 0;
}
