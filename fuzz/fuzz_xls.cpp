// SPDX-License-Identifier: GPL-3.0-or-later
// The Excel 97-2003 reader (freexl and the sheet-to-table code around it) on any bytes.

#include "libraryreaderfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    tarsell::fuzz::ReadLibraryTable(QStringLiteral("xls"), {{QStringLiteral("libro.xls"), input}});
    return 0;
}
