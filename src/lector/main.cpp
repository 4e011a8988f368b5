// SPDX-License-Identifier: GPL-3.0-or-later
// tarsell-lector: reads one table file of a format whose C library trusts its input (xls,
// dBase, Paradox, Access) for the program, apart from it, under limits of memory and processor
// time. Started by IsolatedTableReader (formats/isolatedreader.h), never by a user:
//   tarsell-lector --memoria MB --cpu SEGUNDOS -- FORMATO FICHERO
// No QCoreApplication is made: the process keeps the C locale, so no library reads or writes
// numbers the user's way.

#include "lector/processlimits.h"
#include "lector/readerserver.h"

#include <fcntl.h>
#include <QString>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <io.h>
#define NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define NULL_DEVICE "/dev/null"
#endif

int main(int argc, char** argv) {
    int memoryMb = 1024;
    int cpuSeconds = 600;
    int i = 1;
    for (; i + 1 < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (std::strcmp(argv[i], "--memoria") == 0)
            memoryMb = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--cpu") == 0)
            cpuSeconds = std::atoi(argv[i + 1]);
    }
    if (i + 2 >= argc || std::strcmp(argv[i], "--") != 0) {
        std::fputs("uso: tarsell-lector --memoria MB --cpu SEGUNDOS -- FORMATO FICHERO\n", stderr);
        return 2;
    }
#ifdef Q_OS_WIN
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#endif
    // The frames get standard input and output of their own: what a library prints (mdbtools
    // prints its warnings on standard output) goes to the error output instead, and a library
    // that reads standard input reads nothing.
    const int requests = dup(0);
    const int answers = dup(1);
    dup2(2, 1);
    const int nothing = open(NULL_DEVICE, O_RDONLY);
    if (requests < 0 || answers < 0 || nothing < 0 || dup2(nothing, 0) < 0)
        return 2;
    tarsell::LimitThisProcess(memoryMb, cpuSeconds);
    tarsell::ReaderServer server(requests, answers);
    return server.run(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
}
