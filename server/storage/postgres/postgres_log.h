// Warnings about the database's state that may hold for many requests in a row (a replica
// behind, a primary that refuses writes): one line at once, then at most one a period, each
// with the number of requests it concerned since the line before, so the log stays readable
// through a failover.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace bp::server {

class ThrottledWarning {
public:
    explicit ThrottledWarning(std::chrono::seconds period = std::chrono::seconds(5)) : period_(period) {}

    // Counts one event; logs `text(events since the last line)` when it is the first or a period
    // has passed since the last line.
    void note(const std::function<std::string(std::int64_t events)>& text);

private:
    std::chrono::seconds period_;
    std::mutex mutex_;
    bool logged_ = false;
    std::chrono::steady_clock::time_point last_{};
    std::int64_t events_ = 0;
};

}  // namespace bp::server
