// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace tarsell {

// A C library of the system loaded the first time one of its functions is called, not when
// the program starts: a program that never reads or writes a spreadsheet or a database file
// never maps the library nor the libraries it needs. Failing to load it, or to find a
// function in it, is a TarsellError naming the library.
class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    void* function(const char* name);

private:
    const char* soname_;
    void* handle_ = nullptr;
};

}  // namespace tarsell

// In a file that includes a library's header: the library, and each of its functions the
// file calls, by the function's own name (a call then goes through the loaded library):
//     TARSELL_LAZY_LIBRARY(zipLibrary, TARSELL_SONAME_ZIP)
//     #define zip_open TARSELL_LAZY_FUNCTION(zipLibrary, zip_open)
#define TARSELL_LAZY_LIBRARY(accessor, soname)         \
    namespace {                                        \
    ::tarsell::LazyLibrary& accessor() {               \
        static ::tarsell::LazyLibrary library(soname); \
        return library;                                \
    }                                                  \
    }
#define TARSELL_LAZY_FUNCTION(accessor, name)                                \
    ([] {                                                                    \
        static const auto function =                                         \
            reinterpret_cast<decltype(&::name)>(accessor().function(#name)); \
        return function;                                                     \
    }())
