// A flick's turn: the accumulated angle, the side pieces will move toward, and whether the
// flick met a board that can no longer move.
#include "board/rules/puzzle.h"

namespace bp::rules {

bool PuzzleGame::turnFor(Swipe flick, TurnResult& result) {
    if (flick != Swipe::Up && flick != Swipe::Down) return false;
    turn_ += flick == Swipe::Up ? kQuarterTurnDegrees : -kQuarterTurnDegrees;
    result.turn = turn_;
    result.angle = displayAngle(turn_);
    result.side = sideForTurn(turn_);
    result.gameOver = board_.full() && !board_.hasSameKindNeighbour();
    return true;
}

}  // namespace bp::rules
