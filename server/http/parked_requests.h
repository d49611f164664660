// Requests that wait on another thread's callback (a shared database read) rather than on a
// worker: the server must not stop its event loops while such a callback may still post to them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace bp::server {

class ParkedRequests {
public:
    void park() {
        std::lock_guard lock(mutex_);
        ++parked_;
    }
    void resumed() {
        std::lock_guard lock(mutex_);
        if (--parked_ == 0) none_.notify_all();
    }
    // True when every parked request was resumed by `deadline`.
    bool waitUntilNone(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return none_.wait_until(lock, deadline, [this] { return parked_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable none_;
    int parked_ = 0;
};

}  // namespace bp::server
