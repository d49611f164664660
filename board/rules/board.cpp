// The board: live pieces in creation order, the 5x5 cell references, and one move's
// reservation (targets and merges) and finish (ranks, points, exits).
#include <algorithm>
#include <bit>

#include "board/rules/puzzle.h"

namespace bp::rules {
namespace {

bool insideGrid(int x, int y) { return x >= 0 && y >= 0 && x < kMaxWidth && y < kMaxHeight; }

constexpr int kColumnStep = kMaxHeight;  // from cell (x, y) to (x + 1, y) in the flat grid

// The cells of every line toward a side, each line from its wall cell outward; lines run
// across the grid `across` apart. Toward the last column or row the wall is the active area's
// edge, and cells beyond it keep their pieces where they are.
struct LineOrder {
    int firstWall;
    int along;
    int across;
    int lines;
    int length;
};

// Only the `used` columns and rows can hold pieces.
constexpr LineOrder lineOrder(Swipe side, int width, int height, int usedWidth, int usedHeight) {
    switch (side) {
        case Swipe::Up: return {0, 1, kColumnStep, usedWidth, usedHeight};
        case Swipe::Left: return {0, kColumnStep, 1, usedHeight, usedWidth};
        case Swipe::Down: return {(width - 1) * kColumnStep, -kColumnStep, 1, usedHeight, width};
        default: return {height - 1, -1, kColumnStep, usedWidth, height};
    }
}

// Column and row of each cell of the flat grid.
constexpr std::array<std::int8_t, kCellCount> kColumnOf = [] {
    std::array<std::int8_t, kCellCount> columns{};
    for (int cell = 0; cell < kCellCount; ++cell) columns[cell] = static_cast<std::int8_t>(cell / kColumnStep);
    return columns;
}();
constexpr std::array<std::int8_t, kCellCount> kRowOf = [] {
    std::array<std::int8_t, kCellCount> rows{};
    for (int cell = 0; cell < kCellCount; ++cell) rows[cell] = static_cast<std::int8_t>(cell % kColumnStep);
    return rows;
}();

}  // namespace

// Room for a full board and the pieces leaving it, so a game's moves allocate nothing.
Board::Board() {
    constexpr std::size_t kRoom = kCellCount + 4;
    slots_.reserve(kRoom);
    freeSlots_.reserve(kRoom);
    list_.reserve(kRoom);
    setActiveArea(kMaxWidth, kMaxHeight);
}

void Board::setActiveArea(int width, int height) {
    width_ = std::clamp(width, 1, kMaxWidth);
    height_ = std::clamp(height, 1, kMaxHeight);
    activeCells_ = 0;
    for (int x = 0; x < width_; ++x) activeCells_ |= ((1u << height_) - 1) << cellIndex(x, 0);
}

PieceId Board::cell(int x, int y) const {
    if (!insideGrid(x, y)) return {};
    return grid_[cellIndex(x, y)];
}

bool Board::occupied(int x, int y) const { return cell(x, y).valid(); }

bool Board::full() const { return static_cast<int>(list_.size()) == width_ * height_; }

bool Board::sameKindAt(int a, int b) const {
    return grid_[a].valid() && grid_[b].valid() && at(grid_[a]).kind == at(grid_[b]).kind;
}

bool Board::hasSameKindNeighbour() const {
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            const int here = cellIndex(x, y);
            if (x + 1 < width_ && sameKindAt(here, here + kColumnStep)) return true;
            if (y + 1 < height_ && sameKindAt(here, here + 1)) return true;
        }
    }
    return false;
}

int Board::emptyCells(std::array<std::pair<int, int>, kMaxWidth * kMaxHeight>& out) const {
    int count = 0;
    // Flat cells run column after column, so their bits come in column-major order.
    for (std::uint32_t free = freeCells(); free != 0; free &= free - 1) {
        const int cell = std::countr_zero(free);
        out[count++] = {kColumnOf[cell], kRowOf[cell]};
    }
    return count;
}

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
    const int index = cellIndex(p.gridX, p.gridY);
    Slot& slot = slots_[id.slot];
    if (grid_[index] == id) {
        grid_[index] = {};
        occupiedCells_ &= ~cellBit(index);
        if (slot.exiting) --exitingInGrid_;
    }
    slot.used = false;
    slot.exiting = false;
    ++slot.generation;
    freeSlots_.push_back(id.slot);
}

