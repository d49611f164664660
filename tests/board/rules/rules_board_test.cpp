// Board rules: moves and merges toward each side, the finish phase, exits, handles, and the
// board controller's warnings and flick reading around them.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board_warnings.h"
#include "board/flick.h"
#include "board/rules/puzzle.h"
#include "board_notation.h"
#include "platform/core/log.h"

namespace bp::rules {
namespace {

using test::makeBoard;
using test::renderBoard;

struct MoveCase {
    const char* name;
    const char* before;
    Swipe side;
    const char* after;
    int points;
};

class MoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTable, BoardAfterTheMoveAndItsPoints) {
    const MoveCase& c = GetParam();
    Board board = makeBoard(c.before);
    ASSERT_TRUE(board.planMove(c.side));
    const FinishResult result = board.finishMove();
    EXPECT_EQ(renderBoard(board), c.after);
    EXPECT_EQ(result.points, c.points);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTable,
    ::testing::Values(
        MoveCase{"ThreeInAColumnMergeAtTheWallAndTheThirdStopsNextToIt", "0:0 . / 0:0 . / 0:0 .", Swipe::Up,
                 "0:1 . / 0:0 . / . .", 10},
        MoveCase{"RanksTwoAndOneGiveFour", "1:2 1:1", Swipe::Left, "1:4 .", 80},
        MoveCase{"UnequalRanksMergeWhicheverIsNearerTheWall", "1:3 . 1:0", Swipe::Down, ". . 1:4", 80},
        MoveCase{"OtherKindsStackWithoutMerging", "0:0 . 1:0", Swipe::Left, "0:0 1:0 .", 0},
        MoveCase{"FourInARowMakeTwoPairs", "0:0 0:0 0:0 0:0", Swipe::Left, "0:1 0:1 . .", 20},
        MoveCase{"PiecesSlideToTheLastColumnOfTheActiveArea", "0:1 . 0:1 .", Swipe::Down, ". . . 0:3", 30},
        MoveCase{"PiecesSlideToTheLastRow", "2:0 . / . . / 2:0 3:0", Swipe::Right, ". . / . . / 2:1 3:0", 30},
        MoveCase{"GapsCloseTowardTheWall", ". 0:0 . 1:0", Swipe::Left, "0:0 1:0 . .", 0},
        MoveCase{"PairsAcrossTheDirectionStayPut", "0:0 0:0 / 1:0 1:0", Swipe::Up, "0:0 0:0 / 1:0 1:0", 0},
        MoveCase{"EveryLineMovesOnItsOwn", "0:0 1:0 / 0:0 0:0", Swipe::Up, "0:1 1:0 / . 0:0", 10},
        MoveCase{"KindSevenMergingToRankFiveScoresFourHundred", "7:4 7:0", Swipe::Left, "7:5 .", 400}),
    [](const auto& info) { return std::string(info.param.name); });

const PieceOutcome* outcomeOf(const FinishResult& result, PieceId id) {
    const auto it = std::find_if(result.outcomes.begin(), result.outcomes.end(),
                                 [id](const PieceOutcome& o) { return o.id == id; });
    return it == result.outcomes.end() ? nullptr : &*it;
}

TEST(BoardFinish, RanksThreeAndOneGiveTheGlowingTopRank) {
    Board board = makeBoard("3:3 3:1");
    const PieceId kept = board.cell(0, 0);
    const PieceId merged = board.cell(1, 0);
    board.planMove(Swipe::Left);
    const FinishResult result = board.finishMove();

    ASSERT_EQ(result.outcomes.size(), 2u);
    const PieceOutcome* top = outcomeOf(result, kept);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->rankChanged);
    EXPECT_EQ(top->newRank, 5);
    EXPECT_TRUE(top->topGlow);
    EXPECT_FALSE(top->exits);
    EXPECT_EQ(top->points, 200);
    const PieceOutcome* gone = outcomeOf(result, merged);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->vanished);
    EXPECT_FALSE(board.alive(merged));
    EXPECT_EQ(board.pieces(), std::vector<PieceId>{kept});
}

TEST(BoardFinish, RanksThreeAndTwoExitKeepingTheCellUntilReleased) {
    Board board = makeBoard("2:3 2:2 .");
    const PieceId exiting = board.cell(0, 0);
    board.planMove(Swipe::Left);
    const FinishResult result = board.finishMove();

    const PieceOutcome* out = outcomeOf(result, exiting);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->exits);
    EXPECT_TRUE(out->topGlow);
    EXPECT_EQ(out->newRank, 6);
    EXPECT_EQ(out->points, (2 * 10 + 10) * 6);
    EXPECT_TRUE(board.pieces().empty());
    EXPECT_TRUE(board.occupied(0, 0));
    EXPECT_EQ(board.cell(0, 0), exiting);
    std::array<std::pair<int, int>, kMaxWidth * kMaxHeight> cells;
    EXPECT_EQ(board.emptyCells(cells), 2);

    board.releaseExited(exiting);
    EXPECT_FALSE(board.occupied(0, 0));
    EXPECT_FALSE(board.alive(exiting));
}

