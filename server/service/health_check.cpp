// One check at a time; its verdict counts from when it started, so a check that takes the whole
// interval is followed by the next one at once, and a quick one waits out the interval.
#include "server/service/health_check.h"

namespace bp::server {

HealthCheck::HealthCheck(Check check, std::chrono::milliseconds interval, Now now)
    : check_(std::move(check)), interval_(interval), now_(std::move(now)) {}

bool HealthCheck::freshLocked() const { return verdict_ && (checking_ || now_() - checkedAt_ < interval_); }

std::optional<bool> HealthCheck::recent() {
    std::lock_guard lock(mutex_);
    if (freshLocked()) return verdict_;
    return std::nullopt;
}

bool HealthCheck::current() {
    std::unique_lock lock(mutex_);
    if (freshLocked()) return *verdict_;
    if (checking_) {
        // The very first check: there is no verdict to give yet.
        checked_.wait(lock, [&] { return !checking_; });
        return *verdict_;
    }
    checking_ = true;
    const auto started = now_();
    lock.unlock();
    bool healthy = false;
    try {
        healthy = check_();
    } catch (...) {
    }
    lock.lock();
    verdict_ = healthy;
    checkedAt_ = started;
    checking_ = false;
    checked_.notify_all();
    return healthy;
}

}  // namespace bp::server
