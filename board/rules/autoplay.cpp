// Whole moves without animation, and previews of a flick on a copy of the board.
#include "board/rules/autoplay.h"

namespace bp::rules {

MoveSummary playMove(PuzzleGame& game, Swipe flick) {
    MoveSummary summary;
    const auto turn = game.turnFor(flick);
    if (!turn) return summary;
    summary.turned = true;
    if (turn->gameOver) {
        summary.gameOver = true;
        return summary;
    }
    game.planMove(turn->side);
    const FinishResult result = game.finishMove();
    summary.points = result.points;
    // The new piece is placed while exiting pieces still hold their cells (their flourish
    // outlasts the finish phase); only then are they released.
    game.spawn(false);
    for (const PieceOutcome& outcome : result.outcomes) {
        if (!outcome.exits) continue;
        game.board().releaseExited(outcome.id);
        ++summary.exits;
    }
    game.recordReached();
    // Growth depends only on the reached count, so one application covers the whole queue.
    if (!game.announceQueue().empty()) {
        game.applyAnnouncedGrowth();
        game.announceQueue().clear();
    }
    return summary;
}

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick) {
    const int turn = game.turn() + (flick == Swipe::Up ? kQuarterTurnDegrees : -kQuarterTurnDegrees);
    Board board = game.board();
    board.planMove(sideForTurn(turn));
    const FinishResult result = board.finishMove();
    return {result.points, static_cast<int>(board.pieces().size())};
}

}  // namespace bp::rules
