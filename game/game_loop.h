// The frame loop: input, per-frame handlers, animations, drawing; scene reloads between
// frames; and, when nothing animates, a blocking wait until the next input or timer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_scene.h"
#include "game/loading_scene.h"
#include "platform/ui/frame_host.h"

namespace bp {

class GameLoop {
public:
    // With `pictures` the loading scene loads them first, and holds while `holdLoading` says so;
    // without, the game scene opens at the first step.
    GameLoop(FrameHost& host, Services services, std::vector<std::string> pictures = {},
             std::function<bool()> holdLoading = {});
    ~GameLoop();

    // Nothing wakes the loop but input and what comes due; an hour bounds a wait all the same.
    static constexpr float kLongestIdleWaitSeconds = 3600;

    // One iteration, waiting at most `longestWait` when idle; returns false when the player
    // asked to quit.
    bool step(float longestWait = kLongestIdleWaitSeconds);

    GameScene& scene() { return *scene_; }
    bool sceneLoaded() const { return scene_ != nullptr; }
    Data& data() { return data_; }
    // Called after each (re)load of the game scene, before its first frame.
    std::function<void(GameScene&)> onSceneLoaded;
    // Where F12 saves screenshots (none when empty).
    std::filesystem::path screenshotDir;
    // Draws the current scene whole and saves it.
    bool saveScreenshot(const std::filesystem::path& file);
    // The most animation time one step has handed the scene so far: idle waits and time the
    // page spent hidden are none of it.
    float longestAnimationStep() const { return longestAnimationStep_; }

private:
    void loadScene();
    bool stepLoading();
    void screenshotOnRequest();

    FrameHost& host_;
    Services services_;
    Data data_;
    std::unique_ptr<Loadings> loading_;
    std::unique_ptr<GameScene> scene_;
    bool needsDraw_ = true;
    std::uint64_t drawnDigest_ = 0;  // of the scene as last drawn
    InputFrame lastInput_;
    float longestAnimationStep_ = 0;
};

}  // namespace bp
