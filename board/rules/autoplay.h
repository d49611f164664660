// One whole move without animation, in the order the board controller runs its phases;
// the simulator, the benchmark and whole-game tests play through it.
#pragma once

#include "board/rules/puzzle.h"

namespace bp::rules {

struct MoveSummary {
    bool turned = false;    // the flick started a turn (Touch does not)
    bool gameOver = false;  // the turn met a full board without pairs: no move was made
    int points = 0;
    int exits = 0;
};

MoveSummary playMove(PuzzleGame& game, Swipe flick);

// What a flick would give on the current board: its points and the pieces left after it.
struct FlickPreview {
    int points = 0;
    int piecesLeft = 0;
};

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick);

}  // namespace bp::rules
