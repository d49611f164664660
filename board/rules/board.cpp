// The board: live pieces in creation order, the 5x5 cell references, and one move's
// reservation (targets and merges) and finish (ranks, points, exits).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#include "board/rules/puzzle.h"

namespace bp::rules {
namespace {

bool insideGrid(int x, int y) { return x >= 0 && y >= 0 && x < kMaxWidth && y < kMaxHeight; }

constexpr int kColumnStep = kMaxHeight;  // from cell (x, y) to (x + 1, y) in the flat grid

// The lines toward a side: line n holds cells n * kAcross + bit * kStride for bits 0..4 (bit:
// the row in a column, the column in a row). Toward row or column 0 the wall is bit 0; toward
// the last row or column it is the active area's edge, and cells beyond it keep their pieces
// where they are.
template <Swipe kSide>
struct LineOrder {
    static constexpr bool kColumns = kSide == Swipe::Up || kSide == Swipe::Right;
    static constexpr int kAcross = kColumns ? kColumnStep : 1;
    static constexpr int kStride = kColumns ? 1 : kColumnStep;
    static constexpr bool kWallAtBitZero = kSide == Swipe::Up || kSide == Swipe::Left;

    // The cells whose pieces move: every cell, or toward the last row or column those up to
    // its wall (`wallBit`).
    static constexpr std::uint32_t upToTheWall(int wallBit) {
        if constexpr (kWallAtBitZero) {
            return (1u << kCellCount) - 1;
        } else if constexpr (kColumns) {
            // The rows up to the wall, in every column.
            return ((2u << wallBit) - 1) * 0x108421u;
        } else {
            // The columns up to the wall.
            return (1u << ((wallBit + 1) * kColumnStep)) - 1;
        }
    }
};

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

// Column and row of each cell side by side, as a slide holds them.
struct Place {
    std::int8_t x, y;
};
constexpr std::array<Place, kCellCount> kPlaceOf = [] {
    std::array<Place, kCellCount> places{};
    for (int cell = 0; cell < kCellCount; ++cell) places[cell] = {kColumnOf[cell], kRowOf[cell]};
    return places;
}();
static_assert(offsetof(Slide, fromY) == offsetof(Slide, fromX) + 1 && offsetof(Slide, toY) == offsetof(Slide, toX) + 1);

// Writes one slide where it stays (see finishMove), each cell's column and row at once.
void writeSlide(Slide* at, PieceId id, int from, int to, bool mergesAway) {
    Slide& slide = *::new (at) Slide;
    slide.id = id;
    std::memcpy(&slide.fromX, &kPlaceOf[from], sizeof(Place));
    std::memcpy(&slide.toX, &kPlaceOf[to], sizeof(Place));
    slide.mergesAway = mergesAway;
}

}  // namespace

// Room for a full board and the pieces leaving it, so a game's moves allocate nothing; the
// list has room for the departed pieces of a few moves more, which it drops when full.
Board::Board() : Board(WithoutRoom{}) {
    constexpr std::size_t kRoom = kCellCount + 4;
    slots_.reserve(kRoom);
    freeSlots_.reserve(kRoom);
    list_.reserve(4 * kRoom);
}

Board::Board(WithoutRoom) { setActiveArea(kMaxWidth, kMaxHeight); }

void Board::clear() {
    // Every field as a new board has it, then the reserved room back, emptied.
    std::vector<Slot> slots = std::move(slots_);
    std::vector<std::uint16_t> freeSlots = std::move(freeSlots_);
    std::vector<PieceId> list = std::move(list_);
    *this = Board(WithoutRoom{});
    slots_ = std::move(slots);
    freeSlots_ = std::move(freeSlots);
    list_ = std::move(list);
    slots_.clear();
    freeSlots_.clear();
    list_.clear();
}

void Board::setActiveArea(int width, int height) {
    width_ = std::clamp(width, 1, kMaxWidth);
    height_ = std::clamp(height, 1, kMaxHeight);
    activeCells_ = 0;
    for (int x = 0; x < width_; ++x) activeCells_ |= ((1u << height_) - 1) << cellIndex(x, 0);
}

Piece Board::listed(PieceId id) const {
    const Slot& s = slots_[id.slot];
    return {.kind = s.kind,
            .rank = s.rank,
            .reservRank = s.reservRank,
            .gridX = kColumnOf[s.cell],
            .gridY = kRowOf[s.cell],
            .fromX = kColumnOf[s.fromCell],
            .fromY = kRowOf[s.fromCell],
            .reservVanish = s.reservVanish};
}

PieceId Board::cell(int x, int y) const {
    if (!insideGrid(x, y)) return {};
    return grid_[cellIndex(x, y)];
}

bool Board::occupied(int x, int y) const { return cell(x, y).valid(); }

bool Board::sameKindAt(int a, int b) const { return grid_[a].valid() && grid_[b].valid() && kindAt_[a] == kindAt_[b]; }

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

inline PieceId Board::allocate() {
    std::uint16_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint16_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    return {slot, slots_[slot].generation};
}

void Board::release(PieceId id) {
    Slot& slot = slots_[id.slot];
    if (grid_[slot.cell] == id) {
        grid_[slot.cell] = {};
        occupiedCells_ &= ~cellBit(slot.cell);
        if (slot.exiting) --exitingInGrid_;
    }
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

    const int index = cellIndex(x, y);
    if (grid_[index].valid()) everyListedInGrid_ = false;
    const PieceId id = allocate();
    Slot& s = slots_[id.slot];
    s.kind = static_cast<std::int8_t>(kind >= 0 && kind < kKindCount ? kind : 0);
    s.rank = 0;
    s.reservRank = 0;
    s.cell = s.fromCell = static_cast<std::int8_t>(index);
    s.reservVanish = false;
    s.used = true;
    s.created = createdCount_++;
    if (list_.size() == list_.capacity()) dropUnlisted();
    list_.push_back(id);
    ++listedCount_;
    grid_[index] = id;
    kindAt_[index] = s.kind;
    occupiedCells_ |= cellBit(index);
    return id;
}

void Board::setRank(PieceId id, int rank) {
    if (!alive(id)) return;
    Slot& s = slots_[id.slot];
    s.rank = static_cast<std::int8_t>(std::clamp(rank, 0, kRankCount - 1));
    s.reservRank = s.rank;
}

bool Board::stillListed(PieceId id) const {
    const Slot& slot = slots_[id.slot];
    return slot.used && slot.generation == id.generation && !slot.exiting;
}

void Board::dropUnlisted() const {
    std::erase_if(list_, [this](PieceId id) { return !stillListed(id); });
}

void Board::rebuildGrid() {
    grid_.fill(PieceId{});
    occupiedCells_ = 0;
    exitingInGrid_ = 0;
    for (const PieceId id : pieces()) {
        Slot& s = slots_[id.slot];
        s.fromCell = s.cell;
        if (s.reservVanish) continue;
        grid_[s.cell] = id;
        kindAt_[s.cell] = s.kind;
        occupiedCells_ |= cellBit(s.cell);
    }
}

bool Board::planMove(Swipe side, Slides* slides) {
    if (!isSide(side)) return false;
    // The walk of the grid meets every listed piece, except after a reserved move (its merged
    // pieces left the grid) or a piece created on a taken cell: then every start is set first
    // and the slides are read from the list.
    const bool fromTheList = reservations_ > 0 || !everyListedInGrid_;
    if (exitingInGrid_ > 0) {
        // Drops exiting pieces that were not released (they left the list).
        rebuildGrid();
    } else if (fromTheList) {
        for (const PieceId id : pieces()) slots_[id.slot].fromCell = slots_[id.slot].cell;
    }
    if (slides) slides->clear();
    if (reservations_ > 0)
        planEveryLine<false, false>(side, nullptr);
    else if (slides && !fromTheList)
        planEveryLine<true, true>(side, slides);
    else
        planEveryLine<false, true>(side, nullptr);
    if (slides && fromTheList) addSlidesInListOrder(*slides);
    ++reservations_;
    return true;
}

template <bool kRecordsSlides, bool kFirstReservation>
void Board::planEveryLine(Swipe side, Slides* slides) {
    switch (side) {
        case Swipe::Up: return planLines<Swipe::Up, kRecordsSlides, kFirstReservation>(slides);
        case Swipe::Left: return planLines<Swipe::Left, kRecordsSlides, kFirstReservation>(slides);
        case Swipe::Down: return planLines<Swipe::Down, kRecordsSlides, kFirstReservation>(slides);
        default: return planLines<Swipe::Right, kRecordsSlides, kFirstReservation>(slides);
    }
}

// `kFirstReservation`: no move was reserved since the last finish, so every piece can still
// take one in.
template <Swipe kSide, bool kRecordsSlides, bool kFirstReservation>
void Board::planLines(Slides* slides) {
    using Order = LineOrder<kSide>;
    // The wall's bit, and the step from a cell to the next one away from the wall.
    const int wallBit = Order::kWallAtBitZero ? 0 : (Order::kColumns ? height_ : width_) - 1;
    constexpr int kAlong = Order::kWallAtBitZero ? Order::kStride : -Order::kStride;
    // Lines are independent: a piece moves and merges only along its own line, so the walk
    // takes every piece in one pass (one loop end to foresee, not one a line), each line's
    // pieces nearest its wall first, and keeps each line's state apart.
    std::uint32_t taken = occupiedCells_ & Order::upToTheWall(wallBit);
    // Per line: the cell its next kept piece goes to (the pieces before it sit packed against
    // the wall), and the kind its nearest piece takes in, -1 once that took one in this move
    // (or an earlier reserved one): a piece takes in at most one a move.
    std::array<int, kMaxWidth> nextTo;
    std::array<int, kMaxWidth> takerKind;
    std::array<std::uint16_t, kMaxWidth> takerSlot{};
    for (int line = 0; line < kMaxWidth; ++line) {
        nextTo[line] = line * Order::kAcross + wallBit * Order::kStride;
        takerKind[line] = -1;
    }
    // Local pointers: the compiler cannot tell the grid's writes from the slots' bookkeeping.
    PieceId* const grid = grid_.data();
    std::int8_t* const kindAt = kindAt_.data();
    Slot* const slots = slots_.data();
    // The grid holds at most one piece a cell, so its slides fit the record.
    Slide* slide = kRecordsSlides ? slides->storage() : nullptr;
    std::uint32_t occupied = occupiedCells_;
    while (taken != 0) {
        // Flat cells run column after column: from the lowest bit, each line's cells come from
        // row or column 0 outward; from the highest, from the last inward.
        const int from = Order::kWallAtBitZero ? std::countr_zero(taken) : 31 - std::countl_zero(taken);
        taken ^= 1u << from;
        const int line = Order::kColumns ? kColumnOf[from] : kRowOf[from];
        const PieceId id = grid[from];
        const int kind = kindAt[from];
        Slot& p = slots[id.slot];
        p.fromCell = static_cast<std::int8_t>(from);
        grid[from] = {};
        occupied &= ~cellBit(from);
        if (kind == takerKind[line]) {
            // P brings everything it took in during an earlier reserved move of this finish.
            const std::uint16_t taker = takerSlot[line];
            slots[taker].reservRank += p.reservRank + 1;
            takerKind[line] = -1;
            if constexpr (kFirstReservation) reservedMerges_.push_back(std::uint32_t{taker} << 16 | id.slot);
            p.reservVanish = true;
            p.cell = slots[taker].cell;
            if constexpr (kRecordsSlides) writeSlide(slide++, id, from, p.cell, true);
            continue;
        }
        // Written alike whether it moves or already sits against the wall or its neighbour
        // (then `to` is `from`): which one it is follows no pattern.
        const int to = nextTo[line];
        nextTo[line] = to + kAlong;
        takerKind[line] = kFirstReservation || p.rank == p.reservRank ? kind : -1;
        takerSlot[line] = id.slot;
        p.cell = static_cast<std::int8_t>(to);
        grid[to] = id;
        kindAt[to] = static_cast<std::int8_t>(kind);
        occupied |= cellBit(to);
        if constexpr (kRecordsSlides) writeSlide(slide++, id, from, to, false);
    }
    occupiedCells_ = occupied;
    if constexpr (kRecordsSlides) slides->setSize(static_cast<std::size_t>(slide - slides->storage()));
}

void Board::addSlidesInListOrder(Slides& slides) const {
    for (const PieceId id : pieces()) {
        const Slot& s = slots_[id.slot];
        if (slides.size() == slides.capacity()) return;
        writeSlide(slides.storage() + slides.size(), id, s.fromCell, s.cell, s.reservVanish);
        slides.setSize(slides.size() + 1);
    }
}

FinishResult Board::finishMove() {
    FinishResult result;
    result.points = finishMove(result.outcomes);
    return result;
}

int Board::finishMove(InlineList<PieceOutcome, kCellCount>& outcomes) {
    // Most moves merge nothing: then nothing changed at all.
    if (reservations_ == 1 && reservedMerges_.empty()) {
        reservations_ = 0;
        return 0;
    }
    const int points = reservations_ == 1 ? finishReservedMerges(outcomes) : finishEveryListed(outcomes);
    reservations_ = 0;
    reservedMerges_.clear();
    return points;
}

// Applies one changed piece's reservation and writes its outcome; false when it leaves the list.
inline bool Board::finishPiece(PieceId id, PieceOutcome& outcome, int& points) {
    Slot& s = slots_[id.slot];
    outcome.id = id;
    outcome.vanished = s.reservVanish;
    outcome.newRank = s.rank;
    if (s.rank != s.reservRank) {
        const int newRank = std::clamp<int>(s.reservRank, 0, kRankCount);
        outcome.rankChanged = true;
        outcome.newRank = newRank;
        outcome.points = (s.kind * 10 + 10) * newRank;
        outcome.topGlow = newRank >= kRankCount - 1;
        outcome.exits = newRank >= kRankCount && !s.reservVanish;
        s.rank = static_cast<std::int8_t>(newRank);
        points += outcome.points;
    }
    s.reservRank = s.rank;
    if (s.reservVanish) {
        release(id);
        return false;
    }
    if (s.rank >= kRankCount) {
        s.exiting = true;
        ++exitingInGrid_;
        return false;
    }
    return true;
}

// One reserved move: only its merges' pieces changed.
int Board::finishReservedMerges(InlineList<PieceOutcome, kCellCount>& outcomes) {
    // The changed pieces in list order, which is creation order: sorted as numbers, creation
    // count above the slot.
    std::array<std::uint64_t, 2 * kCellCount> changed;
    std::size_t changedCount = 0;
    const auto keyOf = [this](std::uint32_t slot) { return (std::uint64_t{slots_[slot].created} << 16) | slot; };
    if (reservedMerges_.size() == 1) {
        // The usual single merge: which of its two pieces is older follows no pattern, so no
        // branch decides it.
        const std::uint64_t taker = keyOf(reservedMerges_[0] >> 16);
        const std::uint64_t merged = keyOf(reservedMerges_[0] & 0xFFFFu);
        changed[0] = std::min(taker, merged);
        changed[1] = std::max(taker, merged);
        changedCount = 2;
    } else {
        for (const std::uint32_t merge : reservedMerges_) {
            for (const std::uint64_t key : {keyOf(merge >> 16), keyOf(merge & 0xFFFFu)}) {
                std::size_t at = changedCount++;
                for (; at > 0 && changed[at - 1] > key; --at) changed[at] = changed[at - 1];
                changed[at] = key;
            }
        }
    }
    // Each outcome is written field by field where it stays: a record built aside and copied
    // in would be read back before its narrow writes have landed.
    PieceOutcome* const written = outcomes.storage();
    std::size_t count = outcomes.size();
    int points = 0;
    for (std::size_t i = 0; i < changedCount && count < outcomes.capacity(); ++i) {
        const auto slot = static_cast<std::uint16_t>(changed[i] & 0xFFFFu);
        if (!finishPiece({slot, slots_[slot].generation}, *::new (written + count++) PieceOutcome{}, points))
            --listedCount_;
    }
    outcomes.setSize(count);
    return points;
}

int Board::finishEveryListed(InlineList<PieceOutcome, kCellCount>& outcomes) {
    int points = 0;
    std::size_t kept = 0;
    PieceOutcome* const written = outcomes.storage();
    std::size_t count = outcomes.size();
    PieceOutcome spare;  // for pieces past the record's room (only boards set up by hand)
    for (const PieceId id : pieces()) {
        const Slot& s = slots_[id.slot];
        if (s.rank == s.reservRank && !s.reservVanish) {
            list_[kept++] = id;
            continue;
        }
        PieceOutcome& outcome = count < outcomes.capacity() ? *::new (written + count++) PieceOutcome{} : spare;
        if (finishPiece(id, outcome, points)) list_[kept++] = id;
    }
    outcomes.setSize(count);
    list_.resize(kept);
    listedCount_ = kept;
    return points;
}

void Board::releaseExited(PieceId id) {
    // A stale id, a second call or a piece that is not exiting changes nothing.
    if (alive(id) && slots_[id.slot].exiting) release(id);
}

}  // namespace bp::rules
