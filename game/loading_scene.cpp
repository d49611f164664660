#include "game/loading_scene.h"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace bp {
namespace {

constexpr float kSliderWidth = 460;
// Time spent loading per frame, so the slider keeps moving.
constexpr auto kBudgetPerFrame = std::chrono::milliseconds(12);

}  // namespace

Loadings::Loadings(FrameHost& host, std::vector<std::string> pictures, std::function<bool()> holdWhile)
    : host_(host), pictures_(std::move(pictures)), holdWhile_(std::move(holdWhile)) {
    for (const char* first : {"ui/background", "ui/loading_bunny", "ui/slider_track", "ui/slider_fill"})
        host_.preload(first);
    scene_.backdropRoot->addChild(ui::Node::backdrop("background", "ui/background"));
    auto bunny = ui::Node::image("bunny", "ui/loading_bunny", 220, 220);
    bunny->localPosition = {0, 80, 0};
    scene_.uiRoot->addChild(bunny);
    auto track = ui::Node::image("Slider", "ui/slider_track", kSliderWidth, 28);
    track->img().slice = 14;
    track->localPosition = {0, -120, 0};
    fill_ = ui::Node::image("fill", "ui/slider_fill", kSliderWidth, 28);
    fill_->img().slice = 14;
    track->addChild(fill_);
    scene_.uiRoot->addChild(track);
    auto text = ui::Node::text("loading", "Loading", 30);
    text->localPosition = {0, -180, 0};
    scene_.uiRoot->addChild(text);
}

// The pictures of the first screens (title, board, interface); the pet room's backgrounds and
// outfits load when first shown, so they cost memory only once the player goes there.
std::vector<std::string> Loadings::picturesOf(const std::filesystem::path& manifest) {
    std::vector<std::string> pictures;
    std::ifstream in(manifest);
    for (std::string line; std::getline(in, line);) {
        const bool firstScreens = line.starts_with("ui/") || line.starts_with("pieces/");
        if (firstScreens && line.ends_with(".png")) pictures.push_back(line.substr(0, line.size() - 4));
    }
    return pictures;
}

bool Loadings::frame(float frameSeconds) {
    const auto until = std::chrono::steady_clock::now() + kBudgetPerFrame;
    while (loaded_ < pictures_.size() && std::chrono::steady_clock::now() < until) host_.preload(pictures_[loaded_++]);
    const float done = pictures_.empty() ? 1.0f : static_cast<float>(loaded_) / static_cast<float>(pictures_.size());
    const float progress = done * kHeldBackProgress;
    slider_ = std::min(1.0f, progress * kSliderScale);
    // The fill grows from the left edge of the track.
    fill_->img().width = std::max(fill_->img().height, kSliderWidth * slider_);
    fill_->localPosition.x = (fill_->img().width - kSliderWidth) / 2;
    if (progress < kHeldBackProgress - 0.01f || (holdWhile_ && holdWhile_())) return false;
    if (waited_ < 0) waited_ = 0;
    waited_ += frameSeconds;
    return waited_ >= kActivationDelaySeconds;
}

}  // namespace bp
