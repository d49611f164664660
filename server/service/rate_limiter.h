// Requests per minute per key (client address or player), in fixed one-minute windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/clock.h"

namespace bp::server {

class RateLimiter {
public:
    RateLimiter(const Clock& clock, int perMinute) : clock_(clock), perMinute_(perMinute) {}

    // Counts the request; false when the key has used up its minute.
    bool allow(const std::string& key);

    // How long a refused key waits: to the start of the next window, 1 to 60 seconds.
    static std::chrono::seconds untilNextWindow(const Clock& clock);

private:
    struct Window {
        std::int64_t minute = 0;
        int count = 0;
    };

    const Clock& clock_;
    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace bp::server