TEST(BoardFinish, AnExitingPieceIsNotSeenByTheNextMove) {
    Board board = makeBoard("2:3 2:2 .");
    const PieceId exiting = board.cell(0, 0);
    board.planMove(Swipe::Left);
    board.finishMove();
    const PieceId next = board.create(2, 0, 2);

    board.planMove(Swipe::Left);
    board.finishMove();
    EXPECT_EQ(renderBoard(board), "2:0 . .");
    board.releaseExited(exiting);
    EXPECT_EQ(board.cell(0, 0), next);
}

TEST(BoardFinish, ReservationsStartCleanAfterTheFinish) {
    Board board = makeBoard("0:0 0:0 0:0");
    board.planMove(Swipe::Left);
    board.finishMove();
    for (const PieceId id : board.pieces()) {
        EXPECT_EQ(board.piece(id).reservRank, board.piece(id).rank);
        EXPECT_FALSE(board.piece(id).reservVanish);
    }
    board.planMove(Swipe::Left);
    EXPECT_EQ(board.finishMove().points, 20);  // the merged piece takes in one again
    EXPECT_EQ(renderBoard(board), "0:2 . .");
}

TEST(BoardMove, SecondMoveBeforeTheFinishStartsFromTheReservedCells) {
    Board board = makeBoard("0:0 . 0:0 / . . .");
    const PieceId kept = board.cell(0, 0);
    board.planMove(Swipe::Left);
    board.planMove(Swipe::Right);
    EXPECT_EQ(board.piece(kept).fromX, 0);
    EXPECT_EQ(board.piece(kept).fromY, 0);
    EXPECT_EQ(board.piece(kept).gridY, 1);
    const FinishResult result = board.finishMove();
    EXPECT_EQ(renderBoard(board), ". . . / 0:1 . .");
    EXPECT_EQ(result.points, 10);
}

// Moves reserved one after another before one finish (arrow keys released within 0.25 s):
// whatever a piece took in during an earlier move goes with it into a later merge.
struct ReservedMovesCase {
    const char* name;
    const char* before;
    std::vector<Swipe> sides;
    const char* after;
    int points;
};

class ReservedMovesTable : public ::testing::TestWithParam<ReservedMovesCase> {};

TEST_P(ReservedMovesTable, RanksAddUpOverEveryReservedMove) {
    const ReservedMovesCase& c = GetParam();
    Board board = makeBoard(c.before);
    for (const Swipe side : c.sides) ASSERT_TRUE(board.planMove(side));
    const FinishResult result = board.finishMove();
    EXPECT_EQ(renderBoard(board), c.after);
    EXPECT_EQ(result.points, c.points);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReservedMovesTable,
    ::testing::Values(
        ReservedMovesCase{"AMergedPieceCarriesWhatItTookInIntoASecondMerge", ". . 0:0 / . . . / . 0:0 0:0",
                          {Swipe::Down, Swipe::Up}, ". . 0:2 / . . . / . . .", 30},
        ReservedMovesCase{"APieceThatTookOneInStopsTheNextOneInALaterMove", "0:0 0:0 / . 0:0",
                          {Swipe::Left, Swipe::Up}, "0:1 . / 0:0 .", 10},
        ReservedMovesCase{"HigherRanksCarryTheirWholeRank", "1:2 1:1 / . 1:0", {Swipe::Left, Swipe::Up},
                          "1:4 . / 1:0 .", 80},
        ReservedMovesCase{"TwoMovesGatherThreePiecesIntoOne", "2:0 2:0 2:0", {Swipe::Left, Swipe::Down},
                          ". . 2:2", 90},
        ReservedMovesCase{"ACarriedMergePastTheTopRankLeavesTheBoard", "3:3 . / 3:1 3:0",
                          {Swipe::Down, Swipe::Up}, ". 3:6 / . .", 240 + 80}),
    [](const auto& info) { return std::string(info.param.name); });

int sumOfRankPlusOne(const Board& board, bool reserved) {
    int sum = 0;
    for (const PieceId id : board.pieces()) {
        const Piece& p = board.piece(id);
        if (!reserved) sum += p.rank + 1;
        else if (!p.reservVanish) sum += p.reservRank + 1;
    }
    return sum;
}

