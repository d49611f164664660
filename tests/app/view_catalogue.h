// Every page, view and popup of the game as a player meets it, each on a fresh save in one
// language: the layout test lays them out with the real fonts, the gallery photographs them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "context/game_content.h"
#include "platform/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/random.h"
#include "platform/store/save_store.h"
#include "tests/app/fake_backend.h"

namespace bp::testing {

struct ViewCase {
    std::string name;
    // The saved state the view needs, written before the scene opens.
    std::function<void(SaveStore&, UtcTime now)> prepare;
    // Brings the opened scene to one variant of the view (variants follow each other in one
    // scene, so a variant puts away what the one before it showed).
    std::function<void(GameScene&, int variant)> open;
    int variants = 1;
    float settleSeconds = 1.2f;
    bool adsOff = false;  // as with --no-ads; otherwise the house advertisements
};

std::vector<ViewCase> everyView(const GameContent& content);

// Opens the game headless on a fresh save for each case, with a scripted online service whose
// leaderboard is full of long names.
class ViewStage {
public:
    explicit ViewStage(const GameContent& content);
    ~ViewStage();

    // The scene of `view` in `language`, before its first variant.
    GameScene& open(const ViewCase& view, int language);
    // Shows one variant and lets its animations end.
    GameScene& show(const ViewCase& view, int variant);
    void run(float seconds);
    // Scenes opened from now on are laid out on `canvas`.
    void setCanvas(const ui::CanvasSize& canvas) { host_.setCanvas(canvas); }

private:
    const GameContent& content_;
    std::filesystem::path dir_;
    headless::HeadlessHost host_;
    headless::RecordingAudio audio_;
    headless::RecordingDesktop desktop_;
    FakeBackend backend_;
    SeededRandom random_{5};
    ManualClock clock_{UtcTime{std::chrono::hours(24 * 365 * 56)}};
    std::unique_ptr<SaveStore> store_;
    std::unique_ptr<GameLoop> loop_;
};

}  // namespace bp::testing
