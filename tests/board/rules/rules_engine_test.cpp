// The rules engine's events and outcome records, the same game as the board's steps run by
// hand in any order the controller's timing allows, and the transcript read back and replayed.
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "board/rules/autoplay.h"
#include "board/rules/engine.h"
#include "board/rules/replay.h"
#include "board/rules/transcript.h"
#include "board_notation.h"

namespace bp::rules {
namespace {

using test::renderBoard;

TEST(EngineOutcomes, TheStartPlacesKindZeroAtTheOriginOnTheStartSize) {
    for (const bool larger : {false, true}) {
        Engine engine(11);
        const Outcome begun = engine.apply(Event::start(larger));
        ASSERT_TRUE(begun.accepted());
        ASSERT_TRUE(begun.spawn.has_value());
        EXPECT_EQ(begun.spawn->x, 0);
        EXPECT_EQ(begun.spawn->y, 0);
        EXPECT_EQ(begun.spawn->kind, 0);
        EXPECT_EQ(std::vector<int>(begun.newlyReached.begin(), begun.newlyReached.end()), std::vector<int>{0});
        const int side = larger ? 3 : 2;
        EXPECT_EQ(begun.growth, (GrowthState{side, side, 1}));
        EXPECT_EQ(engine.transcript(), larger ? "1:B" : "1:b");
    }
}

TEST(EngineOutcomes, AMoveIsAFlickAMoveStartAndAFinish) {
    Engine engine(3);
    engine.apply(Event::start(false));
    const Outcome turn = engine.apply(Event::flickTo(Swipe::Up));
    EXPECT_EQ(turn.turn, 90);
    EXPECT_EQ(turn.angle, 90);
    EXPECT_EQ(turn.side, Swipe::Left);
    EXPECT_FALSE(turn.gameOver);
    EXPECT_TRUE(turn.slides.empty());
    EXPECT_EQ(engine.turnedMoves(), 1);

    const Outcome move = engine.apply(Event::moveStart());
    ASSERT_EQ(move.slides.size(), 1u);  // every live piece slides, if only in place
    EXPECT_EQ(move.slides[0].toX, 0);
    EXPECT_TRUE(engine.sliding());

    const Outcome finish = engine.apply(Event::moveFinish());
    ASSERT_TRUE(finish.spawn.has_value());
    EXPECT_EQ(finish.spawn->kind, 0);  // only kind 0 is released yet
    EXPECT_EQ(engine.game().board().pieces().size(), 2u);
    EXPECT_EQ(finish.nextKind, engine.game().nextKind());
    EXPECT_EQ(engine.transcript(), "1:bR");
}

TEST(EngineOutcomes, AFinishRecordsMergesPointsExitsAndTheNewSushi) {
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        Engine engine(seed);
        engine.apply(Event::start(false));
        for (int move = 0; move < 200 && !engine.over(); ++move) {
            const Outcome turn = engine.apply(Event::flickTo(move % 3 == 0 ? Swipe::Down : Swipe::Up));
            if (turn.gameOver) break;
            engine.apply(Event::moveStart());
            const int before = engine.game().score();
            const Outcome finish = engine.apply(Event::moveFinish());
            int points = 0;
            for (const PieceOutcome& merge : finish.merges) {
                if (merge.rankChanged && !merge.exits) {
                    EXPECT_EQ(merge.points, (engine.game().board().piece(merge.id).kind * 10 + 10) * merge.newRank);
                }
                points += merge.points;
            }
            ASSERT_EQ(finish.points, points);
            ASSERT_EQ(finish.score, before + points);
            for (const std::uint8_t entry : finish.newlyReached) ASSERT_TRUE(engine.game().reached()[entry]);
            if (engine.growthDue()) {
                ASSERT_TRUE(engine.apply(Event::growth()).growth.has_value());
            }
        }
    }
}

struct RefusalCase {
    const char* name;
    std::vector<Event> before;
    Event event;
    Refusal refusal;
};

class EngineRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EngineRefusals, ARefusedEventChangesNothing) {
    const RefusalCase& c = GetParam();
    Engine engine(5);
    for (const Event& event : c.before) engine.apply(event);
    const std::string transcript = engine.transcript();
    const std::string board = renderBoard(engine.game().board());
    const int turned = engine.turnedMoves();
    const Outcome outcome = engine.apply(c.event);
    EXPECT_EQ(outcome.refusal, c.refusal);
    EXPECT_EQ(engine.transcript(), transcript);
    EXPECT_EQ(renderBoard(engine.game().board()), board);
    EXPECT_EQ(engine.turnedMoves(), turned);
}

