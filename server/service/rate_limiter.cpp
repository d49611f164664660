// Fixed-window counting; windows of past minutes are dropped when the table grows.
#include "server/service/rate_limiter.h"

namespace bp::server {

namespace {
constexpr std::size_t kPruneAbove = 100'000;
}

std::chrono::seconds RateLimiter::untilNextWindow(const Clock& clock) {
    const auto sinceWindow = clock.nowUtc().time_since_epoch() % std::chrono::minutes(1);
    return std::chrono::ceil<std::chrono::seconds>(std::chrono::minutes(1) - sinceWindow);
}

bool RateLimiter::allow(const std::string& key) {
    const std::int64_t minute =
        std::chrono::duration_cast<std::chrono::minutes>(clock_.nowUtc().time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    if (windows_.size() > kPruneAbove) std::erase_if(windows_, [&](const auto& entry) { return entry.second.minute != minute; });
    Window& window = windows_[key];
    if (window.minute != minute) window = {minute, 0};
    if (window.count >= perMinute_) return false;
    ++window.count;
    return true;
}

}  // namespace bp::server
