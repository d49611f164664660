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

// Plays one whole move, writing its summary in place (all of it anew).
void playMove(Engine& engine, Swipe flick, MoveSummary& summary);

// The same returned: a small wrapper the caller takes in, so the summary it reads is the one
// written field by field (one put together and read back whole would stall).
inline MoveSummary playMove(Engine& engine, Swipe flick) {
    MoveSummary summary;
    playMove(engine, flick, summary);
    return summary;
}

// What a flick would give on the current board: its points and the pieces left after it.
struct FlickPreview {
    int points = 0;
    int piecesLeft = 0;
};

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick);

}  // namespace bp::rules
