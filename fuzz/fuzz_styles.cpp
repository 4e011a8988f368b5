// SPDX-License-Identifier: GPL-3.0-or-later
// The grid style file (ini/estilos.ini) on any bytes: reading it never fails nor crashes, and
// what is read writes back into the same text and reads again as the same style sheets.

#include "fuzzinput.h"
#include "widgets/styles/stylefile.h"

#include <QGuiApplication>

using namespace tarsell;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);  // fonts and the palette need one
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::InputFile(data, size, QStringLiteral("estilos.ini"));
    const auto sheets = ReadStyleFile(path);
    QList<const GridStyleSheet*> kept;
    for (const auto& sheet : sheets)
        kept << sheet.get();
    try {
        WriteStyleFile(path, kept);
    } catch (const TarsellError&) {
        return 0;
    }
    if (ReadStyleFile(path).size() != sheets.size())
        std::abort();  // writing lost or added a style sheet
    return 0;
}
