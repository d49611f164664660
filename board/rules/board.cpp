// The board: live pieces in creation order, the 5x5 cell references, and one move's
// reservation (targets and merges) and finish (ranks, points, exits).
#include <algorithm>

#include "board/rules/puzzle.h"

namespace bp::rules {
namespace {

struct Step {
    int dx;
    int dy;
};

// One cell toward the wall the pieces move to.
constexpr Step stepTowardWall(Swipe side) {
    // Up and Right are opposite walls along y, Left and Down opposite walls along x. The scan
    // order in planMove and the wall distances in moveOne rest on the same mapping, so the three
    // must change together.
    switch (side) {
        case Swipe::Up: return {0, -1};
        case Swipe::Left: return {-1, 0};
        case Swipe::Down: return {1, 0};
        default: return {0, 1};
    }
}

bool insideGrid(int x, int y) { return x >= 0 && y >= 0 && x < kMaxWidth && y < kMaxHeight; }

}  // namespace

// The reserve only saves reallocations. Slots can still grow past it, and growth moves every
// piece, so a reference from piece() must not be held across a create.
Board::Board() { slots_.reserve(kMaxWidth * kMaxHeight + 4); }

void Board::setActiveArea(int width, int height) {
    width_ = std::clamp(width, 1, kMaxWidth);
    height_ = std::clamp(height, 1, kMaxHeight);
}

const Piece& Board::piece(PieceId id) const {
    static const Piece kNoPiece{};
    return alive(id) ? at(id) : kNoPiece;
}

// Release raises the slot's generation, so an id kept from before fails here even after the slot
// holds a new piece.
bool Board::alive(PieceId id) const {
    return id.slot < slots_.size() && slots_[id.slot].used && slots_[id.slot].generation == id.generation;
}

PieceId Board::cell(int x, int y) const {
    if (!insideGrid(x, y) || !alive(grid_[x][y])) return {};
    return grid_[x][y];
}

bool Board::occupied(int x, int y) const { return cell(x, y).valid(); }

// Exiting pieces have left the list and do not count here, though their cells still read as
// occupied.
bool Board::full() const { return static_cast<int>(list_.size()) == width_ * height_; }

// Rank plays no part: pieces of one kind merge whatever their ranks.
bool Board::sameKind(int x1, int y1, int x2, int y2) const {
    const PieceId a = cell(x1, y1);
    const PieceId b = cell(x2, y2);
    return a.valid() && b.valid() && at(a).kind == at(b).kind;
}

// Looking only at the next x and the next y is enough, since the neighbour on the other side has
// already compared itself with this cell.
bool Board::hasSameKindNeighbour() const {
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            if (x + 1 < width_ && sameKind(x, y, x + 1, y)) return true;
            if (y + 1 < height_ && sameKind(x, y, x, y + 1)) return true;
        }
    }
    return false;
}

// On a 2x2 area with only (0, 0) taken, the list is (0, 1), (1, 0), (1, 1). Entries of the array
// past the returned count are left as they were.
int Board::emptyCells(std::array<std::pair<int, int>, kMaxWidth * kMaxHeight>& out) const {
    int count = 0;
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            if (!occupied(x, y)) out[count++] = {x, y};
        }
    }
    return count;
}

// A reused slot still holds its former piece, which the caller must reset.
PieceId Board::allocate() {
    std::uint16_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint16_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[slot].used = true;
    return {slot, slots_[slot].generation};
}

void Board::release(PieceId id) {
    const Piece& p = at(id);
    // A merged piece's target is the cell of the piece that took it in, and another piece may have
    // moved into an exiting piece's cell. Clearing without this comparison would wipe the
    // survivor's reference.
    if (grid_[p.gridX][p.gridY] == id) grid_[p.gridX][p.gridY] = {};
    Slot& slot = slots_[id.slot];
    slot.used = false;
    slot.exiting = false;
    ++slot.generation;
    freeSlots_.push_back(id.slot);
}

// Only the first problem found is reported. The active area lies inside the grid, so the grid test
// has to come first to tell the two apart.
PlacementProblem Board::placementProblem(int x, int y) const {
    if (!insideGrid(x, y)) return PlacementProblem::OutsideGrid;
    if (x >= width_ || y >= height_) return PlacementProblem::OutsideActiveArea;
    if (occupied(x, y)) return PlacementProblem::CellTaken;
    return PlacementProblem::None;
}

PieceId Board::create(int x, int y, int kind) {
    // Beyond the 5x5 grid there is no cell to hold the piece at all.
    if (!insideGrid(x, y)) return {};

    const PieceId id = allocate();
    Piece& p = at(id);
    p = Piece{};
    // A kind outside 0 to 7 leaves the piece at kind 0.
    if (kind >= 0 && kind < kKindCount) p.kind = kind;
    p.gridX = p.fromX = x;
    p.gridY = p.fromY = y;
    list_.push_back(id);
    grid_[x][y] = id;
    return id;
}

void Board::setRank(PieceId id, int rank) {
    if (!alive(id)) return;
    Piece& p = at(id);
    // Both ranks are set together because a difference between them means a merge is reserved:
    // moveOne would refuse another merge into the piece and finishMove would score it.
    p.rank = p.reservRank = std::clamp(rank, 0, kRankCount - 1);
}

