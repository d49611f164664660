// Service settings: statistics and how they aggregate, currencies, session and rate limits.
// Built-in defaults match the game; a JSON file can replace any part.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/core/ip_network.h"

namespace bp::server {

enum class Aggregation { Max, Sum, Last };

struct StatisticConfig {
    std::string name;
    Aggregation aggregation = Aggregation::Max;
    // Only replayed results of verified games may change it; plain posts are refused.
    bool requireVerified = false;
};

struct CurrencyConfig {
    std::string code;
    std::int32_t start = 0;
    std::int32_t maximum = 2147483647;
};

// Requests per one-minute window; 0 turns a limit off. The defaults stay far above what one
// player does, and leave room for thousands of players behind one shared address (mobile
// carriers' NAT): an honest player makes a few requests a minute and one account per install.
struct RateLimitConfig {
    int accountsPerClientPerMinute = 30;  // accounts created from one client address
    int perClientPerMinute = 60'000;
    int perPlayerPerMinute = 300;

    static RateLimitConfig off() { return {0, 0, 0}; }
};

// Bounds on what one player's verified games may cost the service.
struct VerifiedGamesConfig {
    // Refused results a game takes; once it has taken them it is finished without a score.
    int refusedResultsPerGame = 3;
    // Unfinished games a player holds; issuing one more expires the oldest.
    int openGamesPerPlayer = 8;
    // Refuse a result that comes sooner after its game's issue than the board can play its
    // transcript. Off only where games are played on simulated time (benchmarks, headless runs).
    bool checkPlayingTime = true;
};

struct ServiceSettings {
    std::vector<StatisticConfig> statistics{{"Mobile_Ranking", Aggregation::Max}};
    std::vector<CurrencyConfig> currencies{{"GG", 0, 2147483647}};
    std::chrono::seconds ticketLifetime{24 * 3600};
    std::chrono::seconds idempotencyWindow{24 * 3600};
    // How long an issued verified game takes a result.
    std::chrono::seconds gameLifetime{24 * 3600};
    // A safety net under the version check of the top-100 cache.
    std::chrono::milliseconds leaderboardCacheTtl{1000};
    // How long a ticket found valid is believed without asking the database again: a logout is
    // refused at once by the instance that took it, and by the other instances on the same
    // database within this time. 0 asks the database on every request.
    std::chrono::milliseconds sessionCacheTtl{2000};
    RateLimitConfig rateLimit;
    // Peers whose X-Forwarded-For names the client (load balancers in front); none by default.
    std::vector<IpNetwork> trustedProxies;
    VerifiedGamesConfig verifiedGames;

    const StatisticConfig* statistic(const std::string& name) const;
    const CurrencyConfig* currency(const std::string& code) const;
};

// Reads settings from JSON text; fields absent from the text keep their defaults.
// nullopt with the reason in `error` when the text is malformed or a value is out of range.
std::optional<ServiceSettings> parseSettings(const std::string& jsonText, std::string& error);
std::optional<ServiceSettings> loadSettingsFile(const std::string& path, std::string& error);

}  // namespace bp::server
