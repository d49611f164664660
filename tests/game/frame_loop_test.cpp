// Timing through the frame loop on a host that waits like a real window: after an idle wait
// the animations an input starts run their full, specified time from that input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/ad_controller.h"
#include "savedata/save_keys.h"
#include "shell/waiting_view.h"
#include "online/ranking_view.h"
#include "platform/headless/paced_host.h"
#include "tests/fixtures/pet_fixture.h"

namespace bp::testing {
namespace {

constexpr double kFrame = headless::PacedHost::kRefreshSeconds;
constexpr double kIdleWait = 0.9;

class FrameLoop : public PetFixture {
public:
    void SetUp() override {
        PetFixture::SetUp();
        frameHost = &paced;
        paced.onTimePassed = [this](double now) {
            clock.set(clockAtStart_ + std::chrono::milliseconds(std::llround(now * 1000)));
        };
    }
    // One step of the loop; the wall clock keeps pace with the host's.
    void step() { loop->step(); }
    // Steps for `seconds` of the host's time.
    void runFor(double seconds) {
        const double until = paced.now() + seconds;
        while (paced.now() < until) step();
    }
    // A returning player's puzzle game, its first-play view closed.
    void startPlaying() {
        save(*store, keys::isFirstName, true);
        openScene();
        shell().startPuzzleGame();
        runFor(0.5);
        board().FirstInfoClose();
        runFor(0.5);
    }
    // Steps until nothing animates, so the next step waits.
    void settle() {
        for (int i = 0; i < 600 && loop->scene().animating(); ++i) step();
        ASSERT_FALSE(loop->scene().animating());
    }
    // A quick click: press and release in one frame, as when both wait in the event queue.
    static InputFrame clickOn(const ui::Node& node) {
        InputFrame click = pressOn(node);
        click.pointerReleased = true;
        click.pointerHeld = false;
        return click;
    }
    // Queues `input` after an idle wait, steps until `landed`, and returns the seconds from
    // the input's frame to the frame where it landed.
    double secondsUntil(const InputFrame& input, const std::function<bool()>& landed) {
        settle();
        paced.queueAfter(kIdleWait, input);
        while (!paced.scriptDone()) step();
        const double inputAt = paced.now();
        for (int i = 0; i < 600 && !landed(); ++i) step();
        EXPECT_TRUE(landed());
        return paced.now() - inputAt;
    }

