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
};
struct LeaderboardPage {
    std::vector<LeaderboardEntry> entries;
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
