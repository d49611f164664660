// Tween engine: timing of single tweens, delayed calls, time scale, lifetimes, kills and
// callbacks that play or kill from inside an update.
#include "platform/tween/tween.h"
#include "tests/platform/tween/tween_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bp {
namespace {

using Events = std::vector<std::string>;
using testing::EventLog;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class TweenEngineTest : public ::testing::Test {
protected:
    TweenEngine engine;
    EventLog log;
};

TEST_F(TweenEngineTest, TweenHalfwayStepsWithTheEasedHalfAndEndsExactlyOnceAtItsLength) {
    std::vector<float> steps;
    int completions = 0;
    const TweenId id = engine.play(Tween::custom(0.2f, nullptr, [&](float p) { steps.push_back(p); })
                                       .onComplete([&] { ++completions; }));
    engine.update(0.1f);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FLOAT_EQ(steps[0], applyEase(Ease::Default, 0.5f));
    EXPECT_EQ(completions, 0);
    engine.update(0.1f);
    EXPECT_EQ(steps.back(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(engine.isActive(id));
    engine.update(0.1f);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenEngineTest, SixtiethsOfASecondAddUpToTheTweenLengthDespiteRounding) {
    int completions = 0;
    engine.play(Tween::interval(0.2f).onComplete([&] { ++completions; }));
    for (int frame = 0; frame < 11; ++frame) engine.update(1 / 60.0f);
    EXPECT_EQ(completions, 0);
    engine.update(1 / 60.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenEngineTest, StartRunsOnceAfterTheDelayThenStepsThenCompletion) {
    engine.play(log.tween("a", 0.2f).delay(0.1f));
    engine.update(0.05f);
    EXPECT_EQ(log.take(), Events{});
    engine.update(0.15f);
    EXPECT_EQ(log.take(), (Events{"a start", "a 0.50"}));
    engine.update(0.3f);
    EXPECT_EQ(log.take(), (Events{"a 1.00", "a done"}));
}

TEST_F(TweenEngineTest, ZeroLengthTweenStartsStepsToOneAndCompletesInOneUpdate) {
    engine.play(log.tween("z", 0));
    EXPECT_EQ(log.take(), Events{});
    engine.update(0);
    EXPECT_EQ(log.take(), (Events{"z start", "z 1.00", "z done"}));
}

TEST_F(TweenEngineTest, ToReadsItsStartValueWhenItStartsAndLandsExactlyOnTarget) {
    float value = 5;
    engine.play(Tween::to([&] { return value; }, [&](float v) { value = v; }, 0.3f, 0.2f)
                    .ease(Ease::Linear)
                    .delay(0.1f));
    value = 0.1f;  // changed after building: the tween must start from here
    engine.update(0.2f);
    EXPECT_FLOAT_EQ(value, 0.2f);
    engine.update(0.1f);
    EXPECT_EQ(value, 0.3f);
}

TEST_F(TweenEngineTest, OvershootingEaseCarriesToPastTheTarget) {
    float value = 0;
    float highest = 0;
    engine.play(Tween::to([&] { return value; },
                          [&](float v) {
                              value = v;
                              highest = std::max(highest, v);
                          },
                          10, 1)
                    .ease(Ease::OutBack));
    for (int i = 0; i < 10; ++i) engine.update(0.1f);
    EXPECT_GT(highest, 10.5f);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenEngineTest, PunchAndJumpHelpersFollowTheirCurvesOverLinearTime) {
    float punch = -1;
    float jump = -1;
    engine.play(Tween::punch(1, 2, 1, [&](float offset) { punch = offset; }));
    engine.play(Tween::jump(1, 1, [&](float offset) { jump = offset; }));
    engine.update(0.5f);
    EXPECT_FLOAT_EQ(punch, punchCurve(0.5f, 2, 1));
    EXPECT_FLOAT_EQ(jump, 1.0f);
    engine.update(0.5f);
    EXPECT_EQ(punch, 0.0f);
    EXPECT_EQ(jump, 0.0f);
}

TEST_F(TweenEngineTest, DelayedCallFiresInTheUpdateThatReachesItsDelay) {
    engine.delayedCall(0.3f, log.note("call"));
    engine.update(0.1f);
    engine.update(0.1f);
    EXPECT_EQ(log.take(), Events{});
    engine.update(0.1f);
    EXPECT_EQ(log.take(), Events{"call"});
    EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(TweenEngineTest, ZeroDelayCallScheduledByACallRunsAtTheNextUpdate) {
    std::function<void()> again = [&] {
        log.add("call");
        engine.delayedCall(0, again);
    };
    engine.delayedCall(0, again);
    engine.update(0.016f);
    EXPECT_EQ(log.take(), Events{"call"});
    engine.update(0.016f);
    EXPECT_EQ(log.take(), Events{"call"});
    engine.killAll();
}

struct ScaleCase {
    const char* name;
    float timeScale;
    bool unscaled;
    float realSeconds;
    bool fired;
};

class DelayedCallUnderTimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DelayedCallUnderTimeScale, FiresOnlyWhenItsOwnClockReachesTheDelay) {
    const ScaleCase& c = GetParam();
    TweenEngine engine;
    bool fired = false;
    engine.setTimeScale(c.timeScale);
    engine.delayedCall(1, [&] { fired = true; }, c.unscaled);
    engine.update(c.realSeconds);
    EXPECT_EQ(fired, c.fired);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayedCallUnderTimeScale,
    ::testing::Values(ScaleCase{"UnscaledIgnoresAFrozenScale", 0, true, 1, true},
                      ScaleCase{"ScaledWaitsWhileFrozen", 0, false, 100, false},
                      ScaleCase{"ScaledRunsFasterAtDoubleScale", 2, false, 0.5f, true},
                      ScaleCase{"ScaledRunsSlowerAtHalfScale", 0.5f, false, 1.5f, false},
                      ScaleCase{"UnscaledIgnoresHalfScale", 0.5f, true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenEngineTest, FrozenTimeScaleHoldsScaledTweensWhileUnscaledOnesRun) {
    float scaled = -1;
    float unscaled = -1;
    engine.play(Tween::custom(1, nullptr, [&](float p) { scaled = p; }).ease(Ease::Linear));
    engine.play(Tween::custom(1, nullptr, [&](float p) { unscaled = p; }).ease(Ease::Linear).unscaled());
    engine.update(0.25f);
    engine.setTimeScale(0);
    engine.update(0.25f);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    engine.setTimeScale(0.5f);
    engine.update(0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.5f);
}

TEST_F(TweenEngineTest, SecondsUntilNextCallIsInfiniteWithNothingPending) {
    EXPECT_EQ(engine.secondsUntilNextCall(), kInfinity);
    engine.play(Tween::interval(1));
    EXPECT_EQ(engine.secondsUntilNextCall(), kInfinity);
}

TEST_F(TweenEngineTest, SecondsUntilNextCallCountsRealTimeToTheEarliestCall) {
    engine.delayedCall(2, [] {});
    engine.delayedCall(1, [] {}, false);
    engine.update(0.25f);
    EXPECT_FLOAT_EQ(engine.secondsUntilNextCall(), 0.75f);
    engine.setTimeScale(3);
    EXPECT_FLOAT_EQ(engine.secondsUntilNextCall(), 0.25f);
    engine.setTimeScale(0);
    EXPECT_FLOAT_EQ(engine.secondsUntilNextCall(), 1.75f);
}

TEST_F(TweenEngineTest, AnimatingMeansATweenRunsNotJustAPendingCall) {
    EXPECT_FALSE(engine.animating());
    engine.delayedCall(1, [] {});
    EXPECT_FALSE(engine.animating());
    const TweenId tween = engine.play(Tween::interval(0.5f));
    EXPECT_TRUE(engine.animating());
    engine.update(0.5f);
    EXPECT_FALSE(engine.isActive(tween));
    EXPECT_FALSE(engine.animating());
    engine.play(Sequence().appendInterval(0.1f));
    EXPECT_TRUE(engine.animating());
}

TEST_F(TweenEngineTest, ExpiredLifetimeDropsTheTweenWithoutStepOrCompletion) {
    auto owner = std::make_shared<int>(0);
    const TweenId id = engine.play(log.tween("a", 1).bindTo(owner));
    engine.update(0.5f);
    log.take();
    owner.reset();
    EXPECT_FALSE(engine.isActive(id));
    engine.update(1);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(TweenEngineTest, LifetimeEndedByAnEarlierCallbackSilencesLaterTweensInTheSameUpdate) {
    auto owner = std::make_shared<int>(0);
    engine.play(Tween::callback([&] { owner.reset(); }));
    engine.play(log.tween("bound", 0).bindTo(owner));
    engine.update(0);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(TweenEngineTest, KillStopsWithoutCompletion) {
    const TweenId id = engine.play(log.tween("a", 1));
    engine.update(0.5f);
    log.take();
    engine.kill(id);
    engine.update(1);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_FALSE(engine.isActive(id));
}

TEST_F(TweenEngineTest, KillWithCompleteStartsStepsToOneAndCompletesAtOnce) {
    const TweenId id = engine.play(log.tween("a", 1).delay(5));
    engine.kill(id, true);
    EXPECT_EQ(log.take(), (Events{"a start", "a 1.00", "a done"}));
    engine.update(10);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(TweenEngineTest, KillWithCompleteRunsADelayedCallNow) {
    const TweenId id = engine.delayedCall(5, log.note("call"));
    engine.kill(id, true);
    EXPECT_EQ(log.take(), Events{"call"});
}

TEST_F(TweenEngineTest, KillOfUnknownOrFinishedIdsIsHarmless) {
    const TweenId id = engine.play(Tween::interval(0));
    engine.update(0);
    engine.kill(id, true);
    engine.kill(12345);
    engine.kill(0, true);
    EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(TweenEngineTest, TweenMayKillItselfFromItsOwnStep) {
    TweenId id = 0;
    int steps = 0;
    id = engine.play(Tween::custom(1, nullptr, [&](float) {
                         ++steps;
                         engine.kill(id);
                     }).onComplete(log.note("done")));
    engine.update(0.1f);
    engine.update(0.1f);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(TweenEngineTest, CompletingItselfFromItsOwnStepEndsOnceWithStepOne) {
    TweenId id = 0;
    std::vector<float> steps;
    id = engine.play(Tween::custom(1, nullptr,
                                   [&](float p) {
                                       steps.push_back(p);
                                       if (p < 1) engine.kill(id, true);
                                   })
                         .ease(Ease::Linear)
                         .onComplete(log.note("done")));
    engine.update(0.5f);
    engine.update(1);
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(log.take(), Events{"done"});
}

TEST_F(TweenEngineTest, CompletingItselfFromItsOwnCompletionDoesNotRepeatIt) {
    TweenId id = 0;
    int completions = 0;
    id = engine.play(Tween::interval(0.1f).onComplete([&] {
        ++completions;
        engine.kill(id, true);
    }));
    engine.update(0.1f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenEngineTest, KillAllFromACallbackStopsEverythingElseInThatUpdate) {
    engine.play(Tween::callback([&] { engine.killAll(); }));
    engine.play(log.tween("later", 0));
    engine.delayedCall(0, log.note("call"));
    engine.update(0);
    EXPECT_EQ(log.take(), Events{});
    EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(TweenEngineTest, TweenPlayedFromACallbackBeginsAtTheNextUpdate) {
    TweenId child = 0;
    engine.play(Tween::interval(0.1f).onComplete([&] { child = engine.play(log.tween("child", 0.2f)); }));
    engine.update(0.3f);
    EXPECT_TRUE(engine.isActive(child));
    EXPECT_EQ(log.take(), Events{});
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"child start", "child 0.50"}));
}

TEST_F(TweenEngineTest, ZeroLengthTweenPlayedFromACallbackCompletesAtTheNextUpdate) {
    engine.play(Tween::callback([&] { engine.play(log.tween("child", 0)); }));
    engine.update(0);
    EXPECT_EQ(log.take(), Events{});
    engine.update(0);
    EXPECT_EQ(log.take(), (Events{"child start", "child 1.00", "child done"}));
}

TEST_F(TweenEngineTest, CallbackMayKillATweenPlayedInTheSameUpdate) {
    engine.play(Tween::callback([&] { engine.kill(engine.play(log.tween("child", 0))); }));
    engine.update(0);
    engine.update(0);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(TweenEngineTest, ActiveCountFollowsPlayCompletionAndKill) {
    const TweenId a = engine.play(Tween::interval(1));
    engine.play(Tween::interval(0.5f));
    engine.delayedCall(2, [] {});
    EXPECT_EQ(engine.activeCount(), 3u);
    engine.update(0.5f);
    EXPECT_EQ(engine.activeCount(), 2u);
    engine.kill(a);
    EXPECT_EQ(engine.activeCount(), 1u);
    engine.killAll();
    EXPECT_EQ(engine.activeCount(), 0u);
}

TEST(TweenEngineLifetime, DestroyingTheEngineCallsNothingAndReleasesCaptures) {
    EventLog log;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    {
        TweenEngine engine;
        engine.play(log.tween("a", 1));
        engine.play(Sequence().append(log.tween("b", 1)).onComplete(log.note("seq")));
        engine.delayedCall(10, [captured] {});
        captured.reset();
        engine.update(0.5f);
        log.take();
    }
    EXPECT_EQ(log.take(), Events{});
    EXPECT_TRUE(watch.expired());
}

TEST(TweenEngineLifetime, KillAllReleasesCapturesAtOnce) {
    TweenEngine engine;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    engine.delayedCall(1, [captured] {});
    captured.reset();
    engine.killAll();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace bp
