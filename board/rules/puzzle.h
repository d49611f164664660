// The puzzle's rules as plain state and steps: turning, reserving moves, merging, spawning,
// recording reached sushi and growing the board. No rendering, no clock and no log: the
// engine (engine.h) turns events into outcome records from these steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/rules/inline_list.h"
#include "platform/random/random.h"

namespace bp::rules {

inline constexpr int kMaxWidth = 5;
inline constexpr int kMaxHeight = 5;
inline constexpr int kKindCount = 8;
inline constexpr int kRankCount = 6;  // ranks 0..5 have pictures; 5 is the top rank
inline constexpr int kSushiCount = kKindCount * kRankCount;
inline constexpr int kCellCount = kMaxWidth * kMaxHeight;
inline constexpr int kQuarterTurnDegrees = 90;  // one flick turns the board this far

// Flick and move directions, numbered as the game has always numbered them.
enum class Swipe : std::uint8_t { Up = 0, Down = 1, Touch = 2, Right = 3, Left = 4 };

inline constexpr int sushiIndex(int kind, int rank) { return kind * kRankCount + rank; }

// The four sides pieces can move toward (Touch is none).
constexpr bool isSide(Swipe side) {
    return side == Swipe::Up || side == Swipe::Down || side == Swipe::Right || side == Swipe::Left;
}

// Handle of a piece: slot index plus generation, so a stale handle never reaches a new piece.
struct PieceId {
    std::uint16_t slot = 0xFFFF;
    std::uint16_t generation = 0;
    bool valid() const { return slot != 0xFFFF; }
    friend bool operator==(PieceId, PieceId) = default;
};

struct Piece {
    int kind = 0;
    int rank = 0;
    int reservRank = 0;
    int gridX = 0, gridY = 0;        // current cell (after planMove: the target cell)
    int fromX = 0, fromY = 0;        // cell at the start of the current slide
    bool reservVanish = false;       // merges into another piece when the move finishes
};

// Where one piece slides in a move start (every live piece has one, moving or not).
struct Slide {
    PieceId id;
    std::int8_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    bool mergesAway = false;  // ends inside the piece it merges into
    friend bool operator==(const Slide&, const Slide&) = default;
};
using Slides = InlineList<Slide, kCellCount>;

// What the finish phase did to one piece, in list order.
struct PieceOutcome {
    PieceId id;
    bool rankChanged = false;
    int newRank = 0;     // limited to 0..kRankCount
    int points = 0;      // (kind * 10 + 10) * newRank when rankChanged
    bool topGlow = false;  // newRank >= kRankCount - 1
    bool exits = false;    // newRank >= kRankCount: leaves the board with the flourish
    bool vanished = false; // merged into another piece and is destroyed now (never exits then)
};

struct FinishResult {
    // Only pieces whose rank changed or that vanished; unchanged pieces have no entry.
    InlineList<PieceOutcome, kCellCount> outcomes;
    int points = 0;
};

// Why a piece may not be created in a cell; the board creates it all the same (inside the grid).
enum class PlacementProblem : std::uint8_t { None, OutsideActiveArea, CellTaken, OutsideGrid };

// A piece just placed: its cell, kind, and what was wrong with the cell (the engine's own
// choices are always free cells of the active area).
struct Spawn {
    PieceId id;
    int x = 0, y = 0, kind = 0;
    PlacementProblem problem = PlacementProblem::None;
};

// Sushi-book entries in the order they were reached.
using ReachedEntries = InlineList<std::uint8_t, kSushiCount>;

// Sets the any-game flags of `entries`; true when one of them was new (worth saving at once).
bool markEverReached(std::array<bool, kSushiCount>& everReached, const ReachedEntries& entries);

struct GrowthState {
    int width = 2;
    int height = 2;
    int releasKind = 1;
    friend bool operator==(GrowthState, GrowthState) = default;
};

// The growth table has a row every this many reached sushi.
inline constexpr int kSushiPerGrowthRow = 6;

// Applies every row of the growth table that `reachedCount` reaches, in order.
GrowthState applyGrowth(int reachedCount, GrowthState current);

// `turn` mod 360 keeping the sign of `turn`.
constexpr int displayAngle(int turnDegrees) { return turnDegrees % 360; }

// Board side pieces move toward after the board has turned to `turnDegrees` (a multiple of
// a quarter turn): whatever the angle, the bottom of the screen. The quarter turns modulo four
// (two's complement keeps that right for negative turns) index the sides: a table, since
// flicks come in no order a branch could learn.
inline constexpr Swipe kSideOfQuarterTurn[] = {Swipe::Right, Swipe::Left, Swipe::Up, Swipe::Down};
constexpr Swipe sideForTurn(int turnDegrees) { return kSideOfQuarterTurn[(turnDegrees / kQuarterTurnDegrees) & 3]; }

class Board {
public:
    Board();
    // Empty again with the whole grid active, as a new board, keeping the room it reserved.
    void clear();

    int width() const { return width_; }
    int height() const { return height_; }
    void setActiveArea(int width, int height);

