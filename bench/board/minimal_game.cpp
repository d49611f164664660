// The rules in their plainest form: one pass per line toward the wall, the finish folded in.
#include "bench/board/minimal_game.h"

#include <algorithm>

namespace bp::bench {
namespace {

constexpr int kStartSide = 2;
constexpr int kLargerStartSide = 3;
constexpr int kEntriesForFullGrowth = 42;
constexpr int kRanks = 6;

struct GrowthRow {
    int threshold, width, height, releasKind;  // 0: unchanged
};
constexpr GrowthRow kGrowth[] = {{6, 0, 3, 2},  {12, 3, 0, 3}, {18, 0, 4, 4}, {24, 5, 0, 5},
                                 {30, 0, 5, 6}, {36, 0, 5, 7}, {42, 0, 0, 8}};

enum Side { Up, Down, Right, Left };

Side sideForTurn(int turn) {
    switch (turn % 360) {
        case 90:
        case -270: return Left;
        case 180:
        case -180: return Up;
        case 270:
        case -90: return Down;
        default: return Right;
    }
}

}  // namespace

void MinimalGame::begin(bool largerStart) {
    spawn(0);
    width_ = height_ = largerStart ? kLargerStartSide : kStartSide;
}

void MinimalGame::fillForDemo() {
    for (int index = 0; index < kEntriesForFullGrowth; ++index) {
        reachedCount_ += reached_[index] ? 0 : 1;
        reached_[index] = true;
    }
    width_ = height_ = kSide;
    releasKind_ = 8;
    while (pieces_ < kSide * kSide - 1) spawn(-1);
}

bool MinimalGame::flick(bool up) {
    turn_ += up ? 90 : -90;
    if (pieces_ == width_ * height_ && stuck()) return false;
    slideToward(sideForTurn(turn_));
    return true;
}

bool MinimalGame::stuck() const {
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            const int kind = cells_[x][y] >> kKindShift;
            if (x + 1 < width_ && (cells_[x + 1][y] >> kKindShift) == kind) return false;
            if (y + 1 < height_ && (cells_[x][y + 1] >> kKindShift) == kind) return false;
        }
    }
    return true;
}

void MinimalGame::slideToward(int side) {
    std::uint8_t* grid = &cells_[0][0];
    const bool alongY = side == Up || side == Right;
    const int lines = alongY ? width_ : height_;
    const int length = alongY ? height_ : width_;
    const int crossStride = alongY ? kSide : 1;
    const int stride = side == Up ? 1 : side == Right ? -1 : side == Left ? kSide : -kSide;
    const int wallOffset = side == Right ? height_ - 1 : side == Down ? (width_ - 1) * kSide : 0;

    int exits[kSide * kSide];
    int exitCount = 0;
    const int reachedBefore = reachedCount_;
    for (int line = 0; line < lines; ++line) {
        std::uint8_t* wall = grid + line * crossStride + wallOffset;
        int placed = -1;
        bool lastMerged = false;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t cell = wall[i * stride];
            if (!cell) continue;
            wall[i * stride] = 0;
            if (placed >= 0 && !lastMerged && (wall[placed * stride] >> kKindShift) == (cell >> kKindShift)) {
                std::uint8_t& last = wall[placed * stride];
                const int kind = (cell >> kKindShift) & 7;
                const int rank = std::min((last & kRankMask) + (cell & kRankMask) + 1, kExitRank);
                last = piece(kind, rank);
                lastMerged = true;
                --pieces_;
                score_ += (kind * 10 + 10) * rank;
                if (rank == kExitRank)
                    exits[exitCount++] = static_cast<int>(&last - grid);
                else
                    reach(last);
            } else {
                wall[++placed * stride] = cell;
                lastMerged = false;
            }
        }
    }
    // Exiting pieces hold their cells while the new piece is placed.
    spawn(-1);
    for (int i = 0; i < exitCount; ++i) grid[exits[i]] = 0;
    pieces_ -= exitCount;
    if (reachedCount_ != reachedBefore) grow();
}

void MinimalGame::spawn(int firstOrDrawn) {
    int empty[kSide * kSide];
    int count = 0;
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y)
            if (!cells_[x][y]) empty[count++] = x * kSide + y;
    if (count == 0) return;
    const int drawn = random_.range(0, count);
    std::uint8_t& cell = (&cells_[0][0])[empty[firstOrDrawn < 0 ? drawn : firstOrDrawn]];
    cell = piece(nextKind_, 0);
    ++pieces_;
    nextKind_ = random_.range(0, releasKind_);
    reach(cell);
}

void MinimalGame::reach(std::uint8_t cell) {
    const int index = ((cell >> kKindShift) & 7) * kRanks + (cell & kRankMask);
    reachedCount_ += reached_[index] ? 0 : 1;
    reached_[index] = true;
}

void MinimalGame::grow() {
    for (const GrowthRow& row : kGrowth) {
        if (reachedCount_ < row.threshold) break;
        if (row.width) width_ = row.width;
        if (row.height) height_ = row.height;
        releasKind_ = row.releasKind;
    }
}

}  // namespace bp::bench
