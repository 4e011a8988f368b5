// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/cnumericlocale.h"

#include <clocale>
#ifndef _WIN32
#include <locale.h>
#endif

namespace tarsell {

#ifdef _WIN32

CNumericLocale::CNumericLocale() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    // With the thread's own locale on, setlocale changes this thread only.
    if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr))
        previousNumeric_ = numeric;
    std::setlocale(LC_NUMERIC, "C");
}

CNumericLocale::~CNumericLocale() {
    if (!previousNumeric_.empty())
        std::setlocale(LC_NUMERIC, previousNumeric_.c_str());
    _configthreadlocale(previousMode_);
}

#else

CNumericLocale::CNumericLocale() {
    const locale_t current = uselocale(locale_t(nullptr));
    // The thread's other categories are kept: only the numeric one becomes "C".
    const locale_t copy = duplocale(current);
    if (copy == locale_t(nullptr))
        return;
    const locale_t own = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (own == locale_t(nullptr)) {
        freelocale(copy);
        return;
    }
    own_ = own;
    previous_ = uselocale(own);
}

CNumericLocale::~CNumericLocale() {
    if (own_ == nullptr)
        return;
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(own_));
}

#endif

}  // namespace tarsell
