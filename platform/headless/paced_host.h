// A headless host that keeps time like a real window: it blocks in poll() for as long as the
// loop asks (or until its next scripted input arrives), never runs frames faster than the
// display refreshes, and reports the time that passed on its own simulated clock. Tests use
// it to check timing through the frame loop, idle waits included.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/ui/frame_host.h"
#include "platform/headless/headless_host.h"

namespace bp::headless {

class PacedHost final : public FrameHost {
public:
    static constexpr double kRefreshSeconds = 1.0 / 60.0;

    // Input that arrives `secondsFromNow` after the host's current time, in a frame of its own.
    void queueAfter(double secondsFromNow, InputFrame frame);
    double now() const { return now_; }
    // Told the host's time whenever it moves, so a test's wall clock keeps pace within a frame,
    // as a real one runs on while the loop waits.
    std::function<void(double now)> onTimePassed;
    bool scriptDone() const { return script_.empty(); }

    InputFrame poll(float maxWaitSeconds) override;
    float frameSeconds() override;
    void draw(const ui::Scene&) override { ++framesDrawn_; }
    ui::CanvasSize canvas() const override { return {}; }
    long framesDrawn() const override { return framesDrawn_; }
    void preload(const std::string&) override {}
    bool saveScreenshot(const ui::Scene&, const std::filesystem::path&) override { return false; }

private:
    struct Arrival {
        double at;
        InputFrame frame;
    };
    std::deque<Arrival> script_;
    double now_ = 0;
    double lastPoll_ = 0;
    double lastFrame_ = 0;
    long framesDrawn_ = 0;
    ScriptedPointer pointer_;
};

}  // namespace bp::headless
