// Game rules: the first piece, spawning, next kinds, reached sushi, growth, turns and game end.
#include <deque>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "board/rules/autoplay.h"
#include "board/rules/puzzle.h"
#include "board_notation.h"

namespace bp::rules {
namespace {

using test::fillBoard;
using test::renderBoard;

// Returns queued values (then the low bound) and records every range asked for.
class ScriptedRandom final : public Random {
public:
    std::deque<int> values;
    std::vector<std::pair<int, int>> ranges;

    int range(int lo, int hiExclusive) override {
        ranges.emplace_back(lo, hiExclusive);
        if (values.empty()) return lo;
        const int v = values.front();
        values.pop_front();
        return v;
    }
    float unit() override { return 0.f; }
};

std::vector<int> entries(const ReachedEntries& reached) { return {reached.begin(), reached.end()}; }

class GameTest : public ::testing::Test {
protected:
    ScriptedRandom random;
    PuzzleGame game{random};

    // A begun game whose board is replaced by the notation (first piece and its entry gone).
    void startWith(const char* text) {
        game.begin(false);
        game.board() = Board();
        fillBoard(game.board(), text);
        game.setGrowth({game.board().width(), game.board().height(), 1});
        random.ranges.clear();
    }
};

TEST_F(GameTest, FirstPieceIsKindZeroAtTheOriginWhateverIsDrawn) {
    random.values = {17};
    const ReachedEntries reached = game.begin(false);

    ASSERT_EQ(game.board().pieces().size(), 1u);
    const Piece& first = game.board().piece(game.board().cell(0, 0));
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.rank, 0);
    // The draw covers the whole 5x5 grid: the start size is set after the first piece.
    ASSERT_GE(random.ranges.size(), 2u);
    EXPECT_EQ(random.ranges[0], std::make_pair(0, 25));
    EXPECT_EQ(random.ranges[1], std::make_pair(0, 1));
    EXPECT_EQ(game.board().width(), 2);
    EXPECT_EQ(game.board().height(), 2);
    EXPECT_EQ(entries(reached), std::vector<int>{0});
    EXPECT_EQ(game.reachedCount(), 1);
}

TEST_F(GameTest, LargerStartIsThreeByThree) {
    game.begin(true);
    EXPECT_EQ(game.board().width(), 3);
    EXPECT_EQ(game.board().height(), 3);
    EXPECT_EQ(game.growth(), (GrowthState{3, 3, 1}));
}

TEST_F(GameTest, BeginStartsAFreshGame) {
    game.begin(false);
    game.board().create(1, 1, 0);
    game.turnFor(Swipe::Up);
    const ReachedEntries reached = game.begin(false);
    EXPECT_EQ(game.board().pieces().size(), 1u);
    EXPECT_EQ(game.turn(), 0);
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(entries(reached), std::vector<int>{0});
}

TEST_F(GameTest, SpawnTakesTheDrawnCellInColumnMajorOrder) {
    const std::pair<int, std::pair<int, int>> cases[] = {{0, {0, 1}}, {1, {1, 0}}, {2, {1, 1}}};
    for (const auto& [drawn, cell] : cases) {
        startWith("0:0 . / . .");
        random.values = {drawn};
        const auto placed = game.spawn(false);
        ASSERT_TRUE(placed.has_value());
        EXPECT_EQ(game.board().cell(cell.first, cell.second), placed->id) << drawn;
        EXPECT_EQ(std::make_pair(placed->x, placed->y), cell);
        EXPECT_EQ(placed->problem, PlacementProblem::None);
        EXPECT_EQ(random.ranges.front(), std::make_pair(0, 3));
    }
}

TEST_F(GameTest, SpawnGivesTheNextKindAndDrawsANewOneFromTheReleasedKinds) {
    startWith("0:0 . / . .");
    game.setGrowth({2, 2, 3});
    random.values = {0, 2, 0, 1};
    const auto first = game.spawn(false);
    EXPECT_EQ(game.board().piece(first->id).kind, 0);
    EXPECT_EQ(game.nextKind(), 2);
    EXPECT_EQ(random.ranges[1], std::make_pair(0, 3));
    const auto second = game.spawn(false);
    EXPECT_EQ(game.board().piece(second->id).kind, 2);
    EXPECT_EQ(game.nextKind(), 1);
}

TEST_F(GameTest, SpawnOnAFullBoardPlacesNothingAndKeepsTheNextKind) {
    startWith("0:0 1:0 / 1:0 0:0");
    game.setGrowth({2, 2, 4});
    random.values = {3};
    game.spawn(false);
    const int next = game.nextKind();
    EXPECT_FALSE(game.spawn(false).has_value());
    EXPECT_EQ(game.nextKind(), next);
}

TEST_F(GameTest, RecordsNewEntriesOnceInListOrderAndSetsTheAnyGameFlags) {
    std::array<bool, kSushiCount> ever{};
    ever[sushiIndex(1, 2)] = true;
    const ReachedEntries first = game.begin(false);
    markEverReached(ever, first);
    game.board().setRank(game.board().create(1, 0, 1), 2);
    game.board().setRank(game.board().create(0, 1, 0), 3);

    const ReachedEntries result = game.recordReached();
    EXPECT_EQ(result.size(), 2u);
    EXPECT_TRUE(markEverReached(ever, result));
    std::vector<int> queued = entries(first);
    for (const int entry : entries(result)) queued.push_back(entry);
    EXPECT_EQ(queued, (std::vector<int>{0, sushiIndex(1, 2), sushiIndex(0, 3)}));
    EXPECT_TRUE(ever[0]);
    EXPECT_TRUE(ever[sushiIndex(0, 3)]);

    const ReachedEntries again = game.recordReached();
    EXPECT_EQ(again.size(), 0u);
    EXPECT_FALSE(markEverReached(ever, again));
    EXPECT_EQ(game.reachedCount(), 3);
}

TEST_F(GameTest, AnExitingPieceIsNeverRecorded) {
    startWith("2:3 2:2");
    game.planMove(Swipe::Left);
    game.finishMove();
    EXPECT_TRUE(game.recordReached().empty());
}

TEST_F(GameTest, SixthEntryGrowsTheBoardAndReleasesKindOneButKeepsTheChosenNextKind) {
    game.begin(false);
    const PieceId first = game.board().cell(0, 0);
    const int next = game.nextKind();
    for (int rank = 1; rank <= 5; ++rank) {
        game.board().setRank(first, rank);
        game.recordReached();
    }
    ASSERT_EQ(game.reachedCount(), 6);
    game.applyAnnouncedGrowth();
    EXPECT_EQ(game.growth(), (GrowthState{2, 3, 2}));
    EXPECT_EQ(game.board().height(), 3);
    EXPECT_EQ(game.nextKind(), next);
}

struct GrowthCase {
    int count;
    GrowthState fromSmall;
    GrowthState fromLarge;
};

TEST(GrowthTable, EveryRowFromBothStarts) {
    const GrowthCase cases[] = {
        {0, {2, 2, 1}, {3, 3, 1}},  {5, {2, 2, 1}, {3, 3, 1}},  {6, {2, 3, 2}, {3, 3, 2}},
        {11, {2, 3, 2}, {3, 3, 2}}, {12, {3, 3, 3}, {3, 3, 3}}, {17, {3, 3, 3}, {3, 3, 3}},
        {18, {3, 4, 4}, {3, 4, 4}}, {23, {3, 4, 4}, {3, 4, 4}}, {24, {5, 4, 5}, {5, 4, 5}},
        {29, {5, 4, 5}, {5, 4, 5}}, {30, {5, 5, 6}, {5, 5, 6}}, {36, {5, 5, 7}, {5, 5, 7}},
        {41, {5, 5, 7}, {5, 5, 7}}, {42, {5, 5, 8}, {5, 5, 8}}, {48, {5, 5, 8}, {5, 5, 8}},
    };
    for (const GrowthCase& c : cases) {
        EXPECT_EQ(applyGrowth(c.count, {2, 2, 1}), c.fromSmall) << c.count;
        EXPECT_EQ(applyGrowth(c.count, {3, 3, 1}), c.fromLarge) << c.count;
    }
}

TEST(GrowthTable, DependsOnlyOnTheCountOnceARowApplies) {
    const GrowthState once = applyGrowth(24, {2, 2, 1});
    EXPECT_EQ(applyGrowth(24, once), once);
}

TEST_F(GameTest, TouchStartsNoTurn) {
    game.begin(false);
    EXPECT_FALSE(game.turnFor(Swipe::Touch).has_value());
    EXPECT_EQ(game.turn(), 0);
}

TEST_F(GameTest, FlicksTurnByQuarterTurnsBothWays) {
    game.begin(false);
    const auto up = game.turnFor(Swipe::Up);
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->turn, 90);
    EXPECT_EQ(up->side, Swipe::Left);
    game.turnFor(Swipe::Down);
    game.turnFor(Swipe::Down);
    const auto down = game.turnFor(Swipe::Down);
    EXPECT_EQ(down->turn, -180);
    EXPECT_EQ(down->angle, -180);
    EXPECT_EQ(down->side, Swipe::Up);
    EXPECT_FALSE(down->gameOver);
}

