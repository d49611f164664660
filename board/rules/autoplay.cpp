// Whole moves through the engine, and previews of a flick on a copy of the board.
#include "board/rules/autoplay.h"

namespace bp::rules {

void playMove(Engine& engine, Swipe flick, MoveSummary& summary) {
    summary = MoveSummary{};
    // One record for the move's events, each writing it anew.
    Outcome outcome;
    engine.apply(Event::flickTo(flick), outcome);
    if (!outcome.accepted()) return;
    summary.turned = true;
    if (outcome.gameOver) {
        summary.gameOver = true;
        return;
    }
    engine.apply(Event::moveStart(), outcome);
    engine.apply(Event::moveFinish(), outcome);
    summary.points = outcome.points;
    for (const PieceOutcome& merge : outcome.merges) summary.exits += merge.exits ? 1 : 0;
    // Growth depends only on the reached count, so one announcement covers every new entry.
    if (engine.growthDue()) engine.apply(Event::growth(), outcome);
}

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick) {
    const int turn = game.turn() + (flick == Swipe::Up ? kQuarterTurnDegrees : -kQuarterTurnDegrees);
    Board board = game.board();
    board.planMove(sideForTurn(turn));
    const FinishResult result = board.finishMove();
    return {result.points, static_cast<int>(board.pieces().size())};
}

}  // namespace bp::rules
