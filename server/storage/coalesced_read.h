// One database read shared by every caller that arrived before it was sent: a caller waits for
// the next read to start after its arrival (or starts it), so what it gets is never older than
// its own request, yet a crowd of callers costs one round trip per read time, not one each.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

namespace bp::server {

class CoalescedRead {
public:
    // The value `read` returns when run after this call began: run here, or by another caller,
    // whose failure is thrown here too. StorageError when this thread's request deadline passes
    // while another caller's read runs.
    std::int64_t get(const std::function<std::int64_t()>& read);

private:
    std::mutex mutex_;
    std::condition_variable finishedOne_;
    bool running_ = false;
    std::uint64_t started_ = 0;   // reads started so far
    std::uint64_t finished_ = 0;  // the last read that finished
    std::int64_t value_ = 0;      // its value
    std::exception_ptr failure_;  // or its failure
};

}  // namespace bp::server
