// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarsell {

// Where a worker waits until its owner lets it go on, or until it has waited long enough.
class ReadGate {
public:
    void open();
    void waitOpen(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace tarsell
