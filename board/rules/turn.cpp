// The mapping from the board's turn angle to the side pieces move to.
#include "board/rules/puzzle.h"

namespace bp::rules {

int displayAngle(int turnDegrees) { return turnDegrees % 360; }

Swipe sideForTurn(int turnDegrees) {
    // Whatever the angle, the side named here is the bottom of the screen. Quarter turns
    // counted from 0 (negative angles from 360) index the sides: a table, since flicks come in
    // no order a branch could learn.
    constexpr Swipe kSideOfQuarter[] = {Swipe::Right, Swipe::Left, Swipe::Up, Swipe::Down};
    const int quarters = displayAngle(turnDegrees) / kQuarterTurnDegrees;
    return kSideOfQuarter[(quarters + 4) % 4];
}

}  // namespace bp::rules
