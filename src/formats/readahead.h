// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tarsell {

// Hands out items in order while a worker thread makes the next ones: reading and checking a
// file's rows takes about as long as writing them into the table, so on two cores an import
// takes the longer half instead of both.
//
// `produce` fills one item and returns false after the last one. The item it is given is
// either default-made or one handed out before, which it must overwrite whole: items are
// reused rather than made anew, so that a steady stream allocates nothing once the first
// batches exist. An exception it throws is rethrown by next() after the items made before it,
// so the caller meets a problem at its place in the input and can stop earlier on one of its
// own. Items handed out go back to the worker to be filled again, a batch at a time: the two
// threads meet once a batch, not once an item. Without a worker (a source tied to the thread
// that opened it, or a single core) produce runs inside next().
template <typename T>
class ReadAhead {
public:
    using Produce = std::function<bool(T&)>;

    ReadAhead(Produce produce, bool useWorker) : produce_(std::move(produce)) {
        if (useWorker && std::thread::hardware_concurrency() > 1) {
            worker_ = std::thread([this] { run(); });
        }
    }

    // Stops the worker after the item it is making; items not taken are dropped.
    ~ReadAhead() {
        if (worker_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            changed_.notify_all();
            worker_.join();
        }
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next item, the caller's to read and change until the next call; nullptr after the
    // last one.
    T* next() {
        if (!worker_.joinable()) {
            return produce_(inline_) ? &inline_ : nullptr;
        }
        if (taken_ == current_.size() && !takeBatch()) {
            return nullptr;
        }
        return &current_[taken_++];
    }

private:
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kBatchesAhead = 4;

    // Gives the spent batch back and waits for the worker's next one; false when it has made
    // everything (or rethrows its error).
    bool takeBatch() {
        std::unique_lock lock(mutex_);
        if (!current_.empty()) {
            spent_.push_back(std::move(current_));
            current_ = {};
            taken_ = 0;
        }
        changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
        if (ready_.empty()) {
            if (error_) {
                std::rethrow_exception(std::exchange(error_, nullptr));
            }
            return false;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        taken_ = 0;
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Hands a filled batch over and takes a spent one (or a new one) to fill next; false when
    // the caller has gone.
    bool hand(std::vector<T>& batch) {
        std::vector<T> recycled;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stopping_; });
            if (stopping_) {
                return false;
            }
            ready_.push_back(std::move(batch));
            if (!spent_.empty()) {
                recycled = std::move(spent_.front());
                spent_.pop_front();
            }
        }
        changed_.notify_all();
        batch = std::move(recycled);
        batch.resize(kBatch);
        return true;
    }

    void run() {
        std::vector<T> batch(kBatch);
        std::size_t filled = 0;
        std::exception_ptr error;
        try {
            while (produce_(batch[filled])) {
                if (++filled == kBatch) {
                    if (!hand(batch)) {
                        return;
                    }
                    filled = 0;
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        batch.resize(filled);
        if (!batch.empty() && !hand(batch)) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            error_ = error;
            finished_ = true;
        }
        changed_.notify_all();
    }

    Produce produce_;
    T inline_;                // the one item, without a worker
    std::vector<T> current_;  // the batch being handed out, by the caller's thread only
    std::size_t taken_ = 0;

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::deque<std::vector<T>> ready_;
    std::deque<std::vector<T>> spent_;
    std::exception_ptr error_;
    bool finished_ = false;
    bool stopping_ = false;

    std::thread worker_;  // last: started once everything above exists
};

}  // namespace tarsell
