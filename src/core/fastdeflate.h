// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tarsell {

// While alive, what this thread deflates through zlib is deflated at zlib's fastest level,
// whatever level the caller asks for: Qt's PDF engine compresses every page at the default
// level, which took longer than laying the pages out and painting them. On Linux only, where
// the program answers zlib's deflateInit itself (fastdeflate.cpp); elsewhere it does nothing.
class FastDeflateScope {
public:
    FastDeflateScope();
    ~FastDeflateScope();
    FastDeflateScope(const FastDeflateScope&) = delete;
    FastDeflateScope& operator=(const FastDeflateScope&) = delete;

private:
    bool was_ = false;
};

}  // namespace tarsell
