// The frame host of the web build: the SDL window in the page's canvas, with the loop handed
// to the browser. A step runs on an animation frame while something moves or input arrived,
// on a timer when the game waits for a delayed call, and never while the page is hidden.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/frame_host.h"
#include "platform/sdl/sdl_host.h"

namespace bp::web {

class BrowserHost final : public FrameHost {
public:
    static std::unique_ptr<BrowserHost> open(sdl::WindowOptions options, std::string& error);
    ~BrowserHost() override;

    // Never blocks: what the game would wait for decides when the browser runs the next step.
    InputFrame poll(float maxWaitSeconds) override;
    // Seconds since the previous step; time the page spent hidden is not counted.
    float frameSeconds() override;
    void draw(const ui::Scene& scene) override { window_->draw(scene); }
    ui::CanvasSize canvas() const override { return window_->canvas(); }
    long framesDrawn() const override { return window_->framesDrawn(); }
    void preload(const std::string& picture) override { window_->preload(picture); }
    bool saveScreenshot(const ui::Scene& scene, const std::filesystem::path& file) override {
        return window_->saveScreenshot(scene, file);
    }

    // Hands the loop to the browser and returns; `step` is one iteration of the game's loop.
    void run(std::function<void()> step);
    // Asks for a step soon (a server's answer arrived). Main thread only, as the browser is.
    static void wake();
    // The page's text field composes `text` with an input method ("" when it ended).
    static void compose(std::string text);
    // Pictures or fonts arrived: the next step draws with them.
    void filesArrived();
    // Steps run so far, for benchmarks.
    long steps() const { return steps_; }
    // Main-thread milliseconds of the latest steps that drew a frame (at most kTimedSteps).
    const std::deque<float>& drawingStepMs() const { return drawingStepMs_; }
    static constexpr std::size_t kTimedSteps = 600;

private:
    BrowserHost() = default;
    static int onEvent(void* host, SDL_Event* event);
    void tick();
    void requestFrame();
    void sleepFor(float seconds);

    std::unique_ptr<sdl::SdlHost> window_;
    std::optional<std::string> composing_;  // from the page's text field, for the next step
    std::function<void()> step_;
    float requestedWait_ = 0;
    bool inputArrived_ = false;
    bool filesArrived_ = false;
    bool framePending_ = false;
    long timeout_ = 0;
    double lastStepMs_ = 0;
    bool countFromNow_ = true;  // the next step measures from itself (first, or after hiding)
    bool insetsStale_ = false;  // the window changed: read the safe area again
    long steps_ = 0;
    std::deque<float> drawingStepMs_;
};

}  // namespace bp::web
