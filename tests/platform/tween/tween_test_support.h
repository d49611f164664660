// Shared by the tween tests: tweens that write what happens to them into one event log.
#pragma once

#include "platform/tween/tween.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace bp::testing {

class EventLog {
public:
    // A tween whose start, steps (progress with two decimals) and completion are logged.
    Tween tween(const std::string& name, float seconds, Ease ease = Ease::Linear) {
        return Tween::custom(
                   seconds, [this, name] { add(name + " start"); },
                   [this, name](float p) { add(name + " " + twoDecimals(p)); })
            .ease(ease)
            .onComplete([this, name] { add(name + " done"); });
    }
    std::function<void()> note(const std::string& text) {
        return [this, text] { add(text); };
    }
    void add(std::string text) { events_.push_back(std::move(text)); }
    // Returns what was logged since the last call.
    std::vector<std::string> take() { return std::exchange(events_, {}); }

private:
    static std::string twoDecimals(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        return text;
    }

    std::vector<std::string> events_;
};

}  // namespace bp::testing