// rank + 1 counts the pieces that went into a piece, so the total over the board stays the same
// through any sequence of reservations; after the finish, pieces that left at the top rank take
// theirs with them.
TEST(BoardMove, EverySequenceOfReservedMovesKeepsEveryPiece) {
    SeededRandom random(2024);
    constexpr std::array kSides{Swipe::Up, Swipe::Down, Swipe::Right, Swipe::Left};
    for (int round = 0; round < 4000; ++round) {
        Board board;
        const int size = random.range(2, kMaxWidth + 1);
        board.setActiveArea(size, size);
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                if (random.range(0, 3) != 0) board.setRank(board.create(x, y, random.range(0, 3)), random.range(0, 3));
        const int before = sumOfRankPlusOne(board, false);
        const int moves = random.range(1, 5);
        for (int m = 0; m < moves; ++m) {
            board.planMove(kSides[static_cast<std::size_t>(random.range(0, 4))]);
            ASSERT_EQ(sumOfRankPlusOne(board, true), before) << "round " << round << ", move " << m;
        }
        std::map<std::uint16_t, int> reserved;
        for (const PieceId id : board.pieces()) reserved[id.slot] = board.piece(id).reservRank;
        const FinishResult result = board.finishMove();
        int left = 0;
        for (const PieceOutcome& outcome : result.outcomes)
            if (outcome.exits) left += reserved[outcome.id.slot] + 1;
        ASSERT_EQ(sumOfRankPlusOne(board, false) + left, before) << "round " << round;
    }
}

TEST(BoardMove, RecordsTheCellEachPieceSlidFrom) {
    Board board = makeBoard(". . 1:0");
    const PieceId id = board.cell(2, 0);
    board.planMove(Swipe::Left);
    EXPECT_EQ(board.piece(id).fromX, 2);
    EXPECT_EQ(board.piece(id).gridX, 0);
}

