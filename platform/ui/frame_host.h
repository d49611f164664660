// What a back end (a real window or a headless run) provides to the frame loop.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/input.h"
#include "platform/ui/scene.h"

namespace bp {

class FrameHost {
public:
    virtual ~FrameHost() = default;
    // Collects input; blocks up to `maxWaitSeconds` when nothing animates (0 = just poll).
    virtual InputFrame poll(float maxWaitSeconds) = 0;
    // Real seconds since the previous call (a headless host returns its fixed step).
    virtual float frameSeconds() = 0;
    virtual void draw(const ui::Scene& scene) = 0;
    // The canvas the screen holds now (it changes when a window is resized or a phone turned).
    virtual ui::CanvasSize canvas() const = 0;
    virtual long framesDrawn() const = 0;
    // Loads a picture before it is first drawn; a host without pictures does nothing.
    virtual void preload(const std::string& picture) = 0;
    // Draws the scene whole and saves it as a PNG; false (with nothing written) when it cannot.
    virtual bool saveScreenshot(const ui::Scene& scene, const std::filesystem::path& file) = 0;
};

}  // namespace bp
