// SPDX-License-Identifier: GPL-3.0-or-later

#include "register/readgate.h"

namespace tarsell {

// Lets waiting workers go on for good: the flag changes under the mutex, so waitOpen cannot miss
// it between test and sleep.
void ReadGate::open() {
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

void ReadGate::waitOpen(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, limit, [this] { return open_; });
}

}  // namespace tarsell
