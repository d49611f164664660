// The yardstick for the rules engine's speed: the same rules written as plainly as they go, on
// a 5x5 byte grid with no outcome records, no checks of event order and no transcript. It
// draws the same random numbers in the same order as the engine, so on one seed it plays the
// engine's game (the benchmark checks that it does, move for move).
#pragma once

#include <array>
#include <cstdint>

#include "platform/random/random.h"

namespace bp::bench {

class MinimalGame {
public:
    static constexpr int kSide = 5;
    static constexpr int kNoPiece = -1;

    explicit MinimalGame(std::uint64_t seed) : random_(seed) {}

    // The first piece (kind 0) at (0, 0), then the 2x2 board (3x3 for the larger start).
    void begin(bool largerStart);
    // The whole grid open with every kind and all but one cell filled, as Engine::fillForDemo.
    void fillForDemo();
    // One whole move: the turn, the slide with its merges, the finish with its spawn and the
    // growth it allows. False when the flick met a full board without pairs (the game is over).
    // `up`: a flick to the right.
    bool flick(bool up);

    int score() const { return score_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int kindAt(int x, int y) const { return cells_[x][y] ? (cells_[x][y] >> kKindShift) & 7 : kNoPiece; }
    int rankAt(int x, int y) const { return cells_[x][y] ? cells_[x][y] & kRankMask : kNoPiece; }

private:
    static constexpr std::uint8_t kOccupied = 0x80;
    static constexpr int kKindShift = 4;
    static constexpr std::uint8_t kRankMask = 0x0F;
    static constexpr int kTopRank = 5;
    static constexpr int kExitRank = 6;

    static std::uint8_t piece(int kind, int rank) {
        return static_cast<std::uint8_t>(kOccupied | (kind << kKindShift) | rank);
    }
    void slideToward(int side);
    void spawn(int firstOrDrawn);
    void reach(std::uint8_t cell);
    void grow();
    bool stuck() const;

    SeededRandom random_;
    std::uint8_t cells_[kSide][kSide]{};  // [x][y]: 0 empty, else kOccupied | kind << 4 | rank
    int width_ = kSide;
    int height_ = kSide;
    int releasKind_ = 1;
    int nextKind_ = 0;
    int score_ = 0;
    int turn_ = 0;
    int pieces_ = 0;
    int reachedCount_ = 0;
    std::array<bool, 48> reached_{};
};

}  // namespace bp::bench
