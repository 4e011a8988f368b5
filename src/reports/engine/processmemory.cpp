// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/engine/processmemory.h"

#if defined(Q_OS_WIN)
#include <psapi.h>
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#endif

namespace tarsell::reports {

// Asks the operating system afresh on each call and keeps no state: Windows reports the working
// set directly in bytes, while Linux gives a count of pages that is multiplied by the page size. A
// failed step, or another platform, gives -1.
qint64 ProcessMemoryBytes() {
#if defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return static_cast<qint64>(counters.WorkingSetSize);
    }
    return -1;
#elif defined(Q_OS_LINUX)
    // Plain system calls, no allocation: the watchdog reads it while a script allocates.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    char text[128];
    // At most 127 bytes are read, which leaves room for the terminator that sscanf needs.
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) {
        return -1;
    }
    text[length] = '\0';
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) {
        return -1;
    }
    return static_cast<qint64>(resident) * static_cast<qint64>(::sysconf(_SC_PAGESIZE));
#else
    return -1;
#endif
}

}  // namespace tarsell::reports
