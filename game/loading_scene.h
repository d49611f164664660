// The first scene: a progress slider while the pictures of the game scene load, then a short
// pause and the switch to the game scene.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/frame_host.h"
#include "platform/tween/tween.h"
#include "platform/ui/scene.h"

namespace bp {

class Loadings {
public:
    static constexpr float kActivationDelaySeconds = 0.25f;
    static constexpr float kHeldBackProgress = 0.9f;  // loading reports at most this until activation
    static constexpr float kSliderScale = 1.11f;

    // `pictures`: what to load, in order. With `holdWhile`, the scene stays at its end while it
    // says so (files the first screen needs are still on their way).
    Loadings(FrameHost& host, std::vector<std::string> pictures, std::function<bool()> holdWhile = {});

    // One frame of loading; returns true once the game scene may replace this one.
    bool frame(float frameSeconds);
    float Slider() const { return slider_; }
    ui::Scene& scene() { return scene_; }

    // The first screens' picture names from an asset manifest (one file per line, "pieces/piece_0_0.png").
    static std::vector<std::string> picturesOf(const std::filesystem::path& manifest);

private:
    FrameHost& host_;
    std::vector<std::string> pictures_;
    std::function<bool()> holdWhile_;
    std::size_t loaded_ = 0;
    float slider_ = 0;
    float waited_ = -1;  // time since the progress reached its held-back end; -1 before
    ui::Scene scene_;
    ui::NodePtr fill_;
};

}  // namespace bp
