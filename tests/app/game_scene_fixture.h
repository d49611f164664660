// A headless game scene on a temporary save file, with a fixed seed and recorded audio.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "game/game_loop.h"
#include "game/game_start.h"
#include "shell/name_entry.h"
#include "context/game_content.h"
#include "platform/ads/ad_client.h"
#include "platform/clock.h"
#include "platform/headless/headless_host.h"
#include "platform/random.h"
#include "platform/store/save_store.h"
#include "tests/app/fake_backend.h"

namespace bp::testing {

class GameSceneFixture : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("bobblepip-scene-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::string error;
        store = SaveStore::open(dir_ / "save.db", error);
        ASSERT_TRUE(store) << error;
        auto shipped = loadGameContent(BOBBLEPIP_CONTENT_DIR, error);
        ASSERT_TRUE(shipped) << error;
        shippedContent = std::move(*shipped);
    }
    void TearDown() override {
        loop.reset();
        store.reset();
        std::filesystem::remove_all(dir_);
    }

    // Starts the game scene as a player would see it, `settleSeconds` after the start.
    void openScene(float settleSeconds = 0.5f) {
        loop = std::make_unique<GameLoop>(*frameHost,
                                          Services{*store, audio, random, clock, desktop, shippedContent, *client, adFactory(), language});
        run(settleSeconds);
    }
    // Starts the game loop straight into a puzzle, once its game has come from the online
    // service; the first-play view is closed unless asked otherwise.
    void startGame(bool closeFirstInfo = true) {
        openScene();
        scene().nameEntry().view().hide(true);
        if (!board().isGameStart) shell().startPuzzleGame();
        waitForTheGame();
        if (closeFirstInfo && !board().start) board().FirstInfoClose();
        run(0.5f);
    }
    // Frames until the puzzle has begun (its verified game asked for, or the wait given up).
    void waitForTheGame() {
        for (float t = 0; t < 5 && !board().isGameStart; t += kFrame) loop->step();
    }

    // Plays until the game ends: flicks at a player's pace, now and then two arrow keys within
    // the move's delay (two moves reserved before one finish).
    void playUntilTheEnd() {
        InputFrame left, right;
        left.leftReleased = true;
        right.rightReleased = true;
        for (int move = 0; move < 400 && !board().ended(); ++move) {
            if (move % 7 == 3) {
                host.queue(left);
                run(0.1f);
                host.queue(right);
                run(0.7f);
            } else {
                flick(move % 3 ? 120 : -120);
                run(0.6f);
            }
        }
        ASSERT_TRUE(board().ended());
    }

    // Runs frames of real-time `seconds` with no input.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) loop->step();
    }
    // A press, three frames, and the release: five frames in all.
    void flick(float dx) {
        host.queueDrag(300, 640, dx, 3);
        for (int frame = 0; frame < 5; ++frame) loop->step();
    }
    // A press on the centre of `node` (an interface node).
    static InputFrame pressOn(const ui::Node& node) {
        const ui::Vec3 at = node.worldPosition();
        InputFrame press;
        press.pointerPressed = press.pointerHeld = true;
        press.pointerX = ui::kDesignWidth / 2 + at.x;
        press.pointerY = ui::kDesignHeight / 2 - at.y;
        return press;
    }
    // A press and a release on the centre of `node`, one frame each.
    void tap(const ui::Node& node) {
        const InputFrame press = pressOn(node);
        host.queue(press);
        InputFrame release = press;
        release.pointerPressed = release.pointerHeld = false;
        release.pointerReleased = true;
        host.queue(release);
        loop->step();
        loop->step();
    }
    // Text typed in one frame, then Return in the next.
    void typeAndReturn(const std::string& text) {
        InputFrame typed;
        typed.typed = text;
        host.queue(typed);
        InputFrame enter;
        enter.enter = true;
        host.queue(enter);
        loop->step();
        loop->step();
    }
    TokyoManager& board() { return loop->scene().tokyoManager(); }
    GameManager& shell() { return loop->scene().gameManager(); }
    GameContext& context() { return loop->scene().context(); }
    GameScene& scene() { return loop->scene(); }

    std::filesystem::path dir_;
    std::unique_ptr<SaveStore> store;
    GameContent shippedContent;
    const content::SushiContent& sushi = shippedContent.sushi;
    const Localise& texts = shippedContent.texts;
    const content::Links& links = shippedContent.links;
    const content::ContentTables& tables = shippedContent.tables;
    headless::RecordingDesktop desktop;
    FakeBackend backend;
    BackendClient* client = &backend;  // a test may put a real client here
    ScriptedAdClient* ads = nullptr;     // the current scene's scripted ad client
    AdClientFactory shippedAds;          // the game's own ad clients instead, when set
    AdClientFactory adFactory() {
        if (shippedAds) return shippedAds;
        return [this](GameContext&) {
            auto scripted = std::make_unique<ScriptedAdClient>();
            ads = scripted.get();
            return scripted;
        };
    }
    std::optional<int> language;
    headless::HeadlessHost host;
    FrameHost* frameHost = &host;  // a test may drive the loop through another host
    headless::RecordingAudio audio;
    static constexpr std::uint64_t kSeed = 11;
    SeededRandom random{kSeed};
    ManualClock clock{UtcTime{std::chrono::hours(24 * 365 * 56)}};
    std::unique_ptr<GameLoop> loop;
};

}  // namespace bp::testing
