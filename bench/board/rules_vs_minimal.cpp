// The rules engine against the minimal move (minimal_game.h): first a check that both play the
// same games move for move (same seeds and draws, equal boards and scores), then short
// alternating runs of each on whole random games and on a full board, with their medians and
// ratio. Pin it to one core (taskset -c N) on a shared machine.
//
//   rules_vs_minimal [--rounds N] [--games N]
//   rules_vs_minimal --only anchor-whole|engine-whole|anchor-full|engine-full [--games N]
//     (one run and nothing else: for instruction counts under callgrind)
//   rules_vs_minimal --only agreement [--games N]   (the check alone, as a test)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/board/minimal_game.h"
#include "board/rules/autoplay.h"

namespace {

using bp::bench::MinimalGame;
using bp::rules::Engine;
using bp::rules::Event;
using bp::rules::Swipe;

// Flicks come from their own stream, the same for both players of a run.
constexpr std::uint64_t kFlickSeed = 42;

enum class Board { Whole, Full };

struct RunTotals {
    long long moves = 0;
    long long score = 0;
    friend bool operator==(RunTotals, RunTotals) = default;
};

void startEngine(Engine& engine, Board board) {
    engine.apply(Event::start(false));
    if (board == Board::Full) engine.fillForDemo();
}

void startAnchor(MinimalGame& game, Board board) {
    game.begin(false);
    if (board == Board::Full) game.fillForDemo();
}

bool nextFlickUp(bp::SeededRandom& flicks) { return flicks.range(0, 2) == 0; }

RunTotals runEngine(Board board, int games) {
    bp::SeededRandom flicks(kFlickSeed);
    RunTotals totals;
    for (int g = 1; g <= games; ++g) {
        Engine engine(static_cast<std::uint64_t>(g));
        startEngine(engine, board);
        while (!bp::rules::playMove(engine, nextFlickUp(flicks) ? Swipe::Up : Swipe::Down).gameOver) ++totals.moves;
        totals.score += engine.game().score();
    }
    return totals;
}

RunTotals runAnchor(Board board, int games) {
    bp::SeededRandom flicks(kFlickSeed);
    RunTotals totals;
    for (int g = 1; g <= games; ++g) {
        MinimalGame game(static_cast<std::uint64_t>(g));
        startAnchor(game, board);
        while (game.flick(nextFlickUp(flicks))) ++totals.moves;
        totals.score += game.score();
    }
    return totals;
}

bool sameBoard(const Engine& engine, const MinimalGame& anchor) {
    const bp::rules::Board& board = engine.game().board();
    if (board.width() != anchor.width() || board.height() != anchor.height()) return false;
    for (int x = 0; x < MinimalGame::kSide; ++x) {
        for (int y = 0; y < MinimalGame::kSide; ++y) {
            const bp::rules::PieceId id = board.cell(x, y);
            const int kind = id.valid() ? board.piece(id).kind : MinimalGame::kNoPiece;
            const int rank = id.valid() ? board.piece(id).rank : MinimalGame::kNoPiece;
            if (kind != anchor.kindAt(x, y) || rank != anchor.rankAt(x, y)) return false;
        }
    }
    return engine.game().score() == anchor.score();
}

// Plays both move for move; false (and a message) at the first difference.
bool agree(Board board, int games, bool largerStart) {
    bp::SeededRandom flicks(kFlickSeed);
    for (int g = 1; g <= games; ++g) {
        Engine engine(static_cast<std::uint64_t>(g));
        MinimalGame anchor(static_cast<std::uint64_t>(g));
        engine.apply(Event::start(largerStart));
        anchor.begin(largerStart);
        if (board == Board::Full) {
            engine.fillForDemo();
            anchor.fillForDemo();
        }
        for (int move = 0;; ++move) {
            if (!sameBoard(engine, anchor)) {
                std::fprintf(stderr, "DISAGREEMENT: %s game on seed %d differs after %d moves\n",
                             board == Board::Full ? "full-board" : "whole", g, move);
                return false;
            }
            const bool up = nextFlickUp(flicks);
            const bool engineGoesOn = !bp::rules::playMove(engine, up ? Swipe::Up : Swipe::Down).gameOver;
            if (engineGoesOn != anchor.flick(up)) {
                std::fprintf(stderr, "DISAGREEMENT: game on seed %d ends for one player only, move %d\n", g, move);
                return false;
            }
            if (!engineGoesOn) break;
        }
    }
    return true;
}

struct Timed {
    RunTotals totals;
    double nsPerMove = 0;
};

template <class Run>
Timed timed(Run run) {
    const auto begun = std::chrono::steady_clock::now();
    Timed result{run(), 0};
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begun).count();
    result.nsPerMove = ns / static_cast<double>(std::max(1LL, result.totals.moves));
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool compare(Board board, const char* name, int rounds, int games) {
    std::vector<double> anchorNs, engineNs, ratios;
    long long movesPerRun = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so a change of load falls on both alike.
        Timed anchor, engine;
        if (round % 2 == 0) {
            anchor = timed([&] { return runAnchor(board, games); });
            engine = timed([&] { return runEngine(board, games); });
        } else {
            engine = timed([&] { return runEngine(board, games); });
            anchor = timed([&] { return runAnchor(board, games); });
        }
        if (!(anchor.totals == engine.totals)) {
            std::fprintf(stderr, "DISAGREEMENT: %s: %lld moves, score %lld against the minimal move's %lld, %lld\n", name,
                         engine.totals.moves, engine.totals.score, anchor.totals.moves, anchor.totals.score);
            return false;
        }
        anchorNs.push_back(anchor.nsPerMove);
        engineNs.push_back(engine.nsPerMove);
        ratios.push_back(engine.nsPerMove / anchor.nsPerMove);
        movesPerRun = engine.totals.moves;
    }
    std::printf("%-12s engine %7.1f ns a move  minimal %7.1f ns a move  ratio %.2f x  (median of %d, %lld moves a run)\n",
                name, median(engineNs), median(anchorNs), median(ratios), rounds, movesPerRun);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    int games = 2000;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (flag == "--games") games = std::atoi(argv[i + 1]);
        else if (flag == "--only") only = argv[i + 1];
    }
    if (!only.empty() && only != "agreement") {
        const Board board = only.ends_with("full") ? Board::Full : Board::Whole;
        const RunTotals totals = only.starts_with("anchor") ? runAnchor(board, games) : runEngine(board, games);
        std::printf("%s: %lld moves, score %lld\n", only.c_str(), totals.moves, totals.score);
        return 0;
    }
    if (!agree(Board::Whole, games, false) || !agree(Board::Whole, games / 4, true) || !agree(Board::Full, games, false))
        return 1;
    std::printf("the minimal move plays the engine's games: %d whole games, %d from the larger start, %d on a full board\n",
                games, games / 4, games);
    if (only == "agreement") return 0;
    return compare(Board::Whole, "whole games", rounds, games) && compare(Board::Full, "full board", rounds, games) ? 0 : 1;
}
