// One check at a time; its verdict counts from when it started, so a check that takes the whole
// interval is followed by the next one at once, and a quick one waits out the interval.
#include "server/service/health_check.h"

namespace bp::server {

HealthCheck::HealthCheck(Check check, bool verdict, std::chrono::milliseconds interval, Now now)
    : check_(std::move(check)), interval_(interval), now_(std::move(now)), verdict_(verdict), checkedAt_(now_() - interval) {}

bool HealthCheck::fresh() const { return now_() - checkedAt_ < interval_; }

std::optional<bool> HealthCheck::recent() {
    std::lock_guard lock(mutex_);
    if (fresh() || checking_ || (claimedAt_ && now_() - *claimedAt_ < interval_)) return verdict_;
    claimedAt_ = now_();
    return std::nullopt;
}

bool HealthCheck::current() {
    std::unique_lock lock(mutex_);
    if (fresh() || checking_) return verdict_;
    checking_ = true;
    const auto started = now_();
    lock.unlock();
    bool healthy = false;
    try {
        healthy = check_();
    } catch (...) {
        // A check that fails in any way finds the database unavailable.
    }
    lock.lock();
    verdict_ = healthy;
    checkedAt_ = started;
    claimedAt_.reset();
    checking_ = false;
    return healthy;
}

}  // namespace bp::server
