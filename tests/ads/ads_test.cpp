// The advertising controller in a headless scene with a scripted ad client on a stepped
// clock: every event's reaction, the 20 s time-out on scaled game time, the rewards and the
// interstitial's reloads.
#include <gtest/gtest.h>

#include "ads/ad_controller.h"
#include "game/game_start.h"
#include "savedata/save_keys.h"
#include "shell/waiting_view.h"
#include "platform/core/log.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

class Ads : public GameSceneFixture {
public:
    AdController& ad() { return scene().adController(); }
    // Logs written while `action` runs.
    template <class F>
    std::vector<std::string> logsOf(F action) {
        std::vector<std::string> lines;
        ScopedLogSink sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
        action();
        return lines;
    }
};

struct EventCase {
    const char* name;
    AdUnit unit;
    AdEvent event;
    const char* logged;  // "" when nothing is logged
    bool notice;         // text 8 shown; otherwise the waiting view is hidden
};

class RewardedEvents : public Ads, public ::testing::WithParamInterface<EventCase> {};

TEST_P(RewardedEvents, StopTheTimeOutAndShowTheirReaction) {
    const EventCase& c = GetParam();
    save(*store, keys::isFirstName, true);
    openScene();
    shell().AdLook();
    c.unit == AdUnit::Retry ? ad().RewardStart() : ad().RewardStartKometubu();
    run(1.0f);
    ads->at(0, c.unit, c.event);
    const auto logged = logsOf([&] { run(0.1f); });
    EXPECT_FALSE(ad().timeCount);
    if (c.notice) {
        EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(8));
    } else {
        EXPECT_FALSE(shell().waiting->shown());
    }
    if (*c.logged) {
        EXPECT_NE(std::find(logged.begin(), logged.end(), c.logged), logged.end()) << c.logged;
    }
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedEvents,
    ::testing::Values(EventCase{"RetryLoaded", AdUnit::Retry, AdEvent::Loaded, "リワード再生開始", true},
                      EventCase{"RetryFailedToLoad", AdUnit::Retry, AdEvent::FailedToLoad, "リクエスト表示失敗", true},
                      EventCase{"RetryFailedToShow", AdUnit::Retry, AdEvent::FailedToShow, "リクエスト表示失敗", true},
                      EventCase{"RetryClosed", AdUnit::Retry, AdEvent::Closed, "広告クローズ", false},
                      EventCase{"RiceLoaded", AdUnit::Rice, AdEvent::Loaded, "", true},
                      EventCase{"RiceFailedToLoad", AdUnit::Rice, AdEvent::FailedToLoad, "", true},
                      EventCase{"RiceFailedToShow", AdUnit::Rice, AdEvent::FailedToShow, "", true},
                      EventCase{"RiceClosed", AdUnit::Rice, AdEvent::Closed, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With advertisements off there is nothing to wait for: both rewarded requests say so at once
// and start no time-out.
TEST_F(Ads, WithAdsOffARequestSaysAtOnceThatNoneIsAvailable) {
    shippedAds = adClientFactory(/*noAds=*/true);
    save(*store, keys::isFirstName, true);
    openScene();
    for (auto start : {&AdController::RewardStart, &AdController::RewardStartKometubu}) {
        shell().AdLook();
        (ad().*start)();
        EXPECT_FALSE(ad().timeCount);
        EXPECT_EQ(shell().waiting->text(), context().localiser.fixed(FixedText::AdUnavailable));
        run(0.6f);
        EXPECT_FALSE(shell().waiting->shown());
    }
    run(20);
    EXPECT_FALSE(shell().waiting->shown()) << "no time-out notice follows";
}

TEST_F(Ads, AStartWithoutAnAnswerTimesOutAfterTwentySecondsOfGameTime) {
    save(*store, keys::isFirstName, true);
    openScene();
    shell().AdLook();
    ad().RewardStart();
    EXPECT_EQ(ads->loads.size(), 1u);
    run(19.5f);
    EXPECT_TRUE(ad().timeCount);
    EXPECT_EQ(shell().waiting->text(), "Loading");
    const auto logged = logsOf([&] { run(0.6f); });
    EXPECT_NE(std::find(logged.begin(), logged.end(), "タイムオーバー"), logged.end());
    EXPECT_FALSE(ad().timeCount);
    EXPECT_FLOAT_EQ(ad().time, 0);
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(8));
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
}

TEST_F(Ads, TheTimeOutStandsStillAtTimeScaleZeroWhileNoticesStillEnd) {
    save(*store, keys::isFirstName, true);
    openScene();
    loop->scene().tweens().setTimeScale(0);
    ad().RewardStartKometubu();
    shell().notice("x");
    run(30);
    EXPECT_TRUE(ad().timeCount);
    EXPECT_FALSE(shell().waiting->shown());
}

TEST_F(Ads, StartingAgainRestartsTheTimeOut) {
    save(*store, keys::isFirstName, true);
    openScene();
    ad().RewardStartKometubu();
    run(15);
    ad().RewardStartKometubu();
    run(15);
    EXPECT_TRUE(ad().timeCount);
    run(5.5f);
    EXPECT_FALSE(ad().timeCount);
}

TEST_F(Ads, AnEventAfterTheTimeOutIsStillHandled) {
    save(*store, keys::isFirstName, true);
    openScene();
    ad().RewardStart();
    run(21);
    ads->at(0, AdUnit::Retry, AdEvent::FailedToLoad);
    run(0.1f);
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(8));
}

