// Complete moves (turn, plan, finish, spawn, record) per second on a 5x5 board with all
// kinds released; a game that ends is begun again at the same size.
#include <benchmark/benchmark.h>

#include "board/rules/autoplay.h"
#include "board/rules/puzzle.h"

namespace {

using bp::rules::GrowthState;
using bp::rules::PuzzleGame;
using bp::rules::Swipe;

constexpr GrowthState kFullyGrown{bp::rules::kMaxWidth, bp::rules::kMaxHeight, bp::rules::kKindCount};

void beginFullyGrown(PuzzleGame& game) {
    game.begin(false);
    game.setGrowth(kFullyGrown);
}

void CompleteMovesOnAFullBoard(benchmark::State& state) {
    bp::SeededRandom random(42);
    PuzzleGame game(random);
    beginFullyGrown(game);
    long long games = 1;
    for (auto _ : state) {
        const Swipe flick = random.range(0, 2) == 0 ? Swipe::Up : Swipe::Down;
        const bp::rules::MoveSummary summary = bp::rules::playMove(game, flick);
        if (summary.gameOver) {
            beginFullyGrown(game);
            ++games;
        }
        benchmark::DoNotOptimize(summary);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["games"] = static_cast<double>(games);
}
BENCHMARK(CompleteMovesOnAFullBoard);

void PlanAndFinishOnly(benchmark::State& state) {
    bp::SeededRandom random(42);
    PuzzleGame game(random);
    beginFullyGrown(game);
    for (int i = 0; i < 40; ++i) game.spawn(false);  // a crowded board, as late in a game
    const PuzzleGame start = game;
    int turn = 0;
    for (auto _ : state) {
        game.planMove(bp::rules::sideForTurn(turn += bp::rules::kQuarterTurnDegrees));
        benchmark::DoNotOptimize(game.finishMove());
        if (game.board().pieces().size() < 10) game.board() = start.board();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlanAndFinishOnly);

}  // namespace
