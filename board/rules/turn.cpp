// The mapping from the board's turn angle to the side pieces move to.
#include "board/rules/puzzle.h"

namespace bp::rules {

int displayAngle(int turnDegrees) { return turnDegrees % 360; }

Swipe sideForTurn(int turnDegrees) {
    // Whatever the angle, the side named here is the bottom of the screen.
    switch (displayAngle(turnDegrees)) {
        case 90:
        case -270:
            return Swipe::Left;
        case 180:
        case -180:
            return Swipe::Up;
        case 270:
        case -90:
            return Swipe::Down;
        default:
            return Swipe::Right;
    }
}

}  // namespace bp::rules
