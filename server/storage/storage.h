// What the service needs from its database: accounts, sessions, statistics and their
// leaderboards, balances with a ledger, idempotency records, and verified games.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "server/core/config.h"
#include "server/core/rules.h"
#include "server/storage/shared_version_read.h"
#include "server/storage/storage_metrics.h"

namespace bp::server {

// Leaderboard places kept in the read cache; writes that touch them bump the version.
inline constexpr int kCachedPlaces = 100;

struct Account {
    std::int64_t id = 0;
    std::string publicId;
};

struct AccountLogin {
    Account account;
    bool created = false;
};

struct SessionRecord {
    Account account;
    UtcTime expires;
};

struct StatisticUpdate {
    std::string name;
    Aggregation aggregation = Aggregation::Max;
    std::int32_t value = 0;
};

struct LeaderboardRow {
    std::string publicId;
    std::string displayName;
    std::int32_t value = 0;
    std::string gameId;  // the verified game whose result the value is; empty when unverified
};

// A player's place with the entries next to it, nearest first on each side.
struct AroundPage {
    std::int64_t place = 0;  // 0-based
    std::vector<LeaderboardRow> ahead;
    LeaderboardRow own;
    std::vector<LeaderboardRow> behind;
};

struct IdempotencyClaim {
    std::string key;
    std::string requestHash;  // of method, path and body
    std::chrono::seconds window{24 * 3600};
};

struct StatisticsResult {
    enum class Kind { Done, Replayed, KeyReused, InProgress };
    Kind kind = Kind::Done;
    std::vector<std::int32_t> stored;  // Done, Replayed: the stored value of each update's statistic
};

struct CurrencyRequest {
    std::int64_t playerId = 0;
    CurrencyConfig currency;
    CurrencyDirection direction = CurrencyDirection::Add;
    std::int32_t amount = 0;
    UtcTime now;
    std::optional<IdempotencyClaim> idempotency;
};

// A statistics post under an Idempotency-Key: applied once, its first answer kept for repeats.
struct StatisticsRequest {
    std::int64_t playerId = 0;
    std::vector<StatisticUpdate> updates;
    UtcTime now;
    IdempotencyClaim idempotency;
};

struct CurrencyResult {
    enum class Kind { Done, Replayed, KeyReused, InProgress };
    Kind kind = Kind::Done;
    CurrencyOutcome outcome;
};

// A verified game as issued to one player; `finished` once its result is recorded.
struct GameRecord {
    std::string gameId;
    std::int64_t playerId = 0;
    std::string statistic;
    std::uint64_t seed = 0;
    int rulesVersion = 0;
    bool largerStart = false;
    UtcTime issued;
    UtcTime expires;
    std::optional<UtcTime> finished;
    std::int32_t score = 0;  // the replayed score, once finished with one
    std::string transcript;  // once finished with a score
    int refusedResults = 0;
    // A later issue to its player expired it while it was open: its result is refused as expired.
    bool superseded = false;
};

// A checked result: the replayed score goes into the statistic as the game's own.
struct GameResultWrite {
    std::string gameId;
    std::int64_t playerId = 0;
    StatisticUpdate update;  // the replayed score with the statistic's aggregation
    std::string transcript;
    UtcTime now;
    std::optional<IdempotencyClaim> idempotency;
};

struct GameResultOutcome {
    enum class Kind { Recorded, Replayed, NotFound, Finished, Expired, KeyReused, InProgress };
    Kind kind = Kind::Recorded;
    std::int32_t score = 0;   // Recorded, Replayed: the result's score
    std::int32_t stored = 0;  // Recorded, Replayed: the statistic's stored value after it
};

// A finished game with the player who played it, for its replay.
struct GameReplayRecord {
    GameRecord game;
    std::string publicId;
    std::string displayName;
};

struct ImportedPlayer {
    std::string publicId;
    std::string customIdHash;
    std::string displayName;
    std::int32_t value = 0;
};

// The deployment's secret as its database knows it: never the secret, only a fingerprint, and
// the inner key of the custom-ID hashes sealed under the secret once it has been rotated.
struct SecretRecord {
    std::string fingerprint;
    int generation = 0;               // rotations so far
    std::string sealedIdKey;          // empty in generation 0, where the secret is that key
    std::string previousFingerprint;  // of the secret rotated from; empty before any rotation
    UtcTime previousAcceptedUntil{};  // tickets of that secret stay valid until then
};

struct StorageAudit {
    std::string databaseProblem;  // empty when the engine's own check passes
    std::int64_t balancesOffLedger = 0;  // balances that differ from their ledger's sum
    std::int64_t balancesNegative = 0;
    std::int64_t rankBlocksOff = 0;  // rank-count blocks that differ from the values they count
};

class Storage {
public:
    virtual ~Storage() = default;

    virtual std::optional<Account> findAccount(const std::string& customIdHash) = 0;
    // Creates the account, or returns the existing one with `created` false. StorageError, with
    // nothing created, when the database records a secret whose fingerprint is not
    // `secretFingerprint` (the hash was made under a secret rotated away meanwhile).
    virtual AccountLogin createAccount(const std::string& customIdHash, const std::string& publicId, UtcTime now,
                                       const std::string& secretFingerprint) = 0;