    // The live pieces in creation order (merged and exited pieces leave it in finishMove).
    // Reading it drops the departed pieces it still holds, so one board is not read from two
    // threads at once.
    const std::vector<PieceId>& pieces() const {
        if (list_.size() != listedCount_) dropUnlisted();
        return list_;
    }
    // A dead id gives an empty piece.
    Piece piece(PieceId id) const { return alive(id) ? listed(id) : Piece{}; }
    // A piece of pieces(), read without checking the id.
    Piece listed(PieceId id) const;
    // The kind of a live piece (0 for a dead id), without reading the rest.
    int kindOf(PieceId id) const { return alive(id) ? slots_[id.slot].kind : 0; }
    bool alive(PieceId id) const {
        return id.slot < slots_.size() && slots_[id.slot].used && slots_[id.slot].generation == id.generation;
    }

    // The piece a cell refers to; may be an exiting piece until it is released.
    PieceId cell(int x, int y) const;
    bool occupied(int x, int y) const;
    // The live list fills the active area.
    bool full() const { return static_cast<int>(listedCount_) == width_ * height_; }
    // Whether two side-by-side cells of the active area hold pieces of one kind.
    bool hasSameKindNeighbour() const;
    // Empty cells of the active area, column-major (x outer, y inner).
    int emptyCells(std::array<std::pair<int, int>, kMaxWidth * kMaxHeight>& out) const;
    // The same as bits: bit x * kMaxHeight + y for each, so in that order from the lowest.
    std::uint32_t freeCells() const { return activeCells_ & ~occupiedCells_; }

    // What is wrong with creating a piece in cell (x, y) now (the controller logs it).
    PlacementProblem placementProblem(int x, int y) const;
    // Creates a rank-0 piece, outside the active area or on an occupied cell too; cells
    // outside the 5x5 grid create nothing and give an invalid id.
    PieceId create(int x, int y, int kind);
    // Puts a live piece at a rank between moves (set-ups for tests, tools and replays).
    void setRank(PieceId id, int rank);
    // Reserves every piece's target and merges toward `side`; returns false for a non-side
    // and changes nothing then. With `slides`, also writes every live piece's slide there, in
    // the order the move meets them (its earlier entries are dropped).
    bool planMove(Swipe side, Slides* slides = nullptr);
    // Applies reserved ranks, removes merged pieces, scores; exiting pieces keep their cell
    // (occupied) until releaseExited.
    FinishResult finishMove();
    // The same, writing the outcomes into `outcomes`; returns the points.
    int finishMove(InlineList<PieceOutcome, kCellCount>& outcomes);
    // The flourish of an exiting piece has ended: its slot is freed and its cell becomes empty.
    void releaseExited(PieceId id);

private:
    struct WithoutRoom {};
    explicit Board(WithoutRoom);
    void rebuildGrid();
    template <bool kRecordsSlides, bool kFirstReservation>
    void planEveryLine(Swipe side, Slides* slides);
    template <Swipe kSide, bool kRecordsSlides, bool kFirstReservation>
    void planLines(Slides* slides);
    void addSlidesInListOrder(Slides& slides) const;
    int finishEveryListed(InlineList<PieceOutcome, kCellCount>& outcomes);
    int finishReservedMerges(InlineList<PieceOutcome, kCellCount>& outcomes);
    bool finishPiece(PieceId id, PieceOutcome& outcome, int& points);
    void dropUnlisted() const;
    bool stillListed(PieceId id) const;
    PieceId allocate();
    void release(PieceId id);
    // Cells are one flat array, column after column: cell (x, y) is x * kMaxHeight + y.
    static constexpr int cellIndex(int x, int y) { return x * kMaxHeight + y; }
    static constexpr std::uint32_t cellBit(int index) { return 1u << index; }
    bool sameKindAt(int a, int b) const;

    // One piece as the board keeps it: small, its cells as flat indices (Piece spells them out).
    struct Slot {
        std::int8_t kind = 0;
        std::int8_t rank = 0;
        std::int16_t reservRank = 0;
        std::int8_t cell = 0;      // current cell (after planMove: the target cell)
        std::int8_t fromCell = 0;  // cell at the start of the current slide
        bool reservVanish = false;
        bool used = false;
        bool exiting = false;  // left the list at the top rank, waiting for releaseExited
        std::uint16_t generation = 0;
        std::uint32_t created = 0;  // creation count: list order
    };
    std::vector<Slot> slots_;
    std::vector<std::uint16_t> freeSlots_;
    // Pieces that left stay in it until it is read (pieces()) or full: a finish only counts.
    mutable std::vector<PieceId> list_;
    std::size_t listedCount_ = 0;
    std::uint32_t createdCount_ = 0;
    // The merges of the one move reserved since the last finish, as it made them: the taker's
    // slot above the slot of the piece it took in. Its finish looks at no other piece.
    InlineList<std::uint32_t, kCellCount> reservedMerges_;
    // Only live pieces: releasing a piece empties the cell that refers to it.
    std::array<PieceId, kCellCount> grid_{};
    // The kind of the piece in each taken cell, so a move decides its merges from the cells.
    std::array<std::int8_t, kCellCount> kindAt_{};
    // The grid's taken cells and the active area's, one bit a cell.
    std::uint32_t occupiedCells_ = 0;
    std::uint32_t activeCells_ = 0;
    int width_ = kMaxWidth;
    int height_ = kMaxHeight;
    // Exiting pieces whose cells still refer to them: the next move rebuilds the grid from the
    // list, so it does not see them.
    int exitingInGrid_ = 0;
    // Moves reserved since the last finish: pieces they merged away are in the list only.
    int reservations_ = 0;
    // No piece was created on a taken cell, so every listed piece is in the grid between
    // moves, and a move that walks the grid meets them all.
    bool everyListedInGrid_ = true;
};

// One game of the rules: board, next kind, score, reached sushi and growth. The engine runs
// these steps for its events; tests and tools also call them directly.
class PuzzleGame {
public:
    explicit PuzzleGame(Random& random);
    // The same on the seeded generator, whose draws are then made without a virtual call.
    explicit PuzzleGame(SeededRandom& random);