// Pieces put outside the active area by hand (tools, set-ups) move along their whole line
// toward the first row or column, and stay behind the wall of the last ones; so do pieces a
// larger active area let move there before it shrank.
TEST(BoardMove, PiecesOutsideTheActiveAreaKeepTheirLines) {
    struct Case {
        bool downOnTheWholeGridFirst;
        Swipe side;
        std::vector<std::array<int, 4>> after;  // x, y, kind, rank of every piece, column-major
    };
    const Case cases[] = {
        {false, Swipe::Up, {{0, 0, 0, 0}, {3, 0, 1, 1}}},
        {false, Swipe::Left, {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 4, 1, 0}}},
        {false, Swipe::Down, {{1, 0, 0, 0}, {3, 1, 1, 0}, {3, 4, 1, 0}}},
        {false, Swipe::Right, {{0, 1, 0, 0}, {3, 1, 1, 0}, {3, 4, 1, 0}}},
        {true, Swipe::Up, {{4, 0, 0, 0}, {4, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        Board board;
        board.setActiveArea(2, 2);
        board.create(0, 0, 0);
        board.create(3, 1, 1);
        board.create(3, 4, 1);
        if (c.downOnTheWholeGridFirst) {
            board.setActiveArea(kMaxWidth, kMaxHeight);
            board.planMove(Swipe::Down);
            board.finishMove();
            board.setActiveArea(2, 2);
        }
        ASSERT_TRUE(board.planMove(c.side));
        board.finishMove();
        std::vector<std::array<int, 4>> after;
        for (int x = 0; x < kMaxWidth; ++x)
            for (int y = 0; y < kMaxHeight; ++y)
                if (const PieceId id = board.cell(x, y); id.valid())
                    after.push_back({x, y, board.piece(id).kind, board.piece(id).rank});
        EXPECT_EQ(after, c.after) << "side " << static_cast<int>(c.side);
    }
}

TEST(BoardHandles, StaleHandlesNeverReachAReusedSlot) {
    Board board = makeBoard("4:0 4:0");
    const PieceId merged = board.cell(1, 0);
    board.planMove(Swipe::Left);
    board.finishMove();
    ASSERT_FALSE(board.alive(merged));
    EXPECT_EQ(board.piece(merged).kind, 0);  // an empty piece, not the dead one

    const PieceId fresh = board.create(1, 0, 3);
    EXPECT_NE(fresh, merged);
    EXPECT_FALSE(board.alive(merged));
    EXPECT_EQ(board.piece(fresh).kind, 3);
    board.releaseExited(merged);
    EXPECT_TRUE(board.alive(fresh));
}

struct FullCase {
    const char* name;
    const char* board;
    bool full;
    bool sameKindNeighbour;
};

class FullTable : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullTable, FullnessAndNeighbours) {
    const Board board = makeBoard(GetParam().board);
    EXPECT_EQ(board.full(), GetParam().full);
    EXPECT_EQ(board.hasSameKindNeighbour(), GetParam().sameKindNeighbour);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FullTable,
    ::testing::Values(FullCase{"CheckeredBoardHasNoPair", "0:0 1:0 / 1:0 0:0", true, false},
                      FullCase{"PairInARowCounts", "0:0 0:3 / 1:0 2:0", true, true},
                      FullCase{"PairInAColumnCounts", "0:0 1:0 / 0:5 2:0", true, true},
                      FullCase{"DiagonalPairsDoNotCount",
                               "0:0 1:0 2:0 / 1:0 0:0 1:0 / 2:0 1:0 0:0", true, false},
                      FullCase{"AnEmptyCellIsNotFull", "0:0 . / 1:0 0:0", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class LogCapture : public ::testing::Test {
protected:
    std::vector<std::string> warnings;
    ScopedLogSink sink{[this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    }};
};

// Creates a piece as the board controller does with a spawn: the rules report, it warns.
PieceId createAndWarn(Board& board, int x, int y, int kind) {
    warnAboutPlacement(board.placementProblem(x, y));
    return board.create(x, y, kind);
}

TEST_F(LogCapture, CreatingOutsideTheActiveAreaWarnsAndGoesOn) {
    Board board = makeBoard(". . / . .");
    const PieceId id = createAndWarn(board, 3, 0, 1);
    EXPECT_TRUE(board.alive(id));
    EXPECT_EQ(warnings, std::vector<std::string>{"TokyoManager : 範囲外にうさぎを生成しようとしました"});
}

TEST_F(LogCapture, CreatingOutsideTheGridWarnsAndCreatesNothing) {
    Board board;
    EXPECT_FALSE(createAndWarn(board, -1, 0, 0).valid());
    EXPECT_FALSE(createAndWarn(board, 0, 5, 0).valid());
    EXPECT_TRUE(board.pieces().empty());
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(LogCapture, CreatingOnAnOccupiedCellWarnsAndGoesOn) {
    Board board = makeBoard("1:0 .");
    const PieceId second = createAndWarn(board, 0, 0, 2);
    EXPECT_EQ(board.cell(0, 0), second);
    EXPECT_EQ(board.pieces().size(), 2u);
    EXPECT_EQ(warnings, std::vector<std::string>{"TokyoManager : 既にうさぎがいる場所に生成しようとしました"});
}

TEST_F(LogCapture, KindOutsideTheEightKeepsKindZero) {
    Board board;
    EXPECT_EQ(board.piece(createAndWarn(board, 0, 0, 8)).kind, 0);
    EXPECT_EQ(board.piece(createAndWarn(board, 1, 0, -1)).kind, 0);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LogCapture, MovingTowardANonSideWarnsAndMovesNothing) {
    Board board = makeBoard(". 0:0");
    EXPECT_FALSE(warnUnlessSide(Swipe::Touch));
    EXPECT_FALSE(board.planMove(Swipe::Touch));
    EXPECT_EQ(renderBoard(board), ". 0:0");
    EXPECT_EQ(warnings, std::vector<std::string>{"TokyoManager : 不正な移動方向です"});
}

struct FlickCase {
    float dx;
    Swipe expected;
};

TEST(ClassifyFlick, OnlyMoreThanThirtyPixelsHorizontallyIsAFlick) {
    const FlickCase cases[] = {{31.f, Swipe::Up},       {30.5f, Swipe::Up},     {30.f, Swipe::Touch},
                               {0.f, Swipe::Touch},     {-30.f, Swipe::Touch},  {-30.5f, Swipe::Down},
                               {-400.f, Swipe::Down}};
    for (const FlickCase& c : cases) EXPECT_EQ(classifyFlick(c.dx), c.expected) << c.dx;
}

struct TurnCase {
    int turn;
    int angle;
    Swipe side;
};

TEST(SideForTurn, TheSideIsTheScreenBottomForEveryAngleIncludingNegativeTurns) {
    const TurnCase cases[] = {
        {0, 0, Swipe::Right},      {90, 90, Swipe::Left},     {180, 180, Swipe::Up},
        {270, 270, Swipe::Down},   {360, 0, Swipe::Right},    {450, 90, Swipe::Left},
        {-90, -90, Swipe::Down},   {-180, -180, Swipe::Up},   {-270, -270, Swipe::Left},
        {-360, 0, Swipe::Right},   {-450, -90, Swipe::Down},  {-630, -270, Swipe::Left},
    };
    for (const TurnCase& c : cases) {
        EXPECT_EQ(displayAngle(c.turn), c.angle) << c.turn;
        EXPECT_EQ(sideForTurn(c.turn), c.side) << c.turn;
    }
}

}  // namespace
}  // namespace bp::rules
