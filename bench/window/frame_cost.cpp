// bench_window_frames: the demo board drawn through the window back end on SDL's dummy video
// driver and software renderer, at a fixed frame step, so a run's frames and their CPU repeat
// (under callgrind, to the instruction). --check compares every frame the window shows, partial
// repaints and all, with the same frame drawn whole off screen; --save-frames keeps every tenth
// measured frame as a PNG, to compare two builds' drawing.
// Usage: bench_window_frames [--frames N] [--keys] [--check] [--save-frames DIR] [--width W --height H]
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/game_loop.h"
#include "game/loading_scene.h"
#include "shell/name_entry.h"
#include "context/game_content.h"
#include "platform/ads/ad_client.h"
#include "platform/core/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/random/random.h"
#include "platform/sdl/sdl_host.h"
#include "platform/store/save_store.h"
#include "tests/fixtures/fake_backend.h"
#include "tests/fixtures/sdl_test_window.h"

namespace {

constexpr float kStepSeconds = 1.0f / 60.0f;
// Like bench/window/run.sh: a warm-up, then the measured frames.
constexpr long kWarmUpFrames = 180;
// An arrow key every 150 ms, as run.sh's xdotool sends them.
constexpr long kFramesPerKey = 9;
constexpr long kFramesPerSavedFrame = 10;

struct Settings {
    long frames = 600;
    bool keys = false;
    bool check = false;
    std::filesystem::path savedFrames;
    int width = 540, height = 960;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The window at a fixed frame step; counts the frames whose pixels differ from a whole redraw.
class FixedStepWindow final : public bp::FrameHost {
public:
    FixedStepWindow(bp::sdl::SdlHost& window, bp::sdl::testing::WholeFrames* check) : window_(window), check_(check) {}

    bp::InputFrame poll(float) override {
        bp::InputFrame input = window_.poll(0);
        if (arrow_) (*arrow_ ? input.rightReleased : input.leftReleased) = true;
        arrow_.reset();
        return input;
    }
    float frameSeconds() override { return kStepSeconds; }
    void draw(const bp::ui::Scene& scene) override {
        window_.draw(scene);
        if (check_ && check_->differingPixels(scene, *SDL_GetWindowSurface(window_.window())) > 0) ++mismatches;
    }
    long framesDrawn() const override { return window_.framesDrawn(); }
    bp::ui::CanvasSize canvas() const override { return window_.canvas(); }
    void preload(const std::string& picture) override { window_.preload(picture); }
    bool saveScreenshot(const bp::ui::Scene& scene, const std::filesystem::path& file) override {
        return window_.saveScreenshot(scene, file);
    }
    // The next poll brings an arrow key's release.
    void pressArrow(bool right) { arrow_ = right; }

    long mismatches = 0;

private:
    bp::sdl::SdlHost& window_;
    bp::sdl::testing::WholeFrames* check_;
    std::optional<bool> arrow_;  // right when true
};

bool parse(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--frames" && hasValue)
            settings.frames = std::atol(argv[++i]);
        else if (flag == "--width" && hasValue)
            settings.width = std::atoi(argv[++i]);
        else if (flag == "--height" && hasValue)
            settings.height = std::atoi(argv[++i]);
        else if (flag == "--keys")
            settings.keys = true;
        else if (flag == "--check")
            settings.check = true;
        else if (flag == "--save-frames" && hasValue)
            settings.savedFrames = argv[++i];
        else
            return false;
    }
    return settings.frames > 0 && settings.width > 0 && settings.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr, "usage: %s [--frames N] [--keys] [--check] [--save-frames DIR] [--width W --height H]\n",
                     argv[0]);
        return 2;
    }
    bp::sdl::testing::useDummyDrivers();
    std::string error;
    const auto content = bp::loadGameContent(BOBBLEPIP_CONTENT_DIR, error);
    if (!content) {
        std::fprintf(stderr, "content: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench-window-frames-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    auto store = bp::SaveStore::open(dir / "save.db", error);
    auto window = store ? bp::sdl::SdlHost::open({.width = settings.width, .height = settings.height,
                                                  .assetDir = BOBBLEPIP_ASSET_DIR, .vsync = false},
                                                 error)
                        : nullptr;
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<bp::sdl::testing::WholeFrames> whole;
    if (settings.check)
        whole = std::make_unique<bp::sdl::testing::WholeFrames>(*SDL_GetWindowSurface(window->window()), BOBBLEPIP_ASSET_DIR);
    FixedStepWindow host(*window, whole.get());

    bp::headless::RecordingAudio audio;
    bp::headless::RecordingDesktop desktop;
    bp::testing::FakeBackend backend;
    bp::SeededRandom random(1);
    bp::ManualClock clock(bp::UtcTime{std::chrono::hours(24 * 365 * 56)});
    bp::GameLoop loop(host,
                      {*store, audio, random, clock, desktop, *content, backend,
                       [](bp::GameContext&) { return std::make_unique<bp::NullAdClient>(); }, std::nullopt},
                      bp::Loadings::picturesOf(std::filesystem::path(BOBBLEPIP_ASSET_DIR) / "assets.txt"));
    // Straight into a game on the nearly full board, as the game's --demo-board does.
    loop.onSceneLoaded = [&settings, first = true](bp::GameScene& scene) mutable {
        auto& board = scene.tokyoManager();
        if (first) {
            scene.nameEntry().view().hide(true);
            if (!board.isGameStart) scene.gameManager().startPuzzleGame();
            if (!board.start) board.FirstInfoClose();
            board.growForDemo();
        }
        if (!settings.keys) board.AutoMode();
        first = false;
    };

    if (!settings.savedFrames.empty()) std::filesystem::create_directories(settings.savedFrames);
    const auto saveFrame = [&](long frame) {
        const auto file = settings.savedFrames / ("frame-" + std::to_string(frame) + ".png");
        if (IMG_SavePNG(SDL_GetWindowSurface(window->window()), file.c_str()) != 0)
            std::fprintf(stderr, "cannot save %s\n", file.c_str());
    };
    const auto stepFrames = [&](long frames, long& keyCount, bool measured) {
        for (long frame = 0; frame < frames; ++frame) {
            if (settings.keys && frame % kFramesPerKey == 0) host.pressArrow(keyCount++ % 2 == 1);
            loop.step(0);
            if (measured && !settings.savedFrames.empty() && frame % kFramesPerSavedFrame == 0) saveFrame(frame);
            if (!settings.keys && loop.sceneLoaded() && loop.scene().tokyoManager().ended() &&
                !loop.scene().reloadRequested())
                loop.scene().tokyoManager().GoRetry();
        }
    };
    // Loading takes as many frames as its time budget needs; the game's frames are counted after.
    while (!loop.sceneLoaded()) loop.step(0);
    long keyCount = 0;
    stepFrames(kWarmUpFrames, keyCount, false);
    const long drawnBefore = host.framesDrawn();
    const double cpuBefore = cpuSeconds();
    stepFrames(settings.frames, keyCount, true);
    const double cpu = cpuSeconds() - cpuBefore;
    const long drawn = host.framesDrawn() - drawnBefore;
    std::printf("{\"frames\": %ld, \"frames_drawn\": %ld, \"cpu_ms_per_frame\": %.3f, \"mismatched_frames\": %ld}\n",
                settings.frames, drawn, drawn > 0 ? 1000 * cpu / static_cast<double>(drawn) : 0.0, host.mismatches);
    whole.reset();  // its fonts close before the window's end closes SDL_ttf
    window.reset();
    std::filesystem::remove_all(dir);
    return host.mismatches == 0 ? 0 : 1;
}
