#include "formats/boundeddevice.h"

#include <algorithm>

namespace tarsell {

BoundedDevice::BoundedDevice(QIODevice* source, qint64 limit, qint64 runLimit)
    : source_(source), limit_(limit), runLimit_(runLimit) {
    open(QIODevice::ReadOnly);
}

qint64 BoundedDevice::readData(char* data, qint64 maxSize) {
    if (stop_ != Stop::None)
        return -1;
    // Chunks no longer than the run bound: only runs across chunks need counting.
    const qint64 count = source_->read(data, std::min(maxSize, runLimit_));
    if (count < 0) {
        stop_ = Stop::Source;
        return -1;
    }
    total_ += count;
    if (total_ > limit_) {
        stop_ = Stop::Total;
        return -1;
    }
    const auto markup = [data](qint64 i) { return data[i] == '<' || data[i] == '>'; };
    qint64 first = 0;
    while (first < count && !markup(first))
        ++first;
    if (first == count) {
        run_ += count;
    } else {
        run_ += first;
        if (run_ <= runLimit_) {
            qint64 last = count - 1;
            while (!markup(last))
                --last;
            run_ = count - 1 - last;
        }
    }
    if (run_ > runLimit_) {
        stop_ = Stop::Run;
        return -1;
    }
    return count;
}

}  // namespace tarsell
