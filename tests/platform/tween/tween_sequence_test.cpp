// Sequences: placement by append, join, insert, intervals and callbacks; time carried across
// entries within one update; completion order, kills and lifetimes of whole sequences.
#include "platform/tween/tween.h"
#include "tests/platform/tween/tween_test_support.h"

#include <gtest/gtest.h>

namespace bp {
namespace {

using Events = std::vector<std::string>;
using testing::EventLog;

class SequenceTest : public ::testing::Test {
protected:
    TweenEngine engine;
    EventLog log;
};

TEST_F(SequenceTest, OneUpdateCompletesTheFirstTweenThenStartsAndAdvancesTheSecond) {
    engine.play(Sequence().append(log.tween("a", 0.2f)).append(log.tween("b", 0.2f)));
    engine.update(0.3f);
    EXPECT_EQ(log.take(), (Events{"a start", "a 1.00", "a done", "b start", "b 0.50"}));
}

TEST_F(SequenceTest, SequenceCompletesAfterItsLastEntryAndEachEntryCompletesToo) {
    const TweenId id = engine.play(
        Sequence().append(log.tween("a", 0.1f)).append(log.tween("b", 0.1f)).onComplete(log.note("seq done")));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"a start", "a 1.00", "a done", "b start", "b 0.00"}));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"b 1.00", "b done", "seq done"}));
    EXPECT_FALSE(engine.isActive(id));
}

struct PlacementCase {
    const char* name;
    std::function<Sequence(EventLog&)> build;
    float duration;
    float bStartsAt;
};

class SequencePlacement : public ::testing::TestWithParam<PlacementCase> {};

// Steps through time in 0.05 s frames and reports when "b start" was logged.
TEST_P(SequencePlacement, PlacesTheSecondTweenAndSumsTheDuration) {
    const PlacementCase& c = GetParam();
    EventLog log;
    TweenEngine engine;
    Sequence sequence = c.build(log);
    EXPECT_FLOAT_EQ(sequence.duration(), c.duration);
    engine.play(std::move(sequence));
    float startedAt = -1;
    for (int frame = 0; frame <= 40 && startedAt < 0; ++frame) {
        engine.update(frame == 0 ? 0 : 0.05f);
        for (const std::string& event : log.take()) {
            if (event == "b start") startedAt = static_cast<float>(frame) * 0.05f;
        }
    }
    EXPECT_NEAR(startedAt, c.bStartsAt, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequencePlacement,
    ::testing::Values(
        PlacementCase{"AppendGoesAfterTheEnd",
                      [](EventLog& l) { return Sequence().append(l.tween("a", 0.2f)).append(l.tween("b", 0.1f)); },
                      0.3f, 0.2f},
        PlacementCase{"JoinStartsWithTheLastAppended",
                      [](EventLog& l) {
                          return Sequence()
                              .append(l.tween("x", 0.1f))
                              .append(l.tween("a", 0.3f))
                              .join(l.tween("b", 0.1f));
                      },
                      0.4f, 0.1f},
        PlacementCase{"InsertUsesAbsoluteTime",
                      [](EventLog& l) { return Sequence().append(l.tween("a", 0.2f)).insert(0.5f, l.tween("b", 0.1f)); },
                      0.6f, 0.5f},
        PlacementCase{"IntervalPushesTheNextAppend",
                      [](EventLog& l) {
                          return Sequence().append(l.tween("a", 0.1f)).appendInterval(0.25f).append(l.tween("b", 0.1f));
                      },
                      0.45f, 0.35f},
        PlacementCase{"DelayShiftsAnEntryInItsSlot",
                      [](EventLog& l) {
                          return Sequence().append(l.tween("a", 0.1f)).append(l.tween("b", 0.1f).delay(0.15f));
                      },
                      0.35f, 0.25f},
        PlacementCase{"JoinIgnoresTheDelayOfTheTweenItJoins",
                      [](EventLog& l) {
                          return Sequence().append(l.tween("a", 0.1f).delay(0.2f)).join(l.tween("b", 0.1f));
                      },
                      0.3f, 0.0f},
        PlacementCase{"InsertBeforeEarlierEntriesStillRunsInTimeOrder",
                      [](EventLog& l) { return Sequence().append(l.tween("a", 0.3f)).insert(0.1f, l.tween("b", 0.1f)); },
                      0.3f, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, AppendedCallbackRunsAtTheEndSoFar) {
    engine.play(Sequence().append(log.tween("a", 0.2f)).appendCallback(log.note("call")).append(log.tween("b", 0.2f)));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"a start", "a 0.50"}));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"a 1.00", "a done", "call", "b start", "b 0.00"}));
}

TEST_F(SequenceTest, EmptySequenceCompletesAtTheFirstUpdate) {
    engine.play(Sequence().onComplete(log.note("seq done")));
    engine.update(0);
    EXPECT_EQ(log.take(), Events{"seq done"});
}

