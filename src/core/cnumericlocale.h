// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#ifdef _WIN32
#include <string>
#endif

namespace tarsell {

// While alive, the calling thread prints and reads numbers with the C library's "C" rules (a
// point for decimals, no grouping), whatever LC_NUMERIC the process runs with: libxlsxwriter,
// shapelib and mdbtools print the numbers of a file with printf, and a Qt program runs with
// the user's locale, where Spain writes "1215,5". Only the thread's numeric category changes;
// its other categories and every other thread stay as they are. Kept around each call into
// such a library, so that the caller's own formatting is untouched.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
#ifdef _WIN32
    int previousMode_ = 0;
    std::string previousNumeric_;  // the thread's LC_NUMERIC before
#else
    void* previous_ = nullptr;  // the thread's locale_t before
    void* own_ = nullptr;       // ours, freed on leaving
#endif
};

}  // namespace tarsell
