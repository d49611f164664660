// Whole moves through the engine, and previews of a flick on a copy of the board.
#include "board/rules/autoplay.h"

namespace bp::rules {

MoveSummary playMove(Engine& engine, Swipe flick) {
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
    // Put together at once: fields written one by one and read back whole would stall.
    return {.turned = true, .gameOver = false, .points = points, .exits = exits};
}

FlickPreview previewFlick(const PuzzleGame& game, Swipe flick) {
    const int turn = game.turn() + (flick == Swipe::Up ? kQuarterTurnDegrees : -kQuarterTurnDegrees);
    Board board = game.board();
    board.planMove(sideForTurn(turn));
    const FinishResult result = board.finishMove();
    return {result.points, static_cast<int>(board.pieces().size())};
}

}  // namespace bp::rules