PlacementProblem Board::placementProblem(int x, int y) const {
    if (!insideGrid(x, y)) return PlacementProblem::OutsideGrid;
    if (x >= width_ || y >= height_) return PlacementProblem::OutsideActiveArea;
    if (occupied(x, y)) return PlacementProblem::CellTaken;
    return PlacementProblem::None;
}

PieceId Board::create(int x, int y, int kind) {
    // Beyond the 5x5 grid there is no cell to hold the piece at all.
    if (!insideGrid(x, y)) return {};

    const int index = cellIndex(x, y);
    if (grid_[index].valid()) everyListedInGrid_ = false;
    const PieceId id = allocate();
    Piece& p = at(id);
    p = Piece{};
    if (kind >= 0 && kind < kKindCount) p.kind = kind;
    p.gridX = p.fromX = x;
    p.gridY = p.fromY = y;
    list_.push_back(id);
    grid_[index] = id;
    occupiedCells_ |= cellBit(index);
    usedWidth_ = std::max(usedWidth_, x + 1);
    usedHeight_ = std::max(usedHeight_, y + 1);
    return id;
}

void Board::setRank(PieceId id, int rank) {
    if (!alive(id)) return;
    Piece& p = at(id);
    p.rank = p.reservRank = std::clamp(rank, 0, kRankCount - 1);
}

void Board::rebuildGrid() {
    grid_.fill(PieceId{});
    occupiedCells_ = 0;
    exitingInGrid_ = 0;
    for (const PieceId id : list_) {
        Piece& p = at(id);
        p.fromX = p.gridX;
        p.fromY = p.gridY;
        if (p.reservVanish) continue;
        grid_[cellIndex(p.gridX, p.gridY)] = id;
        occupiedCells_ |= cellBit(cellIndex(p.gridX, p.gridY));
    }
}

bool Board::planMove(Swipe side, Slides* slides) {
    if (!isSide(side)) return false;
    // The walk of the grid meets every listed piece, except after a reserved move (its merged
    // pieces left the grid) or a piece created on a taken cell: then every start is set first
    // and the slides are read from the list.
    const bool fromTheList = reserved_ || !everyListedInGrid_;
    if (exitingInGrid_ > 0) {
        // Drops exiting pieces that were not released (they left the list).
        rebuildGrid();
    } else if (fromTheList) {
        for (const PieceId id : list_) {
            Piece& p = at(id);
            p.fromX = p.gridX;
            p.fromY = p.gridY;
        }
    }
    usedWidth_ = std::max(usedWidth_, width_);
    usedHeight_ = std::max(usedHeight_, height_);
    if (slides) slides->clear();
    if (slides && !fromTheList)
        planEveryLine<true>(side, slides);
    else
        planEveryLine<false>(side, nullptr);
    if (slides && fromTheList) addSlidesInListOrder(*slides);
    reserved_ = true;
    return true;
}

