// Wall-clock time (UTC) behind an interface, so tests and headless runs can step time exactly.
#pragma once

#include <chrono>

namespace bp {

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTime nowUtc() const = 0;
};

class SystemClock final : public Clock {
public:
    UtcTime nowUtc() const override {
        return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    }
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(UtcTime start = UtcTime{}) : now_(start) {}
    UtcTime nowUtc() const override { return now_; }
    void advance(std::chrono::milliseconds by) { now_ += by; }
    void set(UtcTime t) { now_ = t; }

private:
    UtcTime now_;
};

}  // namespace bp