void Board::rebuildGrid() {
    for (auto& column : grid_) column.fill(PieceId{});
    for (const PieceId id : list_) {
        Piece& p = at(id);
        // The start cell is reset for pieces merged away too. They stay in the list but moveOne no
        // longer finds them, so their next slide starts and ends in one cell.
        p.fromX = p.gridX;
        p.fromY = p.gridY;
        if (!p.reservVanish) grid_[p.gridX][p.gridY] = id;
    }
}

bool Board::planMove(Swipe side) {
    if (!isSide(side)) return false;
    // Drops exiting pieces (they left the list) and pieces a first, unfinished move merged away.
    rebuildGrid();
    // Cells nearest the wall first, so every piece between a piece and the wall has its target.
    switch (side) {
        // The loops cover the whole 5x5 grid, not just the active area, because create also
        // accepts cells outside that area.
        case Swipe::Up:
            for (int y = 0; y < kMaxHeight; ++y)
                for (int x = 0; x < kMaxWidth; ++x) moveOne(side, x, y);
            break;
        case Swipe::Down:
            for (int x = kMaxWidth - 1; x >= 0; --x)
                for (int y = 0; y < kMaxHeight; ++y) moveOne(side, x, y);
            break;
        case Swipe::Right:
            for (int y = kMaxHeight - 1; y >= 0; --y)
                for (int x = 0; x < kMaxWidth; ++x) moveOne(side, x, y);
            break;
        default:
            for (int x = 0; x < kMaxWidth; ++x)
                for (int y = 0; y < kMaxHeight; ++y) moveOne(side, x, y);
            break;
    }
    return true;
}

void Board::moveOne(Swipe side, int x, int y) {
    const PieceId id = grid_[x][y];
    if (!id.valid()) return;
    Piece& p = at(id);
    const Step step = stepTowardWall(side);
    // A piece beyond the active area's edge would get a negative distance, such as 2 - 1 - 3 = -2
    // for x = 3 on width 2. The limit of 0 keeps it where it is.
    const int cellsToWall = std::max(0, side == Swipe::Up     ? y
                                        : side == Swipe::Left ? x
                                        : side == Swipe::Down ? width_ - 1 - x
                                                              : height_ - 1 - y);

    // Free cells between P and the first piece toward the wall (or the wall itself).
    int free = 0;
    while (free < cellsToWall && !grid_[x + step.dx * (free + 1)][y + step.dy * (free + 1)].valid()) ++free;
    int targetX = x + step.dx * free;
    int targetY = y + step.dy * free;
    if (free < cellsToWall) {
        // A piece that already took one in this move (rank != reservRank) stops the next.
        const int qx = targetX + step.dx;
        const int qy = targetY + step.dy;
        Piece& q = at(grid_[qx][qy]);
        // With three rank-0 pieces of one kind in a row, the second merges into the first, whose
        // reserved rank becomes 1. The third then finds 0 != 1 and stops in the cell beside it. A
        // rank-1 piece merging into a rank-2 one reserves 2 + 1 + 1 = 4.
        if (q.rank == q.reservRank && q.kind == p.kind) {
            // P brings everything it took in during an earlier reserved move of this finish.
            q.reservRank += p.reservRank + 1;
            p.reservVanish = true;
            targetX = qx;
            targetY = qy;
        }
    }

    p.fromX = x;
    p.fromY = y;
    p.gridX = targetX;
    p.gridY = targetY;
    // Emptying the old cell must come before writing the target, because for a piece that does not
    // move they are the same cell.
    grid_[x][y] = {};
    if (!p.reservVanish) grid_[targetX][targetY] = id;
}

FinishResult Board::finishMove() {
    FinishResult result;
    result.points = finishMove(result.outcomes);
    return result;
}

// Pieces are settled in creation order while the list is compacted in place. A piece that took
// others in and then merged away itself, over two reserved moves, scores its own rank change and
// still vanishes.
int Board::finishMove(InlineList<PieceOutcome, kCellCount>& outcomes) {
    int points = 0;
    std::size_t kept = 0;
    for (const PieceId id : list_) {
        Piece& p = at(id);
        PieceOutcome outcome{.id = id, .newRank = p.rank, .vanished = p.reservVanish};
        if (p.rank != p.reservRank) {
            outcome.rankChanged = true;
            // The limit is one past the top rank: two rank-3 pieces reserve 3 + 3 + 1 = 7, which
            // becomes 6 and makes the survivor exit.
            outcome.newRank = std::clamp(p.reservRank, 0, kRankCount);
            // A kind-2 piece that reaches rank 3 scores (2 * 10 + 10) * 3 = 90.
            outcome.points = (p.kind * 10 + 10) * outcome.newRank;
            outcome.topGlow = outcome.newRank >= kRankCount - 1;
            outcome.exits = outcome.newRank >= kRankCount && !p.reservVanish;
            p.rank = outcome.newRank;
            points += outcome.points;
        }
        p.reservRank = p.rank;
        if (outcome.rankChanged || outcome.vanished) outcomes.push_back(outcome);

        if (outcome.vanished) {
            release(id);
        } else if (outcome.exits) {
            // The slot stays in use and the grid keeps its reference, so the cell remains occupied
            // although the piece is no longer in the list.
            slots_[id.slot].exiting = true;
        } else {
            // The write position never passes the read position, so no unread id is overwritten
            // and creation order holds.
            list_[kept++] = id;
        }
    }
    list_.resize(kept);
    return points;
}

void Board::releaseExited(PieceId id) {
    // A stale id, a second call or a piece that is not exiting changes nothing.
    if (alive(id) && slots_[id.slot].exiting) release(id);
}

}  // namespace bp::rules
