// A flick's turn: the accumulated angle, the side pieces will move toward, and whether the
// flick met a board that can no longer move.
#include "board/rules/puzzle.h"

namespace bp::rules {

bool PuzzleGame::turnBoard(Swipe flick) {
    turn_ += flick == Swipe::Up ? kQuarterTurnDegrees : -kQuarterTurnDegrees;
    return board_.full() && !board_.hasSameKindNeighbour();
}

}  // namespace bp::rules
