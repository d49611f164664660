// The real window: SDL video and events, a canvas of the window's shape around the 720 x 1280
// design area (refitted when the window changes size), mouse and touch as one pointer, arrow
// keys and Esc.
#pragma once

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/frame_host.h"
#include "platform/sdl/sdl_frame_painter.h"
#include "platform/sdl/sdl_renderer.h"

namespace bp::sdl {

struct WindowOptions {
    std::string title = "Bobblepip";
    int width = 540, height = 960;  // initial window size; the canvas scales to fit
    FontFiles fonts = {};
    // False where the caller owns the waiting (a browser): poll only collects what has arrived.
    bool waitForEvents = true;
    std::filesystem::path assetDir;
    bool vsync = true;
    // Without a graphics device, draw with SDL's software renderer rather than a software
    // OpenGL. A browser's WebGL needs no device node, so the page turns this off.
    bool softwareWithoutGraphicsDevice = true;
    // Pictures and fonts that may come after the start (see SceneRenderer); none when null.
    ArrivingFiles* arriving = nullptr;
};

class SdlHost final : public FrameHost {
public:
    // Returns nullptr with `error` set when SDL cannot open a window.
    static std::unique_ptr<SdlHost> open(const WindowOptions& options, std::string& error);
    ~SdlHost() override;

    InputFrame poll(float maxWaitSeconds) override;
    float frameSeconds() override;
    void draw(const ui::Scene& scene) override;
    long framesDrawn() const override { return framesDrawn_; }
    void preload(const std::string& picture) override { sceneRenderer_->preload(picture); }
    bool saveScreenshot(const ui::Scene& scene, const std::filesystem::path& file) override;
    ui::CanvasSize canvas() const override { return canvas_; }
    // What a notch or a home indicator covers at the top and bottom, in window points.
    void setSafeInsets(float top, float bottom);
    // A phone or a tablet held in the hand: sideways and low, it asks to be turned upright.
    void setHandheld(bool handheld);
    // Pictures and fonts arrived (see WindowOptions::arriving): the next draw uses them.
    void filesArrived() { sceneRenderer_->filesArrived(); }
    // For tests and tools that read what the window shows.
    SDL_Window* window() const { return window_; }

    // Wakes a blocked poll from another thread.
    static void wake();

private:
    SdlHost() = default;
    void handle(const SDL_Event& event, InputFrame& frame);
    void pointerTo(float windowX, float windowY, InputFrame& frame);
    void touchTo(float normalisedX, float normalisedY, InputFrame& frame);
    void handleWindow(const SDL_WindowEvent& event);
    void fitCanvas();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<FramePainter> painter_;
    std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastPoll_ = std::chrono::steady_clock::now();
    long framesDrawn_ = 0;
    bool waitForEvents_ = true;
    bool held_ = false;
    float pointerX_ = 0, pointerY_ = 0;
    float insetTop_ = 0, insetBottom_ = 0;
    bool handheld_ = false;
    ui::CanvasSize canvas_;
};

}  // namespace bp::sdl
