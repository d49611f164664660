// Request lines on their way to the log. A request adds its line under a short lock and wakes
// nobody: one thread takes what has gathered every interval, or at once when the queue is half
// full, and writes it. Waking a log thread for every line cost the I/O threads a fifth of their
// time on cached reads. When the queue is full the oldest lines are dropped, so logging never
// holds up a request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "server/http/request_log.h"

namespace bp::server {

class RequestLogQueue {
public:
    using Written = std::chrono::system_clock::time_point;  // when the line was added
    using Write = std::function<void(Written, const RequestRecord&)>;

    RequestLogQueue(std::size_t capacity, std::chrono::milliseconds interval, Write write);
    // Writes what is still queued.
    ~RequestLogQueue();
    RequestLogQueue(const RequestLogQueue&) = delete;
    RequestLogQueue& operator=(const RequestLogQueue&) = delete;

    // From any thread; never blocks on the writing.
    void add(RequestRecord record);

private:
    struct Line {
        Written at;
        RequestRecord record;
    };

    void writeUntilStopped();

    const std::size_t capacity_;
    const std::chrono::milliseconds interval_;
    Write write_;
    std::mutex mutex_;
    std::condition_variable halfFull_;
    std::deque<Line> queued_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace bp::server
