// Verified games played through the real board controller with input timing no player means
// to give: an arrow key every frame, flicks pressed and released at random frame offsets, frames
// from 2 ms to the 1 s cap, idle waits that run out or are cut short. Every game's transcript
// must replay to its score, and no game can have taken less board time than the shortest time
// its transcript gives the server.
#include <gtest/gtest.h>

#include <string>

#include "board/rules/replay.h"
#include "platform/core/log.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

class HostileHost final : public FrameHost {
public:
    enum class Style { KeyEveryFrame, RandomFlicks, Mixed };

    explicit HostileHost(std::uint64_t seed) : random_(seed) {}

    Style style = Style::Mixed;
    double elapsed = 0;  // board time so far: the sum of every frame's seconds

    InputFrame poll(float maxWaitSeconds) override {
        InputFrame frame;
        if (maxWaitSeconds > 0) {
            // Idle: the wait runs out, or input cuts it short.
            const bool cutShort = random_.range(0, 2) == 0;
            seconds_ = cutShort ? maxWaitSeconds * static_cast<float>(random_.range(1, 100)) / 100.0f : maxWaitSeconds;
            if (!cutShort) return frame;
        } else {
            static constexpr float kFrameSeconds[] = {0.002f, 1 / 240.0f, 1 / 144.0f, 1 / 60.0f, 1 / 60.0f,
                                                      1 / 60.0f,  1 / 30.0f,   0.1f,        0.3f,       1.0f};
            seconds_ = kFrameSeconds[random_.range(0, static_cast<int>(std::size(kFrameSeconds)))];
        }
        elapsed += seconds_;
        const bool keys = style == Style::KeyEveryFrame || (style == Style::Mixed && random_.range(0, 3) == 0);
        if (keys) {
            (random_.range(0, 2) == 0 ? frame.leftReleased : frame.rightReleased) = true;
            frame.anyEvent = true;
        }
        if (style != Style::KeyEveryFrame && random_.range(0, 3) == 0) pointer(frame);
        return frame;
    }
    float frameSeconds() override { return seconds_; }
    void draw(const ui::Scene&) override { ++frames_; }
    ui::CanvasSize canvas() const override { return {}; }
    long framesDrawn() const override { return frames_; }
    void preload(const std::string&) override {}
    bool saveScreenshot(const ui::Scene&, const std::filesystem::path&) override { return false; }

private:
    // A press in the middle of the board, released some frames later anywhere sideways.
    void pointer(InputFrame& frame) {
        frame.pointerY = 640;
        frame.anyEvent = true;
        if (!held_) {
            frame.pointerPressed = frame.pointerHeld = held_ = true;
            frame.pointerX = 300;
        } else {
            frame.pointerReleased = true;
            held_ = false;
            frame.pointerX = 300 + static_cast<float>(random_.range(-200, 201));
        }
    }

    SeededRandom random_;
    float seconds_ = 0;
    bool held_ = false;
    long frames_ = 0;
};

class HostileInput : public GameSceneFixture {
protected:
    HostileHost hostile{77};
};

TEST_F(HostileInput, EveryGameTheControllerPlaysVerifiesAndTookAtLeastItsShortestTime) {
    // The sanitizer build, some twenty times slower, plays a sample of them.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kGames = 120;
#else
    constexpr int kGames = 1200;
#endif
    constexpr long kFramesAGame = 200000;
    std::vector<std::string> warnings;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        if (level != LogLevel::Info) warnings.emplace_back(text);
    });
    frameHost = &hostile;
    startGame();
    int keyGames = 0, splitMoves = 0;
    for (int game = 0; game < kGames; ++game) {
        hostile.style = static_cast<HostileHost::Style>(game % 3);
        ASSERT_TRUE(board().isGameStart) << "game " << game;
        const double began = hostile.elapsed;
        long frames = 0;
        while (!board().ended() && frames++ < kFramesAGame) loop->step(2.0f);
        ASSERT_TRUE(board().ended()) << "game " << game << " never ended";
        const double took = hostile.elapsed - began;

        ASSERT_EQ(backend.results.size(), static_cast<std::size_t>(game + 1));
        const FakeBackend::PostedResult& posted = backend.results.back();
        const std::uint64_t seed = 1000 + std::stoull(posted.gameId.substr(posted.gameId.find('-') + 1));
        const rules::ReplayCheck check = rules::replayTranscript(posted.transcript, seed, false);
        ASSERT_TRUE(check.ok()) << "game " << game << ": " << check.detail << "\n" << posted.transcript;
        ASSERT_EQ(check.score, posted.score);
        ASSERT_LE(check.shortestSeconds, took) << "game " << game << ": " << posted.transcript;
        keyGames += posted.transcript.find("rr") != std::string::npos ? 1 : 0;
        splitMoves += posted.transcript.find('m') != std::string::npos ? 1 : 0;

        board().GoRetry();
        for (int frame = 0; frame < 1000 && !(board().isGameStart && board().start); ++frame) loop->step(2.0f);
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_GT(keyGames, kGames / 4) << "keys every frame reserve several moves at once";
    EXPECT_GT(splitMoves, kGames / 4);
}

}  // namespace
}  // namespace bp::testing
