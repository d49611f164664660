// The simulator's game loop, policies and reports.
#include "tools/sim/simulation.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "board/rules/autoplay.h"

namespace bp::sim {
namespace {

using rules::Swipe;

// The policy's own stream, so both policies see the same spawns for one seed.
constexpr std::uint64_t kPolicySeedSalt = 0x5EEDF11C4ull;

// Adds one game's final state to the totals. Moves, exits and capped games are not taken from
// here: runSimulation adds them from the PlayedGame.
void recordGame(const rules::PuzzleGame& game, SimReport& report) {
    ++report.games;
    report.totalScore += game.score();
    if (game.score() > report.bestScore) report.bestScore = game.score();
    // Scans from the largest index down and stops above the best already recorded, so a game can
    // only raise the figure. With highestPiece at 7, indexes 7 and below are not looked at; at -1
    // the scan goes down to 0.
    for (int index = rules::kSushiCount - 1; index > report.highestPiece; --index) {
        if (game.reached()[index]) {
            report.highestPiece = index;
            break;
        }
    }
    const rules::GrowthState& g = game.growth();
    // Compares areas and stores both sides together, so the reported size is one that a game
    // really ended with. On equal areas the earlier one stays.
    if (g.width * g.height > report.largestWidth * report.largestHeight) {
        report.largestWidth = g.width;
        report.largestHeight = g.height;
    }
    if (g.width == rules::kMaxWidth && g.height == rules::kMaxHeight) ++report.gamesAtFullSize;
}

const char* policyName(Policy policy) { return policy == Policy::Greedy ? "greedy" : "random"; }

}  // namespace

FlickPolicy::FlickPolicy(Policy policy, std::uint64_t seed) : policy_(policy), random_(seed ^ kPolicySeedSalt) {}

// Greedy looks one flick ahead and draws nothing from random_. With 30 points up and 50 down it
// flicks down; with 30 each, but 6 pieces left after up and 5 after down, it also flicks down. A
// tie on both counts goes up.
Swipe FlickPolicy::choose(const rules::PuzzleGame& game) {
    if (policy_ == Policy::Random) return random_.range(0, 2) == 0 ? Swipe::Up : Swipe::Down;
    const rules::FlickPreview up = rules::previewFlick(game, Swipe::Up);
    const rules::FlickPreview down = rules::previewFlick(game, Swipe::Down);
    if (down.points != up.points) return down.points > up.points ? Swipe::Down : Swipe::Up;
    return down.piecesLeft < up.piecesLeft ? Swipe::Down : Swipe::Up;
}

// The engine must already have had its start event. The flick that ends the game adds its exits
// but is not counted as a move: if the third flick ends it, moves is 2 and ended is true. At the
// cap the loop stops with ended still false.
PlayedGame playToTheEnd(rules::Engine& engine, FlickPolicy& policy, int moveCap) {
    PlayedGame played;
    while (played.moves < moveCap && !played.ended) {
        const rules::MoveSummary summary = rules::playMove(engine, policy.choose(engine.game()));
        played.ended = summary.gameOver;
        if (!played.ended) ++played.moves;
        played.exits += summary.exits;
    }
    return played;
}

// One policy object serves the whole batch, so its random stream runs on from game to game. Under
// the random policy a later game therefore cannot be repeated just by starting a new run at its
// own seed.
SimReport runSimulation(const SimOptions& options) {
    FlickPolicy policy(options.policy, options.seed);
    SimReport report;
    const auto started = std::chrono::steady_clock::now();
    for (int g = 0; g < options.games; ++g) {
        // Each game gets a fresh engine. Seed 1 with 100 games uses seeds 1 to 100; the unsigned
        // sum wraps to 0 past the largest value.
        rules::Engine engine(options.seed + static_cast<std::uint64_t>(g));
        engine.apply(rules::Event::start(options.largerStart));
        const PlayedGame played = playToTheEnd(engine, policy, options.moveCap);
        report.moves += played.moves;
        report.exits += played.exits;
        // A capped game still goes through recordGame, so its score counts in the mean and the
        // best.
        if (!played.ended) ++report.cappedGames;
        recordGame(engine.game(), report);
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

nlohmann::ordered_json toJson(const SimOptions& options, const SimReport& report) {
    nlohmann::ordered_json highest = nullptr;
    // The index packs kind and rank as kind * kRankCount + rank, which the division and remainder
    // undo. If no piece was recorded, the field stays null.
    if (report.highestPiece >= 0) {
        highest = {{"index", report.highestPiece},
                   {"kind", report.highestPiece / rules::kRankCount},
                   {"rank", report.highestPiece % rules::kRankCount}};
    }
    // Each entry must remain a pair starting with a string, or the library would build an array
    // instead of an object. The two ratios fall back to 0.0 rather than divide by zero.
    return {
        {"games", report.games},
        {"seed", options.seed},
        {"policy", policyName(options.policy)},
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

// Seeds the policy and the engine just as runSimulation does for its first game, so the same
// options give the same flicks.
nlohmann::ordered_json transcriptJson(const SimOptions& options) {
    FlickPolicy policy(options.policy, options.seed);
    rules::Engine engine(options.seed);
    engine.apply(rules::Event::start(options.largerStart));
    const PlayedGame played = playToTheEnd(engine, policy, options.moveCap);
    // The seed is written as text because JSON readers that hold numbers as doubles lose digits
    // above 2^53.
    return {
        {"seed", std::to_string(options.seed)},
        {"larger_start", options.largerStart},
        {"policy", policyName(options.policy)},
        {"moves", played.moves},
        {"ended", played.ended},
        {"score", engine.game().score()},
        {"transcript", engine.transcript()},
    };
}

nlohmann::ordered_json verifyJson(const nlohmann::json& claimed) {
    const std::string seedText = claimed.at("seed").is_string() ? claimed.at("seed").get<std::string>()
                                                                : std::to_string(claimed.at("seed").get<std::uint64_t>());
    std::size_t used = 0;
    const std::uint64_t seed = std::stoull(seedText, &used, 10);
    if (used != seedText.size() || seedText.front() == '-') throw std::invalid_argument("seed: not a decimal uint64");
    const bool largerStart = claimed.value("larger_start", false);
    const int score = claimed.at("score").get<int>();
    const rules::ReplayCheck check =
        rules::replayTranscript(claimed.at("transcript").get<std::string>(), seed, largerStart);
    nlohmann::ordered_json report = {
        {"verified", check.ok() && check.score == score},
        {"claimed_score", score},
        {"replayed_score", check.score},
        {"flicks", check.flicks},
        {"events", check.events},
        {"shortest_seconds", check.shortestSeconds},
    };
    if (!check.ok()) report["problem"] = check.detail;
    else if (check.score != score) report["problem"] = "the claimed score differs from the replay";
    return report;
}

}  // namespace bp::sim