// Flicks until the game ends, on a seed whose games are short.
std::vector<Event> aWholeGame() {
    Engine engine(5);
    std::vector<Event> events{Event::start(false)};
    engine.apply(events.back());
    while (!engine.over()) {
        for (const Event& event : {Event::flickTo(Swipe::Up), Event::moveStart(), Event::moveFinish()}) {
            if (engine.over()) break;
            engine.apply(event);
            events.push_back(event);
        }
        if (engine.growthDue()) {
            engine.apply(Event::growth());
            events.push_back(Event::growth());
        }
    }
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRefusals,
    ::testing::Values(
        RefusalCase{"AFlickBeforeTheStart", {}, Event::flickTo(Swipe::Up), Refusal::NotStarted},
        RefusalCase{"ASecondStart", {Event::start(false)}, Event::start(true), Refusal::StartedAlready},
        RefusalCase{"ATouchIsNoFlick", {Event::start(false)}, Event::flickTo(Swipe::Touch), Refusal::NotAFlick},
        RefusalCase{"AMoveStartWithoutAFlick", {Event::start(false)}, Event::moveStart(), Refusal::NoTurnedMove},
        RefusalCase{"AMoveStartForEachFlickOnly",
                    {Event::start(false), Event::flickTo(Swipe::Up), Event::moveStart()},
                    Event::moveStart(), Refusal::NoTurnedMove},
        RefusalCase{"AFinishWithoutAMoveStart", {Event::start(false), Event::flickTo(Swipe::Up)}, Event::moveFinish(),
                    Refusal::NoSlide},
        RefusalCase{"GrowthBeforeSixSushi", {Event::start(false)}, Event::growth(), Refusal::NoGrowthDue},
        RefusalCase{"AFlickWhileAMoveSlides", {Event::start(false), Event::flickTo(Swipe::Up), Event::moveStart()},
                    Event::flickTo(Swipe::Down), Refusal::FlickMidSlide},
        RefusalCase{"AFlickAfterTheEnd", aWholeGame(), Event::flickTo(Swipe::Down), Refusal::GameOver}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineRefusals, TooManyFlicksWaitingForTheirMoves) {
    Engine engine(5);
    engine.apply(Event::start(false));
    for (int i = 0; i < kMaxTurnedMoves; ++i) ASSERT_TRUE(engine.apply(Event::flickTo(Swipe::Up)).accepted());
    EXPECT_EQ(engine.apply(Event::flickTo(Swipe::Up)).refusal, Refusal::TooManyTurned);
    EXPECT_TRUE(engine.apply(Event::moveStart()).accepted());
}

// Whole moves without ever taking growth: the flick that comes once growth has stayed due
// through the finishes an announcement can hold it is refused, and growth lets play go on.
TEST(EngineRefusals, GrowthWithheldPastItsAnnouncementStopsTheGame) {
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        Engine engine(seed);
        engine.apply(Event::start(false));
        int finishesWhileDue = -1;
        for (int move = 0; move < 2000 && finishesWhileDue < kFinishesWhileGrowthDue; ++move) {
            const Outcome turn = engine.apply(Event::flickTo(move % 2 ? Swipe::Up : Swipe::Down));
            ASSERT_TRUE(turn.accepted()) << "seed " << seed << ", move " << move;
            ASSERT_FALSE(turn.gameOver) << "the 2x2 board holds one kind until it grows";
            engine.apply(Event::moveStart());
            engine.apply(Event::moveFinish());
            if (engine.growthDue()) ++finishesWhileDue;
        }
        ASSERT_TRUE(engine.growthDue()) << "seed " << seed;
        EXPECT_EQ(engine.flickRefusal(), Refusal::GrowthWithheld);
        EXPECT_EQ(engine.apply(Event::flickTo(Swipe::Up)).refusal, Refusal::GrowthWithheld);
        ASSERT_TRUE(engine.apply(Event::growth()).accepted());
        EXPECT_TRUE(engine.apply(Event::flickTo(Swipe::Up)).accepted());
    }
}

