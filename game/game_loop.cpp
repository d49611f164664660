#include "game/game_loop.h"

#include "shell/turn_upright_view.h"
#include "platform/backend/backend_client.h"
#include "platform/ui/scene_digest.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace bp {

GameLoop::GameLoop(FrameHost& host, Services services, std::vector<std::string> pictures,
                   std::function<bool()> holdLoading)
    : host_(host), services_(services) {
    if (!pictures.empty()) loading_ = std::make_unique<Loadings>(host_, std::move(pictures), std::move(holdLoading));
}

GameLoop::~GameLoop() = default;

bool GameLoop::stepLoading() {
    const InputFrame input = host_.poll(0);
    if (input.quitRequested) return false;
    loading_->scene().fit(host_.canvas());
    const bool ready = loading_->frame(host_.frameSeconds());
    host_.draw(loading_->scene());
    if (ready) {
        loading_.reset();
        loadScene();
    }
    return true;
}

void GameLoop::loadScene() {
    scene_.reset();  // the old scene's timers and callbacks die before the new one starts
    scene_ = std::make_unique<GameScene>(services_, data_);
    scene_->scene().fit(host_.canvas());
    scene_->start();
    scene_->scene().fit(host_.canvas());
    scene_->turnUpright().follow(host_.canvas());
    if (onSceneLoaded) onSceneLoaded(*scene_);
    needsDraw_ = true;
}

// A frame step measures animation time only. After an idle wait the time that passed runs
// first in a frame without input (delayed calls and time-outs come due as they would have);
// the input, and the backend answers that woke the loop, then start their animations from
// zero. A host whose platform owns the loop (a browser calling one step per frame) needs
// nothing more than to report the time since its previous frame.
bool GameLoop::step(float longestWait) {
    if (loading_) return stepLoading();
    if (!scene_) loadScene();
    const bool animating = scene_->animating();
    const bool idle = !animating && !needsDraw_;
    const float wait = idle ? std::clamp(scene_->secondsUntilDue(), 0.001f, std::max(0.001f, longestWait)) : 0.0f;
    const InputFrame input = host_.poll(wait);
    if (input.quitRequested) return false;
    // A resized window or a turned phone is laid out before the input it brought is handled.
    const ui::CanvasSize canvas = host_.canvas();
    if (canvas != scene_->scene().canvas()) needsDraw_ = true;
    scene_->scene().fit(canvas);
    scene_->turnUpright().follow(canvas);
    float seconds = host_.frameSeconds();
    if (idle) {
        scene_->elapse(stillPointer(lastInput_), seconds);
        seconds = 0;
    }
    longestAnimationStep_ = std::max(longestAnimationStep_, seconds);
    lastInput_ = input;
    // Backend answers arrive between frames, before the scene handles its input.
    services_.backend.deliver();
    scene_->frame(input, seconds);
    // What the frame made (a list opened, a page built) takes the canvas before it is drawn.
    scene_->scene().fit(canvas);
    if (input.screenshotReleased) screenshotOnRequest();
    if (scene_->reloadRequested()) loadScene();
    // Draw exactly when what the scene shows changed, whatever changed it; an input may also
    // have uncovered or resized the window, and files that arrived draw what waited for them.
    const std::uint64_t shown = ui::visualDigest(scene_->scene());
    if (needsDraw_ || input.anyEvent || input.filesArrived || shown != drawnDigest_) {
        host_.draw(scene_->scene());
        drawnDigest_ = shown;
        needsDraw_ = false;
    }
    return true;
}

bool GameLoop::saveScreenshot(const std::filesystem::path& file) {
    return scene_ && host_.saveScreenshot(scene_->scene(), file);
}

// F12: a dated picture in the screenshot folder, confirmed with a brief notice.
void GameLoop::screenshotOnRequest() {
    if (screenshotDir.empty()) return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
    auto file = screenshotDir / (std::string("bobblepip-") + stamp + ".png");
    for (int n = 2; std::filesystem::exists(file); ++n)
        file = screenshotDir / (std::string("bobblepip-") + stamp + "-" + std::to_string(n) + ".png");
    if (saveScreenshot(file)) {
        scene_->gameManager().notice(scene_->context().localiser.fixed(FixedText::ScreenshotSaved));
    }
}

}  // namespace bp
