// The storage logic once, in SQL common to SQLite and PostgreSQL; the engine supplies
// connections, transactions and the few dialect differences.
#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "server/storage/coalesced_read.h"
#include "server/storage/shared_version_read.h"
#include "server/storage/sql.h"
#include "server/storage/storage.h"

namespace bp::server {

class SqlStorage final : public Storage {
public:
    SqlStorage(std::unique_ptr<SqlEngine> engine, std::unique_ptr<StorageMetrics> metrics);
    ~SqlStorage() override;

    std::optional<Account> findAccount(const std::string& customIdHash) override;
    AccountLogin createAccount(const std::string& customIdHash, const std::string& publicId, UtcTime now,
                               const std::string& secretFingerprint) override;
    void addSession(const std::string& ticketHash, std::int64_t playerId, UtcTime expires, UtcTime now) override;
    std::optional<SessionRecord> findSession(const std::string& ticketHash) override;
    void removeSession(const std::string& ticketHash) override;
    void setDisplayName(std::int64_t playerId, const std::string& name) override;
    void setLanguage(std::int64_t playerId, const std::string& language) override;
    std::map<std::string, std::int32_t> statistics(std::int64_t playerId) override;
    std::vector<std::int32_t> updateStatistics(std::int64_t playerId, const std::vector<StatisticUpdate>& updates) override;
    StatisticsResult updateStatisticsOnce(const StatisticsRequest& request) override;
    std::int64_t leaderboardVersion(const std::string& statistic) override;
    std::optional<std::int64_t> leaderboardVersionInMemory(const std::string& statistic) override;
    bool readVersionsLater(SteadyTime deadline, VersionsThen then) override;
    std::vector<LeaderboardRow> leaderboard(const std::string& statistic, std::int64_t start, int count,
                                            std::optional<std::int64_t> atLeastVersion = std::nullopt) override;
    std::optional<std::int64_t> position(const std::string& statistic, std::int64_t playerId) override;
    std::optional<AroundPage> around(const std::string& statistic, std::int64_t playerId, int span) override;
    std::map<std::string, std::int32_t> balances(std::int64_t playerId) override;
    CurrencyResult changeCurrency(const CurrencyRequest& request) override;
    std::optional<SecretRecord> secretRecord() override;
    SecretRecord claimSecret(const SecretRecord& proposed) override;
    bool rotateSecret(const std::string& from, const SecretRecord& next,
                      const std::function<std::string(const std::string&)>& rekey) override;
    void importPlayers(const std::function<std::vector<ImportedPlayer>()>& nextBatch, const std::string& statistic,
                       UtcTime now) override;
    StorageAudit audit() override;
    void addGame(const GameRecord& game, UtcTime now, int openGamesAtMost) override;
    void refuseResult(const std::string& gameId, UtcTime now, int refusalsAtMost) override;
    std::optional<GameRecord> findGame(const std::string& gameId) override;
    GameResultOutcome finishGame(const GameResultWrite& write) override;
    std::optional<GameReplayRecord> gameReplay(const std::string& gameId) override;
    bool reachable() override;
    const StorageMetrics& metrics() const override { return *metrics_; }

private:
    std::unique_ptr<StorageMetrics> metrics_;
    std::unique_ptr<SqlEngine> engine_;
    // Versions known to be current, kept only when the engine sees every write.
    std::mutex versionsMutex_;
    std::map<std::string, std::int64_t> knownVersions_;
    std::uint64_t forgetCount_ = 0;  // a version read that overlapped a forget is not kept
    // Otherwise each version is read from the database, once for all readers waiting for it.
    std::map<std::string, CoalescedRead> versionReads_;
    // And all of them at once for requests parked on an I/O thread.
    std::unique_ptr<SharedVersionRead> parkedVersionRead_;

    // Hands out a reference into versionReads_. Adding other statistics to a std::map leaves that
    // reference valid, but erasing the entry while someone still waits on it would not.
    CoalescedRead& versionReadOf(const std::string& statistic);
};

}  // namespace bp::server
