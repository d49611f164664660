#include "online/unsent_posts.h"

#include <cstdio>

#include "savedata/save_keys.h"
#include "context/scene_hub.h"

namespace bp {

bool UnsentPosts::displayName() const { return load(store_, keys::displayNameUnsent); }

void UnsentPosts::keepDisplayName() {
    if (!displayName()) save(store_, keys::displayNameUnsent, true);
}

void UnsentPosts::forgetDisplayName(const std::string& sentName) const {
    if (displayName() && load(store_, keys::USER_NAME) + std::string(SceneHub::kNameSuffix) == sentName)
        save(store_, keys::displayNameUnsent, false);
}

std::optional<UnsentPosts::BestScore> UnsentPosts::bestScore() const {
    std::string key = load(store_, keys::unsentBestScoreKey);
    if (key.empty()) return std::nullopt;
    return BestScore{load(store_, keys::unsentBestScore), std::move(key)};
}

UnsentPosts::BestScore UnsentPosts::keepBestScore(std::int32_t value, const std::string& freshKey) {
    if (auto waiting = bestScore(); waiting && waiting->value == value) return *waiting;
    // The score first: a key saved beside an older score would be reused for another body.
    save(store_, keys::unsentBestScoreKey, "");
    save(store_, keys::unsentBestScore, value);
    save(store_, keys::unsentBestScoreKey, freshKey);
    return {value, freshKey};
}

void UnsentPosts::forgetBestScore(const std::string& key) const {
    if (load(store_, keys::unsentBestScoreKey) == key) save(store_, keys::unsentBestScoreKey, "");
}

std::optional<UnsentPosts::Result> UnsentPosts::result() const {
    std::string gameId = load(store_, keys::unsentResultGameId);
    const auto expiresAt = load(store_, keys::unsentResultExpiresAt);
    if (gameId.empty() || !expiresAt) return std::nullopt;
    return Result{std::move(gameId), load(store_, keys::unsentResultTranscript), load(store_, keys::unsentResultScore),
                  *expiresAt};
}

void UnsentPosts::keepResult(const Result& result) {
    if (auto waiting = this->result(); waiting && waiting->gameId != result.gameId && waiting->score > result.score) return;
    // The id last: it is what marks a result as waiting, so a half-written one never is.
    save(store_, keys::unsentResultGameId, "");
    save(store_, keys::unsentResultTranscript, result.transcript);
    save(store_, keys::unsentResultScore, result.score);
    save(store_, keys::unsentResultExpiresAt, result.expiresAt);
    save(store_, keys::unsentResultGameId, result.gameId);
}

void UnsentPosts::forgetResult(const std::string& gameId) const {
    if (load(store_, keys::unsentResultGameId) == gameId) save(store_, keys::unsentResultGameId, "");
}

std::optional<UtcTime> parseUtcTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6)
        return std::nullopt;
    std::size_t rest = static_cast<std::size_t>(used);
    if (rest < text.size() && text[rest] == '.') {
        ++rest;
        while (rest < text.size() && text[rest] >= '0' && text[rest] <= '9') ++rest;
    }
    if (text.substr(rest) != "Z") return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    return UtcTime(sys_days(date)) + hours(hour) + minutes(minute) + seconds(second);
}

}  // namespace bp
