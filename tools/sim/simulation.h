// Plays whole games with a flick policy and gathers the figures the simulator reports; one
// game's transcript for the online service's result endpoint, and the check of one.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "board/rules/engine.h"
#include "board/rules/replay.h"

namespace bp::sim {

enum class Policy { Random, Greedy };

struct SimOptions {
    int games = 100;
    std::uint64_t seed = 1;  // the first game's seed; game g plays on seed + g
    Policy policy = Policy::Random;
    bool largerStart = false;
    int moveCap = 100000;  // a game still running after this many moves is stopped and counted
};

struct SimReport {
    int games = 0;
    long long moves = 0;
    double seconds = 0;
    long long totalScore = 0;
    int bestScore = 0;
    int highestPiece = -1;  // largest sushi index reached in any game
    int largestWidth = 0;
    int largestHeight = 0;
    int gamesAtFullSize = 0;
    int cappedGames = 0;
    long long exits = 0;
};

// Chooses each flick of a game: random, or the one with more points (fewer pieces on a tie).
class FlickPolicy {
public:
    FlickPolicy(Policy policy, std::uint64_t seed);
    rules::Swipe choose(const rules::PuzzleGame& game);

private:
    Policy policy_;
    SeededRandom random_;
};

// One started game played to its end (or the cap); returns the moves made.
struct PlayedGame {
    int moves = 0;
    long long exits = 0;
    bool ended = false;
};
PlayedGame playToTheEnd(rules::Engine& engine, FlickPolicy& policy, int moveCap);

SimReport runSimulation(const SimOptions& options);
nlohmann::ordered_json toJson(const SimOptions& options, const SimReport& report);

// The first game of `options` with its transcript: what POST /v1/games/{id}/result takes
// ("score", "transcript") and what --verify reads back ("seed", "larger_start").
nlohmann::ordered_json transcriptJson(const SimOptions& options);

// Replays a transcriptJson object (or a result body with "seed" and "larger_start" added);
// "verified" is true when the replay ends the game with the claimed score.
nlohmann::ordered_json verifyJson(const nlohmann::json& claimed);

}  // namespace bp::sim
