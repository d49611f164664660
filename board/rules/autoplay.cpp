// Previews of a flick on a copy of the board.
#include "board/rules/autoplay.h"

namespace bp::rules {

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick) {
    const int turn = game.turn() + (flick == Swipe::Up ? kQuarterTurnDegrees : -kQuarterTurnDegrees);
    Board board = game.board();
    board.planMove(sideForTurn(turn));
    const FinishResult result = board.finishMove();
    return {result.points, static_cast<int>(board.pieces().size())};
}

}  // namespace bp::rules
