// The service operations behind the HTTP API, on validated input: login and sessions,
// profile, statistics and leaderboards, currencies with idempotency. Failures come back as
// api::Error; storage failures throw StorageError.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/model.h"
#include "platform/core/clock.h"
#include "server/core/api_error.h"
#include "server/core/config.h"
#include "server/service/credentials.h"
#include "server/service/health_check.h"
#include "server/service/in_flight_keys.h"
#include "server/service/leaderboard_cache.h"
#include "server/service/session_cache.h"
#include "server/service/rate_limiter.h"
#include "server/service/verified_games.h"
#include "server/storage/storage.h"

namespace bp::server {

// Answers as the API model defines them.
using LoginAnswer = api::LoginAnswer;
using StatisticValue = api::StatisticValue;
using LeaderboardEntry = api::LeaderboardEntry;

struct IdempotencyUse {
    std::string key;
    std::string requestHash;
};

class Service {
public:
    Service(Storage& storage, ServiceSettings settings, SecretKeys keys, const Clock& clock, GameSeeds gameSeeds = {});

    const ServiceSettings& settings() const { return settings_; }

    // A new account counts against the accounts per client address.
    Result<LoginAnswer> login(const std::string& customId, bool createAccount, const std::string& clientAddress);
    Result<PlayerSession> authenticate(std::string_view authorizationHeader);
    // The session of a ticket confirmed recently, without the database; nullopt when unknown.
    std::optional<PlayerSession> sessionInMemory(std::string_view authorizationHeader) const;
    void logout(const PlayerSession& session);

    void setDisplayName(const PlayerSession& session, const std::string& name);
    void setLanguage(const PlayerSession& session, const std::string& language);
    Result<std::vector<StatisticValue>> updateStatistics(const PlayerSession& session,
                                                         const std::vector<StatisticValue>& updates,
                                                         const std::optional<IdempotencyUse>& idempotency = std::nullopt);

    // The same page as the API's answer text; the first places' page is encoded once per version.
    Result<std::shared_ptr<const std::string>> leaderboardAnswer(const std::string& statistic, std::int32_t start,
                                                                 std::int32_t max);
    // The answer from the cached first places without waiting on the database; null when that
    // is not possible (unknown statistic, places past the cached ones, a version to read).
    std::shared_ptr<const std::string> leaderboardAnswerInMemory(const std::string& statistic, std::int32_t start,
                                                                 std::int32_t max);
    // Where that needs the versions read: calls `then` once, from another thread, with those of
    // a read that began after this call, to answer in memory under (FreshVersions). Never blocks;
    // false (and no call) where no read is needed.
    bool readLeaderboardVersionsLater(SteadyTime deadline, VersionsThen then) {
        return storage_.readVersionsLater(deadline, std::move(then));
    }
    Result<std::vector<LeaderboardEntry>> aroundMe(const PlayerSession& session, const std::string& statistic,
                                                   std::int32_t max);

    // Every configured currency, at its start balance when never touched.
    std::map<std::string, std::int32_t> inventory(const PlayerSession& session);
    Result<api::CurrencyChange> changeCurrency(const PlayerSession& session, const std::string& code,
                                          CurrencyDirection direction, std::int32_t amount,
                                          const std::optional<IdempotencyUse>& idempotency);

    // Verified games (verified_games.h).
    Result<api::IssuedGame> issueGame(const PlayerSession& session, const std::string& statistic, bool largerStart);
    Result<api::VerifiedResult> recordGameResult(const PlayerSession& session, const std::string& gameId,
                                                 const api::GameResult& result,
                                                 const std::optional<IdempotencyUse>& idempotency);
    Result<api::GameReplay> gameReplay(const std::string& gameId);

    // False while the database does not answer or take writes in time (health probes): the
    // latest check's verdict, checked again when it is a second old.
    bool databaseReachable();
    // The same verdict without waiting on the database; nullopt when a check is due.
    std::optional<bool> databaseReachableInMemory();

    // False when the caller has used up its minute (and the limit is on).
    bool allowClient(const std::string& address);
    bool allowPlayer(const PlayerSession& session);
    // The Retry-After of a refusal by any of the limits.
    std::chrono::seconds rateLimitRetryAfter() const;

private:
    // True when another instance rotated the secret since this one started.
    bool secretRotatedAway();
    static std::shared_ptr<const std::string> cachedAnswer(const TopPlaces& top, std::int32_t start, std::int32_t max);
    // Claims the key in this process; nullopt without a key, an error while it is running.
    Result<std::optional<IdempotencyClaim>> claimKey(const PlayerSession& session,
                                                     const std::optional<IdempotencyUse>& idempotency,
                                                     std::optional<InFlightKeys::Claim>& claim);

    Storage& storage_;
    ServiceSettings settings_;
    Credentials credentials_;
    std::string secretFingerprint_;
    const Clock& clock_;
    LeaderboardCache cache_;
    SessionCache sessions_;
    InFlightKeys inFlight_;
    VerifiedGames games_;
    HealthCheck health_;
    // Null where the limit is off.
    std::unique_ptr<RateLimiter> accountLimiter_;
    std::unique_ptr<RateLimiter> clientLimiter_;
    std::unique_ptr<RateLimiter> playerLimiter_;
};

}  // namespace bp::server