    // Sets up a new game: first piece (kind 0) at (0, 0), active area 2x2 (3x3 if larger).
    // The first piece's entry is recorded like any other and returned.
    ReachedEntries begin(bool largerStart);

    struct TurnResult {
        int turn = 0;       // accumulated angle after this flick
        int angle = 0;      // displayAngle(turn)
        Swipe side = Swipe::Touch;
        bool gameOver = false;  // board was full with no same-kind neighbours
    };
    // Starts a turn for a flick (Up or Down); anything else (Touch) returns nullopt and
    // changes nothing.
    std::optional<TurnResult> turnFor(Swipe flick) {
        if (flick != Swipe::Up && flick != Swipe::Down) return std::nullopt;
        const bool gameOver = turnBoard(flick);
        return TurnResult{turn_, displayAngle(turn_), sideForTurn(turn_), gameOver};
    }
    // The same for a flick known to be Up or Down, leaving the angle to turn(): whether the
    // board it met was full with no same-kind neighbours.
    bool turnBoard(Swipe flick);

    bool planMove(Swipe side) { return board_.planMove(side); }
    // Finishes the move: applies ranks, adds points to score().
    FinishResult finishMove();
    int finishMove(InlineList<PieceOutcome, kCellCount>& outcomes);
    // Places one piece of nextKind() in a random empty cell (the first listed when `first`),
    // then chooses the next kind. Writes the piece in place (see turnFor) and returns true, or
    // returns false when no cell is empty.
    bool spawn(bool first, Spawn& placed);
    std::optional<Spawn> spawn(bool first) {
        Spawn placed;
        if (!spawn(first, placed)) return std::nullopt;
        return placed;
    }
    // Records every live piece of rank <= 5 whose entry is new this game, in list order.
    ReachedEntries recordReached();
    void recordReached(ReachedEntries& entries);
    // A whole finish as the engine takes it, in one pass: finishMove, then the new piece
    // (placed while exiting pieces still hold their cells, since their flourish outlasts the
    // finish phase), then the exits leave, and the newly reached sushi are recorded. When
    // `everyPieceRecorded` (every live piece's entry was recorded before the move and nothing
    // else changed the board since), only the rank changes and the new piece can be new, and
    // they come in list order; otherwise every live piece is looked at. Returns the points.
    int finishAndSpawn(bool everyPieceRecorded, InlineList<PieceOutcome, kCellCount>& merges, std::optional<Spawn>& spawned,
                       ReachedEntries& entries);
    // Whether the reached count allows growth the board has not had yet.
    bool growthDue() const { return growthDue_; }
    // Applies the growth of an announced entry (depends only on the reached count).
    void applyAnnouncedGrowth();
    // Puts the game at a growth state at once (set-ups for tests, tools and benchmarks).
    void setGrowth(GrowthState growth);
    // Counts the first `count` entries as reached in this game, unannounced, so a game set up
    // on a grown board (tools, benchmarks) keeps its size when later entries are announced.
    void markReachedForGrownBoard(int count);

    Board& board() { return board_; }
    const Board& board() const { return board_; }
    int score() const { return score_; }
    int nextKind() const { return nextKind_; }
    int turn() const { return turn_; }
    const GrowthState& growth() const { return growth_; }
    const std::array<bool, kSushiCount>& reached() const { return reached_; }
    int reachedCount() const { return reachedCount_; }

private:
    void chooseNextKind();
    void updateGrowthDue();
    void recordEntry(int kind, int rank, ReachedEntries& entries);

    // Draws go to seeded_ when the generator is known to be one (the engine's), else random_.
    int draw(int lo, int hiExclusive) { return seeded_ ? seeded_->range(lo, hiExclusive) : random_.range(lo, hiExclusive); }
    Random& random_;
    SeededRandom* seeded_ = nullptr;
    Board board_;
    GrowthState growth_{};
    int score_ = 0;
    int nextKind_ = 0;
    int turn_ = 0;
    std::array<bool, kSushiCount> reached_{};
    int reachedCount_ = 0;
    bool growthDue_ = false;  // kept with the reached count and the growth
    // Growth rows come every six reached sushi: within one such band it stays as it was.
    int growthBand_ = 0;
};

}  // namespace bp::rules
