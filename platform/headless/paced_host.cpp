#include "platform/headless/paced_host.h"

#include <algorithm>

namespace bp::headless {

void PacedHost::queueAfter(double secondsFromNow, InputFrame frame) {
    // Arrival times never decrease, so poll() need only look at the front: at time 0, queuing 0.5
    // and then 0.2 puts both at 0.5.
    const double at = std::max(now_ + secondsFromNow, script_.empty() ? now_ : script_.back().at);
    script_.push_back({at, std::move(frame)});
}

InputFrame PacedHost::poll(float maxWaitSeconds) {
    // As a window does: at most one frame per refresh, and asleep until the deadline or input.
    const double earliest = lastPoll_ + kRefreshSeconds;
    const double deadline = std::max(earliest, now_ + std::max(0.0f, maxWaitSeconds));
    InputFrame frame;
    if (!script_.empty() && script_.front().at <= deadline) {
        now_ = std::max({now_, earliest, script_.front().at});
        frame = script_.front().frame;
        frame.anyEvent = true;
        script_.pop_front();
    } else {
        now_ = deadline;
    }
    lastPoll_ = now_;
    if (onTimePassed) onTimePassed(now_);
    pointer_.follow(frame);
    return frame;
}

float PacedHost::frameSeconds() {
    const double seconds = now_ - lastFrame_;
    lastFrame_ = now_;
    return static_cast<float>(seconds);
}

}  // namespace bp::headless