// The greedy forger's game: thousands of moves on the 2x2 board, one growth at the end.
std::string withheldGrowth(int moves) { return "1:b" + std::string(static_cast<std::size_t>(moves), 'R') + "gR"; }

struct ForgeryCase {
    const char* name;
    std::string transcript;
    std::size_t refusedAt;  // the event refused, counted after the colon
    Refusal refusal;
};

class Forgeries : public ::testing::TestWithParam<ForgeryCase> {};

TEST_P(Forgeries, AreRefusedAtTheEventTheBoardCannotMake) {
    const ForgeryCase& c = GetParam();
    const ReplayCheck check = replayTranscript(c.transcript, 7, false);
    EXPECT_EQ(check.problem, ReplayCheck::Problem::Refused);
    EXPECT_EQ(check.detail, "event " + std::to_string(c.refusedAt) + ": " + describe(c.refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Forgeries,
    ::testing::Values(
        // Seed 7 reaches its sixth sushi on the 2x2 board in its 7th move; two finishes later
        // the 10th flick finds the growth still not taken.
        ForgeryCase{"ThousandsOfMovesBeforeTheGrowth", withheldGrowth(14994), 10, Refusal::GrowthWithheld},
        ForgeryCase{"SixteenFlicksWithinAMovesDelay", "1:b" + std::string(16, 'r') + std::string(16, 'm') + "f", 16,
                    Refusal::TooManyTurned},
        ForgeryCase{"AFlickWhileTheMoveSlides", "1:brmrfmfR", 3, Refusal::FlickMidSlide}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transcript, FifteenFlicksWithinAMovesDelayAreWhatAKeyEveryFrameMakesAt60Hz) {
    EXPECT_EQ(kMaxTurnedMoves, 15);
    Engine engine(7);
    engine.apply(Event::start(false));
    for (int i = 0; i < kMaxTurnedMoves; ++i) ASSERT_TRUE(engine.apply(Event::flickTo(Swipe::Up)).accepted());
    for (int i = 0; i < kMaxTurnedMoves; ++i) ASSERT_TRUE(engine.apply(Event::moveStart()).accepted());
    EXPECT_TRUE(engine.apply(Event::moveFinish()).accepted());
}

struct ShortestCase {
    const char* name;
    std::string transcript;
    double seconds;
};

class ShortestPlayingTime : public ::testing::TestWithParam<ShortestCase> {};

// The start's delay, each move's delay after its flick, each slide after its last move start.
TEST_P(ShortestPlayingTime, AddsTheBoardsAnimationTimes) {
    const ShortestCase& c = GetParam();
    Engine engine(7);
    TranscriptReader reader(c.transcript);
    while (const auto step = reader.next()) {
        if (step->implied && engine.over()) continue;
        ASSERT_TRUE(engine.apply(step->event).accepted());
    }
    EXPECT_NEAR(engine.shortestSeconds(), c.seconds, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortestPlayingTime,
    ::testing::Values(ShortestCase{"TheStartAlone", "1:b", 0},
                      ShortestCase{"OneMove", "1:bR", 0.2 + 0.25 + 0.2},
                      ShortestCase{"EightMoves", "1:bRRLLRLRL", 0.2 + 8 * 0.45},
                      ShortestCase{"TwoMovesReservedTogether", "1:brlmmf", 0.2 + 0.25 + 0.2},
                      ShortestCase{"AMoveStartedAfterTheFinishBeforeIt", "1:brlmfmf", 0.2 + 0.25 + 0.2 + 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

// The board's steps as the controller used to run them by hand: flicks queue their sides,
// each move start plans the oldest, a finish places the new piece and records the new sushi,
// and an exiting piece leaves its cell whenever its flourish happens to end.
class HandSequencedGame {
public:
    explicit HandSequencedGame(std::uint64_t seed) : random_(seed), game_(random_) {}

    // Returns whether a flick ended the game.
    bool apply(const Event& event, bool releaseExitsNow) {
        bool gameOver = false;
        switch (event.kind) {
            case EventKind::Start: lastReached_ = game_.begin(event.largerStart); break;
            case EventKind::Flick: {
                const auto turn = game_.turnFor(event.flick);
                gameOver = turn->gameOver;
                if (!gameOver) sides_.push_back(turn->side);
                break;
            }
            case EventKind::MoveStart:
                game_.planMove(sides_.front());
                sides_.pop_front();
                break;
            case EventKind::MoveFinish: {
                const FinishResult result = game_.finishMove();
                game_.spawn(false);
                for (const PieceOutcome& outcome : result.outcomes)
                    if (outcome.exits) exiting_.push_back(outcome.id);
                lastReached_ = game_.recordReached();
                break;
            }
            case EventKind::Growth: game_.applyAnnouncedGrowth(); break;
        }
        if (releaseExitsNow) {
            for (const PieceId id : exiting_) game_.board().releaseExited(id);
            exiting_.clear();
        }
        return gameOver;
    }

    const PuzzleGame& game() const { return game_; }
    // The entries the last start or finish recorded, from a look at every live piece.
    const ReachedEntries& lastReached() const { return lastReached_; }

private:
    SeededRandom random_;
    PuzzleGame game_;
    ReachedEntries lastReached_;
    std::deque<Swipe> sides_;
    std::vector<PieceId> exiting_;
};

// Any event the engine can take now, as the controller's timing may bring them: flicks while
// no move slides (arrow keys do not wait for a move; a few within one move's delay), a move
// start for a waiting flick, the finish of a slide, growth once due.
Event anyTakableEvent(const Engine& engine, SeededRandom& random) {
    constexpr int kFlicksWithinADelay = 3;
    for (;;) {
        switch (random.range(0, 5)) {
            case 0:
            case 1:
                if (engine.turnedMoves() < kFlicksWithinADelay && engine.flickRefusal() == Refusal::None)
                    return Event::flickTo(random.range(0, 2) == 0 ? Swipe::Up : Swipe::Down);
                break;
            case 2:
                if (engine.turnedMoves() > 0) return Event::moveStart();
                break;
            case 3:
                if (engine.sliding()) return Event::moveFinish();
                break;
            default:
                if (engine.growthDue()) return Event::growth();
                break;
        }
    }
}

TEST(EngineAgainstHandSequencedSteps, EveryOrderOfEventsGivesTheSameGame) {
    SeededRandom schedule(99);
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        Engine engine(seed);
        HandSequencedGame byHand(seed);
        const Event begin = Event::start(seed % 2 == 0);
        engine.apply(begin);
        byHand.apply(begin, true);
        for (int step = 0; step < 3000 && !engine.over(); ++step) {
            const Event event = anyTakableEvent(engine, schedule);
            const Outcome outcome = engine.apply(event);
            ASSERT_TRUE(outcome.accepted());
            ASSERT_EQ(byHand.apply(event, schedule.range(0, 3) == 0), outcome.gameOver) << "seed " << seed;
            ASSERT_EQ(engine.game().score(), byHand.game().score()) << "seed " << seed << ", step " << step;
            ASSERT_EQ(engine.game().nextKind(), byHand.game().nextKind()) << "seed " << seed << ", step " << step;
            ASSERT_EQ(engine.game().growth(), byHand.game().growth()) << "seed " << seed << ", step " << step;
            ASSERT_EQ(engine.game().reachedCount(), byHand.game().reachedCount());
            // The hand-run board may still hold an exiting piece in its cell: compare the live pieces.
            ASSERT_EQ(engine.game().board().pieces().size(), byHand.game().board().pieces().size());
            for (std::size_t i = 0; i < engine.game().board().pieces().size(); ++i) {
                const Piece& a = engine.game().board().piece(engine.game().board().pieces()[i]);
                const Piece& b = byHand.game().board().piece(byHand.game().board().pieces()[i]);
                ASSERT_EQ(std::tie(a.kind, a.rank, a.reservRank, a.gridX, a.gridY, a.reservVanish),
                          std::tie(b.kind, b.rank, b.reservRank, b.gridX, b.gridY, b.reservVanish))
                    << "seed " << seed << ", step " << step << ", piece " << i;
            }
        }
    }
}

// Every field of two records, slides left out when `withSlides` is false.
void expectSameRecord(const Outcome& a, const Outcome& b, bool withSlides, const std::string& where) {
    ASSERT_EQ(std::tie(a.event, a.refusal, a.turn, a.angle, a.side, a.gameOver, a.points, a.growth, a.score, a.nextKind),
              std::tie(b.event, b.refusal, b.turn, b.angle, b.side, b.gameOver, b.points, b.growth, b.score, b.nextKind))
        << where;
    if (withSlides) {
        ASSERT_EQ(a.slides, b.slides) << where;
    }
    ASSERT_EQ(a.newlyReached, b.newlyReached) << where;
    ASSERT_EQ(a.spawn.has_value(), b.spawn.has_value()) << where;
    if (a.spawn) {
        ASSERT_EQ(std::tie(a.spawn->id, a.spawn->x, a.spawn->y, a.spawn->kind, a.spawn->problem),
                  std::tie(b.spawn->id, b.spawn->x, b.spawn->y, b.spawn->kind, b.spawn->problem))
            << where;
    }
    ASSERT_EQ(a.merges.size(), b.merges.size()) << where;
    for (std::size_t i = 0; i < a.merges.size(); ++i) {
        const PieceOutcome& m = a.merges[i];
        const PieceOutcome& n = b.merges[i];
        ASSERT_EQ(std::tie(m.id, m.rankChanged, m.newRank, m.points, m.topGlow, m.exits, m.vanished),
                  std::tie(n.id, n.rankChanged, n.newRank, n.points, n.topGlow, n.exits, n.vanished))
            << where << ", merge " << i;
    }
}

bool everyLivePieceRecorded(const PuzzleGame& game) {
    for (const PieceId id : game.board().pieces()) {
        const Piece& p = game.board().piece(id);
        if (p.rank < kRankCount && !game.reached()[sushiIndex(p.kind, p.rank)]) return false;
    }
    return true;
}

TEST(EngineRecords, AFinishAfterTheDemoFillRecordsEveryPieceItPlaced) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Engine engine(seed);
        engine.apply(Event::start(false));
        engine.fillForDemo();
        playMove(engine, Swipe::Up);
        EXPECT_TRUE(everyLivePieceRecorded(engine.game())) << "seed " << seed;
    }
}

TEST(EngineRecords, AReusedRecordAndACheckingEngineGiveWhatAFreshRecordDoes) {
    SeededRandom schedule(7);
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Engine fresh(seed);
        Engine reusing(seed);
        Engine checking(seed, EngineUse::Check);
        // The new sushi a finish reports are those a look at every live piece finds.
        HandSequencedGame byHand(seed);
        Outcome reused;
        Outcome checked;
        const Event begin = Event::start(seed % 3 == 0);
        for (int step = 0; step < 3000 && !fresh.over(); ++step) {
            // Refused events too: a refusal must not leave the previous event's fields behind.
            const Event event = step == 0 ? begin : schedule.range(0, 8) == 0 ? Event::moveFinish() : anyTakableEvent(fresh, schedule);
            const Outcome record = fresh.apply(event);
            reusing.apply(event, reused);
            checking.apply(event, checked);
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            ASSERT_NO_FATAL_FAILURE(expectSameRecord(record, reused, true, where));
            ASSERT_NO_FATAL_FAILURE(expectSameRecord(record, checked, false, where));
            ASSERT_TRUE(checked.slides.empty()) << where;
            if (!record.accepted()) continue;
            byHand.apply(event, true);
            if (event.kind == EventKind::Start || event.kind == EventKind::MoveFinish) {
                ASSERT_EQ(record.newlyReached, byHand.lastReached()) << where;
                ASSERT_TRUE(everyLivePieceRecorded(fresh.game())) << where;
            }
        }
        EXPECT_EQ(reusing.transcript(), fresh.transcript());
        EXPECT_TRUE(checking.transcript().empty());
        EXPECT_EQ(replayTranscript(fresh.transcript(), seed, seed % 3 == 0).score, fresh.game().score());
    }
}

TEST(Transcript, AFlickFollowedAtOnceByItsMoveIsOneLetter) {
    Engine engine(8);
    engine.apply(Event::start(false));
    for (const Event& event :
         {Event::flickTo(Swipe::Up), Event::moveStart(), Event::moveFinish(),                             // R
          Event::flickTo(Swipe::Down), Event::moveStart(), Event::moveFinish(),                           // L
          Event::flickTo(Swipe::Up), Event::flickTo(Swipe::Down), Event::moveStart(), Event::moveStart(),  // rlmm
          Event::moveFinish(),                                                                             // f
          Event::flickTo(Swipe::Down), Event::flickTo(Swipe::Up), Event::moveStart(), Event::moveFinish(),  // lR
          Event::moveStart(), Event::moveFinish()})                                                        // mf
        ASSERT_TRUE(engine.apply(event).accepted());
    EXPECT_EQ(engine.transcript(), "1:bRLrlmmflRmf");
}

TEST(Transcript, ReadsBackTheEventsItWasWrittenFrom) {
    SeededRandom schedule(4);
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Engine engine(seed);
        std::vector<Event> taken{Event::start(seed % 3 == 0)};
        engine.apply(taken.back());
        while (!engine.over()) {
            taken.push_back(anyTakableEvent(engine, schedule));
            ASSERT_TRUE(engine.apply(taken.back()).accepted());
        }
        TranscriptReader reader(engine.transcript());
        std::vector<Event> read;
        while (const auto step = reader.next())
            if (!(step->implied && read.size() == taken.size())) read.push_back(step->event);
        ASSERT_EQ(reader.problem(), TranscriptProblem::None);
        ASSERT_EQ(read, taken) << engine.transcript();

        const ReplayCheck check = replayTranscript(engine.transcript(), seed, seed % 3 == 0);
        ASSERT_TRUE(check.ok()) << check.detail;
        ASSERT_EQ(check.score, engine.game().score());
        ASSERT_EQ(check.flicks, engine.flicks());
    }
}

TEST(Transcript, AWholeGameIsAboutOneCharacterAMove) {
    std::size_t longest = 0;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        Engine engine(seed);
        engine.apply(Event::start(false));
        int moves = 0;
        while (!playMove(engine, moves % 2 == 0 ? Swipe::Up : Swipe::Down).gameOver) ++moves;
        // A start, one letter a move, at most seven growths.
        EXPECT_LE(engine.transcript().size(), std::string("1:b").size() + static_cast<std::size_t>(moves + 1) + 7);
        longest = std::max(longest, engine.transcript().size());
    }
    EXPECT_LT(longest, kMaxTranscriptChars);
}

struct ReplayCase {
    const char* name;
    std::string transcript;
    bool largerStart;
    ReplayCheck::Problem problem;
};

class ReplayProblems : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayProblems, AreNamed) {
    const ReplayCase& c = GetParam();
    const ReplayCheck check = replayTranscript(c.transcript, 5, c.largerStart);
    EXPECT_EQ(check.problem, c.problem) << check.detail;
    EXPECT_FALSE(check.detail.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayProblems,
    ::testing::Values(ReplayCase{"Empty", "", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"NoVersion", "bRRL", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"LeadingZero", "01:bR", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"AnotherRulesVersion", "2:bRRL", false, ReplayCheck::Problem::UnknownVersion},
                      ReplayCase{"AnUnknownEvent", "1:bRxR", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"WhiteSpace", "1:bR R", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"NoStart", "1:RRL", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"ASecondStart", "1:bRbR", false, ReplayCheck::Problem::Malformed},
                      ReplayCase{"TheLargerStartOnAGameIssuedWithout", "1:BR", false, ReplayCheck::Problem::WrongStart},
                      ReplayCase{"TheSmallStartOnALargerGame", "1:bR", true, ReplayCheck::Problem::WrongStart},
                      ReplayCase{"AMoveStartWithoutAFlick", "1:bm", false, ReplayCheck::Problem::Refused},
                      ReplayCase{"AFinishWithoutAMove", "1:brf", false, ReplayCheck::Problem::Refused},
                      ReplayCase{"GrowthTooEarly", "1:bRg", false, ReplayCheck::Problem::Refused},
                      ReplayCase{"AGameNotYetOver", "1:bRRL", false, ReplayCheck::Problem::NotOver},
                      ReplayCase{"OnlyTheVersion", "1:", false, ReplayCheck::Problem::NotOver},
                      ReplayCase{"TooLong", "1:b" + std::string(kMaxTranscriptChars, 'R'), false,
                                 ReplayCheck::Problem::TooLong}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bp::rules
