// The simulator's game loop, policies and report.
#include "tools/sim/simulation.h"

#include <chrono>
#include <string>

#include "board/rules/autoplay.h"
#include "board/rules/puzzle.h"

namespace bp::sim {
namespace {

using rules::Swipe;

// The policy's own stream, so both policies see the same spawns for one seed.
constexpr std::uint64_t kPolicySeedSalt = 0x5EEDF11C4ull;

Swipe greedyFlick(const rules::PuzzleGame& game) {
    const rules::FlickPreview up = rules::previewFlick(game, Swipe::Up);
    const rules::FlickPreview down = rules::previewFlick(game, Swipe::Down);
    if (down.points != up.points) return down.points > up.points ? Swipe::Down : Swipe::Up;
    return down.piecesLeft < up.piecesLeft ? Swipe::Down : Swipe::Up;
}

void recordGame(const rules::PuzzleGame& game, SimReport& report) {
    ++report.games;
    report.totalScore += game.score();
    if (game.score() > report.bestScore) report.bestScore = game.score();
    for (int index = rules::kSushiCount - 1; index > report.highestPiece; --index) {
        if (game.reached()[index]) {
            report.highestPiece = index;
            break;
        }
    }
    const rules::GrowthState& g = game.growth();
    if (g.width * g.height > report.largestWidth * report.largestHeight) {
        report.largestWidth = g.width;
        report.largestHeight = g.height;
    }
    if (g.width == rules::kMaxWidth && g.height == rules::kMaxHeight) ++report.gamesAtFullSize;
}

}  // namespace

SimReport runSimulation(const SimOptions& options) {
    SeededRandom gameRandom(options.seed);
    SeededRandom policyRandom(options.seed ^ kPolicySeedSalt);
    rules::PuzzleGame game(gameRandom);
    SimReport report;

    const auto started = std::chrono::steady_clock::now();
    for (int g = 0; g < options.games; ++g) {
        game.begin(options.largerStart);
        bool ended = false;
        for (int move = 0; move < options.moveCap && !ended; ++move) {
            const Swipe flick = options.policy == Policy::Greedy ? greedyFlick(game)
                                : policyRandom.range(0, 2) == 0 ? Swipe::Up
                                                                 : Swipe::Down;
            const rules::MoveSummary summary = rules::playMove(game, flick);
            ended = summary.gameOver;
            if (!ended) ++report.moves;
            report.exits += summary.exits;
        }
        if (!ended) ++report.cappedGames;
        recordGame(game, report);
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

nlohmann::ordered_json toJson(const SimOptions& options, const SimReport& report) {
    nlohmann::ordered_json highest = nullptr;
    if (report.highestPiece >= 0) {
        highest = {{"index", report.highestPiece},
                   {"kind", report.highestPiece / rules::kRankCount},
                   {"rank", report.highestPiece % rules::kRankCount}};
    }
    return {
        {"games", report.games},
        {"seed", options.seed},
        {"policy", options.policy == Policy::Greedy ? "greedy" : "random"},
        {"larger_start", options.largerStart},
        {"moves", report.moves},
        {"moves_per_second", report.seconds > 0 ? report.moves / report.seconds : 0.0},
        {"mean_score", report.games > 0 ? static_cast<double>(report.totalScore) / report.games : 0.0},
        {"best_score", report.bestScore},
        {"pieces_exited", report.exits},
        {"highest_piece", highest},
        {"board_size_reached",
         {{"largest", std::to_string(report.largestWidth) + "x" + std::to_string(report.largestHeight)},
          {"games_at_5x5", report.gamesAtFullSize}}},
        {"move_cap", options.moveCap},
        {"capped_games", report.cappedGames},
    };
}

}  // namespace bp::sim