    // Also removes a few expired sessions, so they never pile up.
    virtual void addSession(const std::string& ticketHash, std::int64_t playerId, UtcTime expires, UtcTime now) = 0;
    virtual std::optional<SessionRecord> findSession(const std::string& ticketHash) = 0;
    virtual void removeSession(const std::string& ticketHash) = 0;

    virtual void setDisplayName(std::int64_t playerId, const std::string& name) = 0;
    virtual void setLanguage(std::int64_t playerId, const std::string& language) = 0;

    virtual std::map<std::string, std::int32_t> statistics(std::int64_t playerId) = 0;
    // Applies the updates in order in one transaction; returns the stored value after each.
    // Updates that change nothing may be answered without a write.
    virtual std::vector<std::int32_t> updateStatistics(std::int64_t playerId,
                                                       const std::vector<StatisticUpdate>& updates) = 0;
    // The same under an idempotency key: a repeat within the key's window changes nothing and
    // gets the first answer's values.
    virtual StatisticsResult updateStatisticsOnce(const StatisticsRequest& request) = 0;

    // Changes whenever a committed write may have changed the first kCachedPlaces places.
    virtual std::int64_t leaderboardVersion(const std::string& statistic) = 0;
    // The same without touching the database, where this process sees every write and still
    // knows the version; nullopt otherwise. Never blocks on I/O.
    virtual std::optional<std::int64_t> leaderboardVersionInMemory(const std::string& statistic) = 0;
    // Where the version must be read: without blocking, calls `then` once, on a thread of the
    // storage, with every version from a read that began after this call; inside FreshVersions of
    // what it found, leaderboardVersionInMemory answers from it. false (and no call) where
    // leaderboardVersionInMemory needs no read.
    virtual bool readVersionsLater(SteadyTime deadline, VersionsThen then) = 0;
    // Places from `start` on; the cost does not grow with `start`. Read from a replica where
    // there is one within its staleness bound, and with `atLeastVersion` only from one that has
    // the leaderboard's version that far (else from the primary).
    virtual std::vector<LeaderboardRow> leaderboard(const std::string& statistic, std::int64_t start, int count,
                                                    std::optional<std::int64_t> atLeastVersion = std::nullopt) = 0;
    // 0-based place of the player, nullopt without a value; the cost does not grow with the place.
    virtual std::optional<std::int64_t> position(const std::string& statistic, std::int64_t playerId) = 0;
    // The player's place with up to `span` entries on each side, read at one moment.
    virtual std::optional<AroundPage> around(const std::string& statistic, std::int64_t playerId, int span) = 0;

    // Issues a game; also removes a few games past their lifetime that no leaderboard entry
    // shows, so they never pile up.
    // the player's oldest open games beyond `openGamesAtMost` (the new one included) are
    // superseded.
    virtual void addGame(const GameRecord& game, UtcTime now, int openGamesAtMost) = 0;
    // Counts one refused result of an open game; the game is finished without a score once it
    // has taken `refusalsAtMost`.
    virtual void refuseResult(const std::string& gameId, UtcTime now, int refusalsAtMost) = 0;
    virtual std::optional<GameRecord> findGame(const std::string& gameId) = 0;
    // In one transaction, if the game is the player's, open and not expired: records the result,
    // applies the update as the game's (the entry is verified when the value is its score) and
    // the idempotency key. Anything else changes nothing.
    virtual GameResultOutcome finishGame(const GameResultWrite& write) = 0;
    // From a replica where there is one within its staleness bound and it has the game.
    virtual std::optional<GameReplayRecord> gameReplay(const std::string& gameId) = 0;

    // Stored balances only; a currency never touched has no entry.
    virtual std::map<std::string, std::int32_t> balances(std::int64_t playerId) = 0;
    virtual CurrencyResult changeCurrency(const CurrencyRequest& request) = 0;

    virtual std::optional<SecretRecord> secretRecord() = 0;
    // Records `proposed` unless the database already holds a record; returns the one it holds.
    virtual SecretRecord claimSecret(const SecretRecord& proposed) = 0;
    // In one transaction, if the recorded fingerprint is still `from`: every custom-ID hash h
    // becomes rekey(h) and `next` is recorded. False, with nothing changed, otherwise.
    virtual bool rotateSecret(const std::string& from, const SecretRecord& next,
                              const std::function<std::string(const std::string&)>& rekey) = 0;

    // Bulk load for seeding benchmark databases: players from `nextBatch` until it gives none.
    // The ranking index, the rank counts and the triggers are rebuilt once at the end, so no
    // instance may serve the database meanwhile.
    virtual void importPlayers(const std::function<std::vector<ImportedPlayer>()>& nextBatch, const std::string& statistic,
                               UtcTime now) = 0;

    virtual StorageAudit audit() = 0;

    // False while the database does not answer or take writes in time.
    virtual bool reachable() = 0;

    virtual const StorageMetrics& metrics() const = 0;
};

}  // namespace bp::server