template <bool kRecordsSlides>
void Board::planEveryLine(Swipe side, Slides* slides) {
    // Lines are independent: a piece moves and merges only along its own line.
    const LineOrder order = lineOrder(side, width_, height_, usedWidth_, usedHeight_);
    // Local pointers: the compiler cannot tell the grid's writes from the slots' bookkeeping.
    PieceId* const grid = grid_.data();
    Slot* const slots = slots_.data();
    // The grid holds at most one piece a cell, so its slides fit the record.
    Slide* const slide = kRecordsSlides ? slides->storage() : nullptr;
    std::size_t slideCount = 0;
    std::uint32_t occupied = occupiedCells_;
    for (int line = 0; line < order.lines; ++line) {
        const int wall = order.firstWall + line * order.across;
        // Cells nearest the wall first, so the pieces between a piece and the wall sit packed
        // against it: the first piece toward the wall is the last one kept.
        int packed = -1;  // position along the line of the piece nearest the moving one
        // The kind the nearest piece takes in, -1 once it took one in this move (or an earlier
        // reserved one): a piece takes in at most one a move.
        int takerKind = -1;
        Piece* taker = nullptr;
        for (int position = 0; position < order.length; ++position) {
            const int from = wall + position * order.along;
            const PieceId id = grid[from];
            if (!id.valid()) continue;
            Piece& p = slots[id.slot].piece;
            const std::int8_t fromX = kColumnOf[from];
            const std::int8_t fromY = kRowOf[from];
            p.fromX = fromX;
            p.fromY = fromY;
            if (p.kind == takerKind) {
                // P brings everything it took in during an earlier reserved move of this finish.
                taker->reservRank += p.reservRank + 1;
                takerKind = -1;
                p.reservVanish = true;
                const int to = wall + packed * order.along;
                p.gridX = kColumnOf[to];
                p.gridY = kRowOf[to];
                grid[from] = {};
                occupied &= ~cellBit(from);
                if constexpr (kRecordsSlides) slide[slideCount++] = {id, fromX, fromY, kColumnOf[to], kRowOf[to], true};
                continue;
            }
            ++packed;
            takerKind = p.rank == p.reservRank ? p.kind : -1;
            taker = &p;
            if (packed == position) {
                // Already against the wall or its neighbour: it stays.
                if constexpr (kRecordsSlides) slide[slideCount++] = {id, fromX, fromY, fromX, fromY, false};
                continue;
            }
            const int to = wall + packed * order.along;
            p.gridX = kColumnOf[to];
            p.gridY = kRowOf[to];
            grid[from] = {};
            grid[to] = id;
            occupied ^= cellBit(from) | cellBit(to);
            if constexpr (kRecordsSlides) slide[slideCount++] = {id, fromX, fromY, kColumnOf[to], kRowOf[to], false};
        }
    }
    occupiedCells_ = occupied;
    if constexpr (kRecordsSlides) slides->setSize(slideCount);
}

void Board::addSlidesInListOrder(Slides& slides) const {
    for (const PieceId id : list_) {
        const Piece& p = at(id);
        slides.push_back({id, static_cast<std::int8_t>(p.fromX), static_cast<std::int8_t>(p.fromY),
                          static_cast<std::int8_t>(p.gridX), static_cast<std::int8_t>(p.gridY), p.reservVanish});
    }
}

FinishResult Board::finishMove() {
    FinishResult result;
    result.points = finishMove(result.outcomes);
    return result;
}

int Board::finishMove(InlineList<PieceOutcome, kCellCount>& outcomes) {
    reserved_ = false;
    int points = 0;
    std::size_t kept = 0;
    for (const PieceId id : list_) {
        Piece& p = at(id);
        if (p.rank == p.reservRank && !p.reservVanish) {
            list_[kept++] = id;
            continue;
        }
        PieceOutcome outcome{.id = id, .newRank = p.rank, .vanished = p.reservVanish};
        if (p.rank != p.reservRank) {
            outcome.rankChanged = true;
            outcome.newRank = std::clamp(p.reservRank, 0, kRankCount);
            outcome.points = (p.kind * 10 + 10) * outcome.newRank;
            outcome.topGlow = outcome.newRank >= kRankCount - 1;
            outcome.exits = outcome.newRank >= kRankCount && !p.reservVanish;
            p.rank = outcome.newRank;
            points += outcome.points;
        }
        p.reservRank = p.rank;
        outcomes.push_back(outcome);

        if (outcome.vanished) {
            release(id);
        } else if (outcome.exits) {
            slots_[id.slot].exiting = true;
            ++exitingInGrid_;
        } else {
            list_[kept++] = id;
        }
    }
    list_.resize(kept);
    return points;
}

void Board::releaseExited(PieceId id) {
    if (alive(id) && slots_[id.slot].exiting) release(id);
}

}  // namespace bp::rules
