// The database's health as probes see it: the verdict of the latest check, made again at most
// once per interval by one probe on a worker while every other probe takes the latest verdict at
// once, so a flood of probes costs the database one check per interval and holds no worker.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace bp::server {

class HealthCheck {
public:
    using Check = std::function<bool()>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    // `verdict` is given until the first check, which is due at once: the storage has just been
    // opened, so it answered, but a probe learns how it is now.
    explicit HealthCheck(Check check, bool verdict = true, std::chrono::milliseconds interval = std::chrono::seconds(1),
                         Now now = [] { return std::chrono::steady_clock::now(); });

    // The latest verdict, never waiting on the database; nullopt when a check is due, which
    // makes this caller the one to check (with current()). Its claim lapses after an interval,
    // in case it never gets to check.
    std::optional<bool> recent();
    // The latest verdict, checked first when it is due and no other caller is checking.
    bool current();

private:
    bool fresh() const;

    Check check_;
    std::chrono::milliseconds interval_;
    Now now_;
    std::mutex mutex_;
    bool verdict_;
    std::chrono::steady_clock::time_point checkedAt_;  // when the latest check started
    std::optional<std::chrono::steady_clock::time_point> claimedAt_;
    bool checking_ = false;
};

}  // namespace bp::server