TEST_F(GameTest, FlickOnAFullBoardWithoutPairsEndsTheGame) {
    startWith("0:0 1:0 / 1:0 0:0");
    const auto turn = game.turnFor(Swipe::Up);
    ASSERT_TRUE(turn.has_value());
    EXPECT_TRUE(turn->gameOver);
}

TEST_F(GameTest, FullBoardWithAPairAcrossTheMoveGoesOnWithoutMovingOrSpawning) {
    startWith("0:0 1:0 / 0:0 1:0");
    const auto turn = game.turnFor(Swipe::Up);  // pieces move toward column 0, along rows
    ASSERT_FALSE(turn->gameOver);
    ASSERT_EQ(turn->side, Swipe::Left);
    game.planMove(turn->side);
    EXPECT_EQ(game.finishMove().points, 0);
    EXPECT_FALSE(game.spawn(false).has_value());
    EXPECT_EQ(renderBoard(game.board()), "0:0 1:0 / 0:0 1:0");

    const auto next = game.turnFor(Swipe::Up);  // now along columns: the pair merges
    game.planMove(next->side);
    EXPECT_EQ(game.finishMove().points, 20 + 10);
}

TEST_F(GameTest, ScoreAddsEveryMergeIncludingExits) {
    startWith("0:0 0:0 / 3:3 3:2");
    game.planMove(Swipe::Left);
    game.finishMove();
    EXPECT_EQ(game.score(), 10 + 40 * 6);
}