TEST_F(Ads, TheRetryRewardAfterAnEndedGameStartsALargerBoardInAFreshScene) {
    startGame();
    board().GameEnd();
    run(4);
    ad().RewardStart();
    ads->at(0, AdUnit::Retry, AdEvent::Loaded);
    ads->at(0.5f, AdUnit::Retry, AdEvent::EarnedReward);
    run(1);
    EXPECT_TRUE(board().ended()) << "the scene stays while the advertisement is up";
    ads->at(0, AdUnit::Retry, AdEvent::Closed);
    run(1);
    ASSERT_TRUE(board().isGameStart);
    EXPECT_FALSE(board().ended());
    EXPECT_EQ(board().rules().board().width(), 3);
    EXPECT_FALSE(loop->data().retry);
    EXPECT_FALSE(loop->data().retryLargerBoard);
}

TEST_F(Ads, TheRetryRewardDuringTheTitleStartsTheLargerGameInTheRunningScene) {
    save(*store, keys::isFirstName, true);
    openScene();
    ads->at(0, AdUnit::Retry, AdEvent::EarnedReward);
    run(0.5f);
    EXPECT_TRUE(board().isGameStart);
    EXPECT_EQ(board().rules().board().width(), 3);
    EXPECT_EQ(shell().graphController.current(), "Game");
}

struct InterstitialCase {
    const char* name;
    AdEvent event;
    bool reloads;
};

class Interstitial : public Ads, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(Interstitial, ClosedReloadsIntoASmallBoardGameAndAFailureStaysPut) {
    save(*store, keys::isFirstName, true);
    openScene();
    ads->at(0, AdUnit::Interstitial, GetParam().event);
    run(0.6f);
    EXPECT_EQ(board().isGameStart, GetParam().reloads);
    EXPECT_EQ(loop->data().retryAdLook, GetParam().reloads);
    if (GetParam().reloads) {
        EXPECT_EQ(board().rules().board().width(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Interstitial,
                         ::testing::Values(InterstitialCase{"Closed", AdEvent::Closed, true},
                                           InterstitialCase{"FailedToLoad", AdEvent::FailedToLoad, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ads, IntShowReloadsIntoAGame) {
    save(*store, keys::isFirstName, true);
    openScene();
    ad().IntShow();
    run(0.5f);
    EXPECT_TRUE(board().isGameStart);
    EXPECT_EQ(load(*store, keys::tryCount), 1);
}

TEST_F(Ads, TheRiceRewardRunsThePetRoomsReward) {
    save(*store, keys::isFirstName, true);
    openScene();
    int rewards = 0;
    ad().riceReward = [&] { ++rewards; };
    ads->at(0, AdUnit::Rice, AdEvent::EarnedReward);
    run(0.1f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(Ads, AnEventFromAnotherThreadIsHandledOnTheMainThreadAtTheNextFrame) {
    save(*store, keys::isFirstName, true);
    openScene();
    ad().RewardStart();
    ads->reportFromAnotherThread(AdUnit::Retry, AdEvent::FailedToShow);
    EXPECT_TRUE(ad().timeCount) << "nothing runs before the frame delivers it";
    run(0.05f);
    EXPECT_FALSE(ad().timeCount);
}

}  // namespace
}  // namespace bp::testing
