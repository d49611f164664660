// Plays whole games with a flick policy and gathers the figures the simulator reports.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace bp::sim {

enum class Policy { Random, Greedy };

struct SimOptions {
    int games = 100;
    std::uint64_t seed = 1;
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

SimReport runSimulation(const SimOptions& options);
nlohmann::ordered_json toJson(const SimOptions& options, const SimReport& report);

}  // namespace bp::sim