TEST_F(GameTest, PreviewOfAFlickScoresItOnACopy) {
    startWith("0:1 0:0 0:0");
    const FlickPreview up = previewFlick(game, Swipe::Up);  // toward column 0: ranks 1 and 0 merge
    const FlickPreview down = previewFlick(game, Swipe::Down);
    EXPECT_EQ(up.points, 20);
    EXPECT_EQ(down.points, 10);
    EXPECT_EQ(up.piecesLeft, 2);
    EXPECT_EQ(renderBoard(game.board()), "0:1 0:0 0:0");
    EXPECT_EQ(game.turn(), 0);
}

// Plays whole seeded games and checks the board's bookkeeping after every move.
TEST(SeededGames, BookkeepingHoldsThroughWholeGames) {
    SeededRandom random(7);
    for (int g = 0; g < 30; ++g) {
        Engine engine(static_cast<std::uint64_t>(g));
        engine.apply(Event::start(g % 2 == 1));
        const PuzzleGame& game = engine.game();
        int points = 0;
        for (int move = 0; move < 5000; ++move) {
            const MoveSummary summary = playMove(engine, random.range(0, 2) == 0 ? Swipe::Up : Swipe::Down);
            if (summary.gameOver) break;
            points += summary.points;

            const Board& board = game.board();
            for (const PieceId id : board.pieces()) {
                const Piece& p = board.piece(id);
                ASSERT_EQ(board.cell(p.gridX, p.gridY), id);
                ASSERT_LE(p.rank, kRankCount - 1);
                ASSERT_LT(p.kind, game.growth().releasKind);
            }
            std::array<std::pair<int, int>, kMaxWidth * kMaxHeight> cells;
            ASSERT_EQ(board.emptyCells(cells) + static_cast<int>(board.pieces().size()),
                      board.width() * board.height());
        }
        EXPECT_EQ(game.score(), points);
    }
}

}  // namespace
}  // namespace bp::rules
