// The request and answer bodies of the service's HTTP API as C++ values, defined once for the
// server and the game's client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bp::api {

inline constexpr std::size_t kMaxBodyBytes = 16 * 1024;

// POST /v1/auth/custom-id
struct LoginRequest {
    std::string customId;
    bool createAccount = false;
};
struct LoginAnswer {
    std::string playerId;
    std::string sessionTicket;
    bool newlyCreated = false;
};

// PUT /v1/players/me/display-name and /language: the answer repeats the request.
struct DisplayName {
    std::string displayName;
};
struct Language {
    std::string language;
};

// POST /v1/players/me/statistics: the request's values, answered with the stored ones.
struct StatisticValue {
    std::string name;
    std::int32_t value = 0;
};
struct Statistics {
    std::vector<StatisticValue> statistics;
};

// GET /v1/leaderboards/{statistic} and .../around-me
struct LeaderboardEntry {
    std::int64_t position = 0;  // 0-based place
    std::string playerId;
    std::string displayName;
    std::int32_t value = 0;
    bool verified = false;  // the value came from a verified game's result
    std::string gameId;     // that game, when verified
};
struct LeaderboardPage {
    std::vector<LeaderboardEntry> entries;
};

// POST /v1/games: a game the server can check, issued to the caller.
struct GameRequest {
    std::string statistic;
    bool largerStart = false;
};
struct IssuedGame {
    std::string gameId;
    std::uint64_t seed = 0;  // a decimal string in JSON: no JSON number holds every uint64
    int rulesVersion = 0;
    std::string expiresAt;  // RFC 3339 UTC
};

// POST /v1/games/{game_id}/result: the transcript (docs/transcript.md) and the claimed score,
// answered with the replayed score and the stored statistic values after it.
struct GameResult {
    std::string transcript;
    std::int32_t score = 0;
};
struct VerifiedResult {
    std::int32_t score = 0;
    bool verified = true;
    std::vector<StatisticValue> statistics;
};

// GET /v1/games/{game_id}/replay: a finished, verified game, for anyone to watch.
struct GameReplay {
    std::string gameId;
    std::uint64_t seed = 0;
    int rulesVersion = 0;
    bool largerStart = false;
    std::string transcript;
    std::int32_t score = 0;
    std::string playerId;
    std::string displayName;
};

// GET /v1/players/me/inventory (its item list is always empty)
struct Inventory {
    std::vector<std::pair<std::string, std::int32_t>> currencies;  // in the answer's order
};

// POST /v1/players/me/currency/{code}/add and /subtract
struct CurrencyAmount {
    std::int32_t amount = 0;
};
struct CurrencyChange {
    std::string currency;
    std::int32_t balance = 0;
    std::int32_t change = 0;  // the amount added or taken
};

}  // namespace bp::api
