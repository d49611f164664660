// The database's health as probes see it: the verdict of the latest check, made again at most
// once per interval by one caller while every other probe takes the latest verdict at once, so
// a flood of probes costs the database one check per interval and holds no worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace bp::server {

class HealthCheck {
public:
    using Check = std::function<bool()>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    explicit HealthCheck(Check check, std::chrono::milliseconds interval = std::chrono::seconds(1),
                         Now now = [] { return std::chrono::steady_clock::now(); });

    // The latest verdict while it is fresh or another caller is checking again; nullopt when a
    // check is due (current() makes it). Never waits on the database.
    std::optional<bool> recent();
    // The latest verdict, checked first when it is due and no other caller is checking.
    bool current();

private:
    bool freshLocked() const;

    Check check_;
    std::chrono::milliseconds interval_;
    Now now_;
    std::mutex mutex_;
    std::condition_variable checked_;
    std::optional<bool> verdict_;
    std::chrono::steady_clock::time_point checkedAt_{};
    bool checking_ = false;
};

}  // namespace bp::server
