// SPDX-License-Identifier: GPL-3.0-or-later

#include "lector/processlimits.h"

#include <QtGlobal>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

// AddressSanitizer maps terabytes of shadow memory: under it the address space is left uncapped.
#if defined(__SANITIZE_ADDRESS__)
#define TARSELL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARSELL_ADDRESS_SANITIZER 1
#endif
#endif

namespace tarsell {

namespace {

#ifdef Q_OS_UNIX
// The address space the process holds now (its libraries mapped): Linux says it in
// /proc/self/statm, in pages.
rlim_t currentAddressSpace() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}
#endif

}  // namespace

void LimitThisProcess(int memoryMb, int cpuSeconds) {
#ifdef Q_OS_UNIX
#ifndef TARSELL_ADDRESS_SANITIZER
    if (memoryMb > 0) {
        const rlim_t bytes = currentAddressSpace() + rlim_t(memoryMb) * 1024 * 1024;
        const rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
    }
#else
    Q_UNUSED(currentAddressSpace);
    Q_UNUSED(memoryMb);
#endif
    if (cpuSeconds > 0) {
        // The soft limit stops the process with SIGXCPU, which the program tells apart.
        const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 5};
        setrlimit(RLIMIT_CPU, &cpu);
    }
    // A crash leaves no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#else
    Q_UNUSED(memoryMb);
    Q_UNUSED(cpuSeconds);
#endif
}

}  // namespace tarsell
