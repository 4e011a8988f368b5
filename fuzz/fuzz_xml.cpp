// SPDX-License-Identifier: GPL-3.0-or-later
// The XML reader (records, and Excel 2003 workbooks) on any bytes: it reads the table or fails
// with a TarsellError; it never crashes, hangs or grows without bound.

#include "formats/xmlfile.h"
#include "fuzzinput.h"

using namespace tarsell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::InputFile(data, size, QStringLiteral("entrada.xml"));
    try {
        XmlTableReader reader(path);
        fuzz::ReadEverything(reader);
    } catch (const TarsellError&) {
    }
    return 0;
}
