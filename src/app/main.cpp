// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "app/startup.h"

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cstdio>
#include <thread>

#ifdef TARSELL_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

void write(const QString& text, std::FILE* stream) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// --help and --version are answered before the window system is reached, so they work
// without a display too.
int answerWithoutWindows(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    switch (tarsell::ParseCommandLine(arguments, QDir::currentPath()).action) {
        case tarsell::CommandLine::Action::Help:
            write(tarsell::CommandLineHelp(), stdout);
            return 0;
        case tarsell::CommandLine::Action::Version:
            write(tarsell::CommandLineVersion(), stdout);
            return 0;
        default:
            return -1;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int answered = answerWithoutWindows(argc, argv); answered >= 0) {
        return answered;
    }
    tarsell::TarsellApplication application(argc, argv);
#ifdef TARSELL_FONTCONFIG
    // On the side while the splash window shows: the font configuration (its files and the
    // font cache), then Qt's list of the system's fonts and the first match of the
    // application's font. The list and the match are shared by every thread, so the main
    // window's first text finds them ready. Loaded earlier, while Qt reaches the display, the
    // configuration held the application object back by about as much as it saved.
    std::jthread fonts([] {
        FcInit();
        QFontMetrics(QGuiApplication::font()).height();
    });
#endif
    // Qt has taken its own options (-platform, -style...) out of the arguments by now.
    const tarsell::CommandLine command =
        tarsell::ParseCommandLine(QCoreApplication::arguments(), QDir::currentPath());
    if (command.action == tarsell::CommandLine::Action::Error) {
        write(command.error, stderr);
        return 2;
    }
    tarsell::StartupSettings settings;
    settings.files = command.files;
#ifdef TARSELL_FONTCONFIG
    settings.beforeWindows = [&fonts] { fonts.join(); };
#endif
    tarsell::Startup startup(std::move(settings));
    return startup.run();
}
