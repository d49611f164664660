// One whole move as the board controller's phases take it, without animation: the flick, its
// move start and finish, and the growth its new sushi allow at once. The simulator, the
// benchmark and whole-game tests play through it.
#pragma once

#include "board/rules/engine.h"

namespace bp::rules {

struct MoveSummary {
    int points = 0;
    int exits = 0;
    bool turned = false;    // the flick started a turn (Touch does not)
    bool gameOver = false;  // the turn met a full board without pairs: no move was made
};

// Inline, so the summary comes back in registers: written field by field and read back
// whole, it would stall.
inline MoveSummary playMove(Engine& engine, Swipe flick) {
    // One record for the move's events, each writing it anew.
    Outcome outcome;
    engine.apply(Event::flickTo(flick), outcome);
    if (!outcome.accepted()) return {};
    if (outcome.gameOver) return {.turned = true, .gameOver = true};
    engine.apply(Event::moveStart(), outcome);
    engine.apply(Event::moveFinish(), outcome);
    const int points = outcome.points;
    int exits = 0;
    for (const PieceOutcome& merge : outcome.merges) exits += merge.exits ? 1 : 0;
    // Growth depends only on the reached count, so one announcement covers every new entry.
    if (engine.growthDue()) engine.apply(Event::growth(), outcome);
    return {.points = points, .exits = exits, .turned = true, .gameOver = false};
}

// What a flick would give on the current board: its points and the pieces left after it.
struct FlickPreview {
    int points = 0;
    int piecesLeft = 0;
};

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick);

}  // namespace bp::rules
