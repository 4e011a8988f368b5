// SPDX-License-Identifier: GPL-3.0-or-later
// The report file (.QR2) loader on any bytes: it either reads a report or fails with a message,
// never crashes or grows without bound. What it reads, the writer writes so that it reads back
// the same, and every rich text is measured and laid out as a run would.

#include "core/error.h"
#include "reports/engine/reportfile.h"
#include "reports/engine/textmeasure.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace tarsell::reports;

namespace {

void MeasureRichTexts(const std::optional<ReportBand>& band) {
    if (!band) {
        return;
    }
    for (const ReportElement& e : band->elements) {
        if (e.kind == ElementKind::RichText) {
            (void)TextHeightMm(e, e.text);
        }
    }
}

}  // namespace

// Qt keeps its font engines (FreeType, HarfBuzz, fontconfig) until the program ends and frees
// them after the leak check: those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts for measuring text
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Qt trims its font caches on timers, as the program's event loop would let it.
    QCoreApplication::processEvents();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<Report> report;
    try {
        report = ParseReport(input);
    } catch (const tarsell::TarsellError& error) {
        if (error.message().isEmpty()) {
            std::abort();  // a refused file always says why
        }
        return 0;
    }
    const QByteArray written = SerializeReport(*report);
    std::optional<Report> again;
    try {
        again = ParseReport(written);
    } catch (const tarsell::TarsellError&) {
    }
    if (!again || SerializeReport(*again) != written) {
        // The writer lost or changed something.
        std::fprintf(stderr, "written:\n%s\nread back: %s\n%s\n", written.constData(),
                     again ? "yes" : "no", again ? SerializeReport(*again).constData() : "");
        std::abort();
    }
    MeasureRichTexts(report->titleBand);
    MeasureRichTexts(report->pageHeader);
    MeasureRichTexts(report->detail);
    MeasureRichTexts(report->pageFooter);
    MeasureRichTexts(report->summary);
    for (const ReportGroup& group : report->groups) {
        MeasureRichTexts(group.header);
        MeasureRichTexts(group.footer);
    }
    return 0;
}
