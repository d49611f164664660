// Settings from JSON, checked before use so a typo cannot start a half-configured service.
#include "server/core/config.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/core/json_input.h"

namespace bp::server {

// Turns JSON text into a ServiceSettings that starts from the built-in defaults, and looks up
// configured statistics and currencies by exact name. loadSettingsFile reads the whole file and
// hands it to parseSettings, which passes each section that is present to its own reader and then
// handles the durations. The first problem ends the work: its reason goes into `error` and the
// partly filled settings are dropped. The lookups return a pointer into the settings' own vectors,
// or null for an unknown name, so it holds only while that vector stays unchanged.
const StatisticConfig* ServiceSettings::statistic(const std::string& name) const {
    for (const auto& s : statistics)
        if (s.name == name) return &s;
    return nullptr;
}

const CurrencyConfig* ServiceSettings::currency(const std::string& code) const {
    for (const auto& c : currencies)
        if (c.code == code) return &c;
    return nullptr;
}

namespace {

using nlohmann::json;

// Accepts 1 to 64 ASCII letters, digits, '_' and '-'. The explicit ranges keep the answer
// independent of the process locale.
bool isPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Matches the lowercase words exactly: "Max" gives nullopt, which readStatistics turns into an
// error.
std::optional<Aggregation> aggregationNamed(const std::string& name) {
    if (name == "max") return Aggregation::Max;
    if (name == "sum") return Aggregation::Sum;
    if (name == "last") return Aggregation::Last;
    return std::nullopt;
}

// Takes integer literals above zero: 60 passes, while 60.0, "60", 0 and -1 give nullopt.
std::optional<std::int64_t> positiveInteger(const json& value) {
    if (!value.is_number_integer() || value.get<std::int64_t>() <= 0) return std::nullopt;
    return value.get<std::int64_t>();
}

// A list in the file replaces the default list as a whole, so a default statistic that is still
// wanted must be listed again. Each failure uses the comma operator: the message is assigned
// first, then false is returned.
bool readStatistics(const json& list, ServiceSettings& settings, std::string& error) {
    if (!list.is_array() || list.empty()) return error = "statistics: must be a non-empty array", false;
    settings.statistics.clear();
    std::set<std::string> seen;
    for (const auto& item : list) {
        // The type and presence tests come first because operator[] on a const json must not be
        // given an absent key.
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
            return error = "statistics: every entry needs a string name", false;
        StatisticConfig statistic{item["name"].get<std::string>(), Aggregation::Max, false};
        // The name is inserted only once it has passed the spelling check; a failed insert means
        // an earlier entry already used it.
        if (!isPlainName(statistic.name) || !seen.insert(statistic.name).second)
            return error = "statistics: bad or repeated name '" + statistic.name + "'", false;
        if (item.contains("aggregation")) {
            const auto aggregation =
                item["aggregation"].is_string() ? aggregationNamed(item["aggregation"].get<std::string>()) : std::nullopt;
            if (!aggregation) return error = "statistics: aggregation must be max, sum or last", false;
            statistic.aggregation = *aggregation;
        }
        if (item.contains("require_verified")) {
            if (!item["require_verified"].is_boolean())
                return error = "statistics: require_verified must be true or false", false;
            statistic.requireVerified = item["require_verified"].get<bool>();
        }
        settings.statistics.push_back(statistic);
    }
    return true;
}

// Replaces the default currencies in the same way, but an empty array is accepted here and leaves
// the service with no currency.
bool readCurrencies(const json& list, ServiceSettings& settings, std::string& error) {
    if (!list.is_array()) return error = "currencies: must be an array", false;
    settings.currencies.clear();
    std::set<std::string> seen;
    for (const auto& item : list) {
        if (!item.is_object() || !item.contains("code") || !item["code"].is_string())
            return error = "currencies: every entry needs a string code", false;
        CurrencyConfig currency{item["code"].get<std::string>(), 0, 2147483647};
        if (!isPlainName(currency.code) || !seen.insert(currency.code).second)
            return error = "currencies: bad or repeated code '" + currency.code + "'", false;
        // Both fields follow the same steps through a pointer to their target; an absent one keeps
        // the value set just above.
        for (const auto& [field, target] : {std::pair{"start", &currency.start}, std::pair{"max", &currency.maximum}}) {
            if (!item.contains(field)) continue;
            const auto value = asInt32(item[field]);
            if (!value) return error = std::string("currencies: ") + field + " must be an int32", false;
            *target = *value;
        }
        // Checked after both fields are read, since either may still hold its default. {"max": -1}
        // alone is refused, because -1 is below the default start of 0.
        if (currency.start < 0 || currency.maximum < currency.start)
            return error = "currencies: need 0 <= start <= max for '" + currency.code + "'", false;
        settings.currencies.push_back(currency);
    }
    return true;
}

bool readRateLimit(const json& object, RateLimitConfig& limit, std::string& error) {
    if (!object.is_object()) return error = "rate_limit: must be an object", false;
    for (const auto& [field, target] : {std::pair{"accounts_per_client_per_minute", &limit.accountsPerClientPerMinute},
                                        std::pair{"per_client_per_minute", &limit.perClientPerMinute},
                                        std::pair{"per_player_per_minute", &limit.perPlayerPerMinute}}) {
        if (!object.contains(field)) continue;
        const auto& value = object[field];
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 1'000'000'000)
            return error = std::string("rate_limit.") + field + ": must be an integer from 0 (off) to 1000000000", false;
        *target = static_cast<int>(value.get<std::int64_t>());
    }
    // Older settings files switch every limit off at once.
    if (object.contains("enabled")) {
        if (!object["enabled"].is_boolean()) return error = "rate_limit.enabled: must be true or false", false;
        if (!object["enabled"].get<bool>()) limit = RateLimitConfig::off();
    }
    return true;
}

bool readTrustedProxies(const json& list, std::vector<IpNetwork>& proxies, std::string& error) {
    if (!list.is_array()) return error = "trusted_proxies: must be an array", false;
    for (const auto& item : list) {
        const auto network = item.is_string() ? IpNetwork::parse(item.get<std::string>()) : std::nullopt;
        if (!network) return error = "trusted_proxies: every entry must be an address or ADDRESS/PREFIX-LENGTH", false;
        proxies.push_back(*network);
    }
    return true;
}

bool readVerifiedGames(const json& object, VerifiedGamesConfig& games, std::string& error) {
    if (!object.is_object()) return error = "verified_games: must be an object", false;
    if (object.contains("check_playing_time")) {
        if (!object["check_playing_time"].is_boolean())
            return error = "verified_games.check_playing_time: must be true or false", false;
        games.checkPlayingTime = object["check_playing_time"].get<bool>();
    }
    for (const auto& [field, target] : {std::pair{"refused_results_per_game", &games.refusedResultsPerGame},
                                        std::pair{"open_games_per_player", &games.openGamesPerPlayer}}) {
        if (!object.contains(field)) continue;
        const auto value = positiveInteger(object[field]);
        if (!value || *value > 1'000'000) return error = std::string("verified_games.") + field + ": must be 1 to 1000000", false;
        *target = static_cast<int>(*value);
    }
    return true;
}

}  // namespace

std::optional<ServiceSettings> parseSettings(const std::string& jsonText, std::string& error) {
    const auto root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "settings: not a JSON object";
        return std::nullopt;
    }
    ServiceSettings settings;
    if (root.contains("statistics") && !readStatistics(root["statistics"], settings, error)) return std::nullopt;
    if (root.contains("currencies") && !readCurrencies(root["currencies"], settings, error)) return std::nullopt;
    if (root.contains("rate_limit") && !readRateLimit(root["rate_limit"], settings.rateLimit, error)) return std::nullopt;
    if (root.contains("trusted_proxies") && !readTrustedProxies(root["trusted_proxies"], settings.trustedProxies, error))
        return std::nullopt;
    if (root.contains("verified_games") && !readVerifiedGames(root["verified_games"], settings.verifiedGames, error))
        return std::nullopt;
    const std::pair<const char*, std::chrono::seconds*> durations[] = {
        {"ticket_lifetime_seconds", &settings.ticketLifetime},
        {"idempotency_window_seconds", &settings.idempotencyWindow},
        {"game_lifetime_seconds", &settings.gameLifetime}};
    for (const auto& [field, target] : durations) {
        if (!root.contains(field)) continue;
        const auto value = positiveInteger(root[field]);
        if (!value) {
            error = std::string(field) + ": must be a positive integer";
            return std::nullopt;
        }
        *target = std::chrono::seconds(*value);
    }
    const std::pair<const char*, std::chrono::milliseconds*> lifetimes[] = {
        {"leaderboard_cache_ttl_ms", &settings.leaderboardCacheTtl}, {"session_cache_ttl_ms", &settings.sessionCacheTtl}};
    for (const auto& [field, target] : lifetimes) {
        if (!root.contains(field)) continue;
        const auto& value = root[field];
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0) {
            error = std::string(field) + ": must be an integer >= 0";
            return std::nullopt;
        }
        *target = std::chrono::milliseconds(value.get<std::int64_t>());
    }
    return settings;
}

// An empty file opens without trouble but then fails in parseSettings as not being a JSON object.
std::optional<ServiceSettings> loadSettingsFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read settings file " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parseSettings(text.str(), error);
}

}  // namespace bp::server
