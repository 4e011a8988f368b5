// SPDX-License-Identifier: GPL-3.0-or-later
// The ods reader on any bytes: it reads the sheets or fails with a TarsellError; it never
// crashes, hangs or grows without bound, whatever repetitions, sizes and counts the file holds.
// An input that is not a zip is the content.xml of one.

#include "formats/odsreader.h"
#include "fuzzinput.h"

using namespace tarsell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ZipInputFile(
        data, size, QStringLiteral("entrada.ods"),
        {{"content.xml", {}}, {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    try {
        const auto reader = OpenOdsReader(path);
        fuzz::ReadEverything(*reader);
    } catch (const TarsellError&) {
    }
    return 0;
}