    headless::PacedHost paced;

private:
    const UtcTime clockAtStart_ = clock.nowUtc();
};

#define EXPECT_LANDS_AT(seconds, expected)                             \
    do {                                                               \
        const double measured = (seconds);                             \
        EXPECT_GE(measured, (expected) - 1e-6) << "came early";        \
        EXPECT_LE(measured, (expected) + kFrame + 1e-6) << "came late"; \
    } while (false)

TEST_F(FrameLoop, TheLevelUpAfterAFeedingComesAtItsTestTime) {
    saveNamedPet();
    save(*store, keys::myEx, 24);
    openTitle();
    scene().titleMenu().NodeChange(TitleMenu::kPetPage);
    runFor(0.5);
    const auto& grain = pet().grains->kometubuList().back();
    EXPECT_LANDS_AT(secondsUntil(clickOn(*grain.node()), [&] { return load(*store, keys::myLevel) == 2; }),
                    Bobblepip::kGrowthDelaySeconds + 2 * Bobblepip::kBounceSeconds);
}

TEST_F(FrameLoop, TheAngrySpeechFollowsTheWholeShake) {
    saveNamedPet();
    save(*store, keys::myLevel, 2);
    openTitle();
    scene().titleMenu().NodeChange(TitleMenu::kPetPage);
    runFor(0.5);
    EXPECT_LANDS_AT(secondsUntil(clickOn(*room().touchArea), [&] { return popupName() == "pop_Action"; }), 1.0);
}

TEST_F(FrameLoop, TheOfflineNoticeStaysHalfASecond) {
    backend.failEverything = true;
    openTitle();
    runFor(0.5);
    const ui::Node& rankingButton = *scene().titleMenu().page(0).find("startRanking");
    EXPECT_LANDS_AT(secondsUntil(clickOn(rankingButton), [&] { return !shell().waiting->shown(); }),
                    WaitingView::kNoticeSeconds);
    EXPECT_EQ(backend.count("leaderboard"), 0u);
}

TEST_F(FrameLoop, AnArrowKeyAfterAPauseTurnsThenSlidesOnTime) {
    startPlaying();
    InputFrame key;
    key.rightReleased = true;
    const std::size_t before = board().rules().board().pieces().size();
    // Turn (0.25 s until the slide) and slide (0.2 s); the new piece comes with the finish.
    EXPECT_LANDS_AT(secondsUntil(key, [&] { return board().rules().board().pieces().size() != before; }),
                    0.25 + TokyoManager::MOVE_LENGTH);
}

// When nothing on screen moves the loop sleeps: no frame drawn and no wake-up, even while the
// pet room behind the title counts down to its next grain.
TEST_F(FrameLoop, TheTitleAtRestDrawsNothingAndNeverWakes) {
    openTitle();
    runFor(3);
    settle();
    const long drawn = paced.framesDrawn();
    const double before = paced.now();
    step();
    EXPECT_GE(paced.now() - before, 60.0) << "woke without anything to do";
    EXPECT_LE(paced.framesDrawn(), drawn + 1) << "one frame at most, for what the hour changed";
}

// The pet room at rest draws only when its countdown shows a new second; with a full store
// nothing on screen changes, so nothing is drawn.
struct RestingRoomCase {
    const char* name;
    int grains;
    long framesIn10s;
};

class RestingPetRoom : public FrameLoop, public ::testing::WithParamInterface<RestingRoomCase> {};

TEST_P(RestingPetRoom, DrawsOnlyWhatChanges) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, GetParam().grains);
    save(*store, keys::isFirstName, true);
    openScene(0);
    step();  // straight on to the pet room: the title at rest would sleep for an hour
    scene().titleMenu().NodeChange(TitleMenu::kPetPage);
    runFor(2);
    settle();
    const long drawn = paced.framesDrawn();
    runFor(10);
    EXPECT_NEAR(paced.framesDrawn() - drawn, GetParam().framesIn10s, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestingPetRoom,
                         ::testing::Values(RestingRoomCase{"CountingDown", 20, 10}, RestingRoomCase{"Full", 50, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// What comes due without input still wakes the loop: the debug auto-play turns every second.
TEST_F(FrameLoop, TheAutoPlayWakesTheLoopForEachTurn) {
    save(*store, keys::isFirstName, true);
    openScene();
    shell().startPuzzleGame();
    runFor(0.5);
    board().FirstInfoClose();
    board().AutoMode();
    runFor(0.5);
    const int turnBefore = board().rules().turn();
    runFor(5);
    EXPECT_GE(board().rules().turn() - turnBefore, 4 * 90);
}

// Forwards to another host and reports each frame it draws.
class WatchedHost final : public FrameHost {
public:
    explicit WatchedHost(FrameHost& inner) : inner_(inner) {}
    std::function<void()> onDraw;

    InputFrame poll(float maxWaitSeconds) override { return inner_.poll(maxWaitSeconds); }
    float frameSeconds() override { return inner_.frameSeconds(); }
    void draw(const ui::Scene& scene) override {
        inner_.draw(scene);
        if (onDraw) onDraw();
    }
    ui::CanvasSize canvas() const override { return inner_.canvas(); }
    long framesDrawn() const override { return inner_.framesDrawn(); }
    void preload(const std::string& picture) override { inner_.preload(picture); }
    bool saveScreenshot(const ui::Scene& scene, const std::filesystem::path& file) override {
        return inner_.saveScreenshot(scene, file);
    }

private:
    FrameHost& inner_;
};

// A timer that rewrites a text changes the screen as much as an animation does: with no input
// at all, every second of the house advertisement's countdown is drawn, then its end and Close.
TEST_F(FrameLoop, TheHouseAdCountdownIsDrawnToItsEndWithoutInput) {
    shippedAds = adClientFactory(/*noAds=*/false);
    WatchedHost watched(paced);
    frameHost = &watched;
    startPlaying();
    board().GameEnd();
    runFor(4);
    std::vector<std::string> drawn;  // the countdown as each frame showed it, repeats left out
    watched.onDraw = [&] {
        ui::Node* card = context().overlayLayer->find("houseAd");
        if (!card || !card->activeInHierarchy()) return;
        std::string shown = card->find("countdown")->txt().text;
        if (card->find("adClose")->activeInHierarchy()) shown += " + Close";
        if (drawn.empty() || drawn.back() != shown) drawn.push_back(shown);
    };
    shell().AdLook();
    scene().adController().RewardStart();
    runFor(8);
    EXPECT_EQ(drawn, (std::vector<std::string>{"Reward in 5", "Reward in 4", "Reward in 3", "Reward in 2",
                                               "Reward in 1", "Reward earned! + Close"}));
    ASSERT_TRUE(board().ended()) << "the reward waits for the advertisement to close";
    paced.queueAfter(kIdleWait, clickOn(*context().overlayLayer->find("adClose")));
    while (!paced.scriptDone()) step();
    runFor(1);
    EXPECT_TRUE(board().isGameStart);
    EXPECT_EQ(board().rules().board().width(), 3);
}

}  // namespace
}  // namespace bp::testing
