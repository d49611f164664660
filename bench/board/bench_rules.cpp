// The rules engine's speed: complete moves (flick, move start, finish with its spawn and
// reached sushi) per second on a fully grown board, the board's plan and finish alone, and
// the replay check the server makes of posted transcripts, in moves per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/rules/autoplay.h"
#include "board/rules/replay.h"
#include "tools/sim/simulation.h"

namespace {

using bp::rules::Engine;
using bp::rules::Event;
using bp::rules::PuzzleGame;
using bp::rules::Swipe;

void CompleteMovesOnAFullBoard(benchmark::State& state) {
    bp::SeededRandom random(42);
    std::uint64_t seed = 1;
    auto engine = std::make_unique<Engine>(seed);
    engine->apply(Event::start(false));
    engine->fillForDemo();
    long long games = 1;
    for (auto _ : state) {
        const Swipe flick = random.range(0, 2) == 0 ? Swipe::Up : Swipe::Down;
        const bp::rules::MoveSummary summary = bp::rules::playMove(*engine, flick);
        if (summary.gameOver) {
            engine = std::make_unique<Engine>(++seed);
            engine->apply(Event::start(false));
            engine->fillForDemo();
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
    game.begin(false);
    game.setGrowth({bp::rules::kMaxWidth, bp::rules::kMaxHeight, bp::rules::kKindCount});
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

// Transcripts of greedy games (as good players play them: longer games on bigger boards).
struct RecordedGame {
    std::uint64_t seed;
    std::string transcript;
    int moves;
};

const std::vector<RecordedGame>& recordedGames() {
    static const std::vector<RecordedGame> games = [] {
        std::vector<RecordedGame> made;
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            bp::sim::FlickPolicy policy(bp::sim::Policy::Greedy, seed);
            Engine engine(seed);
            engine.apply(Event::start(false));
            const bp::sim::PlayedGame played = bp::sim::playToTheEnd(engine, policy, 100000);
            made.push_back({seed, engine.transcript(), played.moves + 1});
        }
        return made;
    }();
    return games;
}

void ReplayCheckOfWholeGames(benchmark::State& state) {
    const auto& games = recordedGames();
    std::size_t next = 0;
    long long moves = 0;
    for (auto _ : state) {
        const RecordedGame& game = games[next];
        next = (next + 1) % games.size();
        const bp::rules::ReplayCheck check = bp::rules::replayTranscript(game.transcript, game.seed, false);
        if (!check.ok()) state.SkipWithError("a recorded game did not replay");
        moves += check.flicks;
        benchmark::DoNotOptimize(check.score);
    }
    state.SetItemsProcessed(moves);
    state.counters["moves_per_game"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
}
BENCHMARK(ReplayCheckOfWholeGames);

}  // namespace
