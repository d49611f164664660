// One game of the rules: the board plus turn, score, next kind, reached sushi and growth.
#include "board/rules/puzzle.h"

#include <algorithm>
#include <bit>

namespace bp::rules {
namespace {

// Side of the square start area. Only begin() uses it and its larger sibling, so later sizes come
// from applyGrowth alone.
constexpr int kStartSide = 2;
constexpr int kLargerStartSide = 3;

// kNthInByte[b][n]: the bit of byte b that is its n-th set bit, counted from the lowest.
constexpr auto kNthInByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (1 << bit)) table[byte][n++] = static_cast<std::uint8_t>(bit);
    }
    return table;
}();

// A set of cells counted byte by byte, so that its size and its n-th cell (from the lowest)
// come without walking the cells (a walk would end at a count no branch can foresee), and the
// counting is done before the draw that picks n. std::popcount would be a library call on
// processors without the instruction.
class CountedCells {
public:
    constexpr explicit CountedCells(std::uint32_t cells) : cells_(cells) {
        std::uint32_t counts = cells - ((cells >> 1) & 0x55555555u);
        counts = (counts & 0x33333333u) + ((counts >> 2) & 0x33333333u);
        counts = (counts + (counts >> 4)) & 0x0F0F0F0Fu;
        sums_ = counts * 0x01010101u;  // byte i: the cells in bytes 0..i
    }

    constexpr int size() const { return static_cast<int>(sums_ >> 24); }

    constexpr int nth(int n) const {
        const auto upTo = static_cast<std::uint32_t>(n);
        const int byte = static_cast<int>((sums_ & 0xFFu) <= upTo) + static_cast<int>(((sums_ >> 8) & 0xFFu) <= upTo) +
                         static_cast<int>(((sums_ >> 16) & 0xFFu) <= upTo);
        const int before = static_cast<int>(((sums_ << 8) >> (8 * byte)) & 0xFFu);
        return 8 * byte + kNthInByte[(cells_ >> (8 * byte)) & 0xFFu][static_cast<std::size_t>(n - before)];
    }

private:
    std::uint32_t cells_;
    std::uint32_t sums_ = 0;
};
static_assert(CountedCells(0).size() == 0 && CountedCells(0x1FFFFFFu).size() == kCellCount);
static_assert(CountedCells(0x10101u).nth(2) == 16 && CountedCells(0x1FFFFFFu).nth(24) == 24);

}  // namespace

PuzzleGame::PuzzleGame(Random& random) : random_(random) {}

PuzzleGame::PuzzleGame(SeededRandom& random) : random_(random), seeded_(&random) {}

// Returns true when at least one entry was not yet marked. The flag is read before it is set, so
// an entry listed twice counts as new once. Entries index the array directly and must be below
// kSushiCount.
bool markEverReached(std::array<bool, kSushiCount>& everReached, const ReachedEntries& entries) {
    bool changed = false;
    for (const std::uint8_t index : entries) {
        changed = changed || !everReached[index];
        everReached[index] = true;
    }
    return changed;
}

ReachedEntries PuzzleGame::begin(bool largerStart) {
    board_.clear();
    growth_ = GrowthState{};
    score_ = 0;
    nextKind_ = 0;
    turn_ = 0;
    reached_ = {};
    reachedCount_ = 0;

    // The first piece is placed while the whole grid is still active, so it always lands
    // in the first listed cell, (0, 0); only then does the board shrink to its start size.
    spawn(true);
    const ReachedEntries first = recordReached();
    const int side = largerStart ? kLargerStartSide : kStartSide;
    setGrowth({side, side, growth_.releasKind});
    return first;
}

FinishResult PuzzleGame::finishMove() {
    FinishResult result;
    result.points = finishMove(result.outcomes);
    return result;
}

int PuzzleGame::finishMove(InlineList<PieceOutcome, kCellCount>& outcomes) {
    const int points = board_.finishMove(outcomes);
    score_ += points;
    return points;
}

bool PuzzleGame::spawn(bool first, Spawn& placed) {
    const CountedCells free(board_.freeCells());
    if (free.size() == 0) return false;
    // Drawn even for the first piece, so a seeded game replays the same numbers.
    const int drawn = draw(0, free.size());
    // The chosen cell's bit, counted from the lowest: the empty cells in column-major order.
    const int cell = free.nth(first ? 0 : drawn);
    const int x = cell / kMaxHeight;
    const int y = cell % kMaxHeight;
    placed.id = board_.create(x, y, nextKind_);
    placed.x = x;
    placed.y = y;
    placed.kind = nextKind_;
    // A free cell of the active area, and a kind of the released ones: nothing to object to.
    placed.problem = PlacementProblem::None;
    chooseNextKind();
    return true;
}

void PuzzleGame::chooseNextKind() { nextKind_ = draw(0, growth_.releasKind); }

ReachedEntries PuzzleGame::recordReached() {
    ReachedEntries entries;
    recordReached(entries);
    return entries;
}

void PuzzleGame::recordReached(ReachedEntries& entries) {
    const int countBefore = reachedCount_;
    for (const PieceId id : board_.pieces()) {
        const Piece& p = board_.listed(id);
        recordEntry(p.kind, p.rank, entries);
    }
    if (reachedCount_ != countBefore) updateGrowthDue();
}

int PuzzleGame::finishAndSpawn(bool everyPieceRecorded, InlineList<PieceOutcome, kCellCount>& merges,
                               std::optional<Spawn>& spawned, ReachedEntries& entries) {
    const int points = finishMove(merges);
    if (!spawn(false, spawned.emplace())) spawned.reset();
    if (!everyPieceRecorded) {
        for (const PieceOutcome& merge : merges)
            if (merge.exits) board_.releaseExited(merge.id);
        recordReached(entries);
        return points;
    }
    for (const PieceOutcome& merge : merges) {
        if (merge.exits) {
            board_.releaseExited(merge.id);  // past the top rank: no entry
        } else if (merge.rankChanged && !merge.vanished) {
            recordEntry(board_.kindOf(merge.id), merge.newRank, entries);
        }
    }
    // The new piece is the last of the list.
    if (spawned) recordEntry(spawned->kind, 0, entries);
    if (reachedCount_ / kSushiPerGrowthRow != growthBand_) updateGrowthDue();
    return points;
}

void PuzzleGame::recordEntry(int kind, int rank, ReachedEntries& entries) {
    if (rank >= kRankCount) return;
    const int index = sushiIndex(kind, rank);
    if (reached_[index]) return;
    reached_[index] = true;
    ++reachedCount_;
    entries.push_back(static_cast<std::uint8_t>(index));
}

void PuzzleGame::markReachedForGrownBoard(int count) {
    for (int index = 0; index < std::min(count, kSushiCount); ++index) {
        if (reached_[static_cast<std::size_t>(index)]) continue;
        reached_[static_cast<std::size_t>(index)] = true;
        ++reachedCount_;
    }
    updateGrowthDue();
}

void PuzzleGame::updateGrowthDue() {
    growthBand_ = reachedCount_ / kSushiPerGrowthRow;
    growthDue_ = !(applyGrowth(reachedCount_, growth_) == growth_);
}

void PuzzleGame::applyAnnouncedGrowth() { setGrowth(applyGrowth(reachedCount_, growth_)); }

void PuzzleGame::setGrowth(GrowthState growth) {
    growth_ = growth;
    board_.setActiveArea(growth.width, growth.height);
    updateGrowthDue();
}

}  // namespace bp::rules
