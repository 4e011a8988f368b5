// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/fastdeflate.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <zlib.h>

// The flag lives in the program, not in each module that links this file: a module's copy is
// hidden, so a module sets the program's flag, which the program's deflateInit_ reads.
extern "C" bool* tarsell_fast_deflate_flag() {
    thread_local bool fast = false;
    return &fast;
}

namespace {

bool* FastDeflateFlag() {
    using FlagFunction = bool* (*)();
    static const auto shared =
        reinterpret_cast<FlagFunction>(dlsym(RTLD_DEFAULT, "tarsell_fast_deflate_flag"));
    return shared != nullptr ? shared() : tarsell_fast_deflate_flag();
}

}  // namespace

// zlib's deflateInit, the call Qt's PDF engine makes, answered here: the program's own
// definition comes before the library's. The fastest level while a scope asks for it, the
// caller's level otherwise, exactly as zlib's deflateInit does. zlib is called through the
// next definition, so a program that never deflates does not load it for this.
extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    using Init2 = int (*)(z_streamp, int, int, int, int, int, const char*, int);
    static const auto init2 = reinterpret_cast<Init2>(dlsym(RTLD_NEXT, "deflateInit2_"));
    if (init2 == nullptr) {
        return Z_VERSION_ERROR;
    }
    constexpr int kDefaultMemoryLevel = 8;
    return init2(stream, *FastDeflateFlag() ? Z_BEST_SPEED : level, Z_DEFLATED, MAX_WBITS,
                 kDefaultMemoryLevel, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace tarsell {

FastDeflateScope::FastDeflateScope() : was_(*FastDeflateFlag()) {
    *FastDeflateFlag() = true;
}

FastDeflateScope::~FastDeflateScope() {
    *FastDeflateFlag() = was_;
}

}  // namespace tarsell

#else

namespace tarsell {

FastDeflateScope::FastDeflateScope() = default;
FastDeflateScope::~FastDeflateScope() = default;

}  // namespace tarsell

#endif