TEST_F(SequenceTest, NewPieceAnnouncementRunsItsSlideScalesAndJumpOnOneHalfSecondTimeline) {
    std::vector<float> jumps;
    Sequence show;
    show.append(log.tween("slide", 0.2f))
        .join(log.tween("grow", 0.2f))
        .append(log.tween("shrink", 0.1f))
        .insert(0.2f, Tween::jump(0.3f, 1, [&](float offset) { jumps.push_back(offset); }))
        .onComplete(log.note("shown"));
    EXPECT_FLOAT_EQ(show.duration(), 0.5f);
    engine.play(std::move(show));
    engine.update(0.35f);
    EXPECT_EQ(log.take(), (Events{"slide start", "slide 1.00", "slide done", "grow start", "grow 1.00", "grow done",
                                  "shrink start", "shrink 1.00", "shrink done"}));
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_FLOAT_EQ(jumps[0], jumpCurve(0.5f, 1));
    engine.update(0.15f);
    EXPECT_EQ(log.take(), Events{"shown"});
    EXPECT_EQ(jumps.back(), 0.0f);
}

TEST_F(SequenceTest, ScaledSequenceIgnoresTheUnscaledFlagOfItsEntries) {
    engine.setTimeScale(0);
    engine.play(Sequence().append(log.tween("a", 0.1f).unscaled()));
    engine.update(1);
    EXPECT_EQ(log.take(), (Events{"a start", "a 0.00"}));
    engine.play(Sequence().append(log.tween("b", 0.1f)).unscaled());
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"a 0.00", "b start", "b 1.00", "b done"}));
}

TEST_F(SequenceTest, KillWithCompleteFinishesRemainingEntriesInOrderThenTheSequence) {
    const TweenId id = engine.play(Sequence()
                                       .append(log.tween("a", 0.2f))
                                       .append(log.tween("b", 0.2f))
                                       .append(log.tween("c", 0.2f))
                                       .onComplete(log.note("seq done")));
    engine.update(0.3f);
    log.take();
    engine.kill(id, true);
    EXPECT_EQ(log.take(), (Events{"b 1.00", "b done", "c start", "c 1.00", "c done", "seq done"}));
    engine.update(1);
    EXPECT_EQ(log.take(), Events{});
}

TEST_F(SequenceTest, EntryCompletingItsSequenceFromInsideFinishesEachEntryOnce) {
    TweenId id = 0;
    id = engine.play(Sequence()
                         .append(log.tween("a", 0.1f))
                         .appendCallback([&] { engine.kill(id, true); })
                         .append(log.tween("b", 0.1f).onComplete([&] {
                             log.add("b done");
                             engine.kill(id, true);
                         }))
                         .onComplete(log.note("seq done")));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"a start", "a 1.00", "a done", "b start", "b 1.00", "b done", "seq done"}));
}

TEST_F(SequenceTest, KillingTheSequenceFromAnEntryStopsTheRestSilently) {
    TweenId id = 0;
    id = engine.play(Sequence()
                         .append(log.tween("a", 0.1f))
                         .appendCallback([&] { engine.kill(id); })
                         .append(log.tween("b", 0.1f))
                         .onComplete(log.note("seq done")));
    engine.update(1);
    EXPECT_EQ(log.take(), (Events{"a start", "a 1.00", "a done"}));
    EXPECT_FALSE(engine.isActive(id));
}

TEST_F(SequenceTest, ExpiredSequenceLifetimeSilencesAllItsEntries) {
    auto owner = std::make_shared<int>(0);
    engine.play(Sequence()
                    .append(log.tween("a", 0.1f))
                    .appendCallback([&] { owner.reset(); })
                    .append(log.tween("b", 0.1f))
                    .onComplete(log.note("seq done"))
                    .bindTo(owner));
    engine.update(1);
    EXPECT_EQ(log.take(), (Events{"a start", "a 1.00", "a done"}));
    EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(SequenceTest, ExpiredEntryLifetimeSkipsOnlyThatEntry) {
    auto owner = std::make_shared<int>(0);
    engine.play(Sequence()
                    .append(log.tween("a", 0.2f).bindTo(owner))
                    .join(log.tween("b", 0.3f))
                    .append(log.tween("c", 0.1f))
                    .onComplete(log.note("seq done")));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"a start", "a 0.50", "b start", "b 0.33"}));
    owner.reset();
    engine.update(0.2f);
    EXPECT_EQ(log.take(), (Events{"b 1.00", "b done", "c start", "c 0.00"}));
    engine.update(0.1f);
    EXPECT_EQ(log.take(), (Events{"c 1.00", "c done", "seq done"}));
}

TEST_F(SequenceTest, TwentyFivePiecesAppearingTogetherAllFinishOnTime) {
    int finished = 0;
    for (int piece = 0; piece < 25; ++piece) {
        engine.play(Sequence()
                        .append(Tween::custom(0.1f, nullptr, [](float) {}))
                        .append(Tween::custom(0.2f, nullptr, [](float) {}))
                        .append(Tween::custom(0.2f, nullptr, [](float) {}))
                        .join(Tween::custom(0.2f, nullptr, [](float) {}))
                        .onComplete([&] { ++finished; }));
    }
    for (int frame = 0; frame < 30; ++frame) engine.update(1 / 60.0f);
    EXPECT_EQ(finished, 25);
    EXPECT_FALSE(engine.animating());
}

}  // namespace
}  // namespace bp
