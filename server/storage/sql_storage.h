// The storage logic once, in SQL common to SQLite and PostgreSQL; the engine supplies
// connections, transactions and the few dialect differences.
#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "server/storage/sql.h"
#include "server/storage/storage.h"

namespace bp::server {

class SqlStorage final : public Storage {
public:
    explicit SqlStorage(std::unique_ptr<SqlEngine> engine) : engine_(std::move(engine)) {}

    std::optional<Account> findAccount(const std::string& customIdHash) override;
    AccountLogin createAccount(const std::string& customIdHash, const std::string& publicId, UtcTime now) override;
    void addSession(const std::string& ticketHash, std::int64_t playerId, UtcTime expires, UtcTime now) override;
    std::optional<SessionRecord> findSession(const std::string& ticketHash) override;
    void removeSession(const std::string& ticketHash) override;
    void setDisplayName(std::int64_t playerId, const std::string& name) override;
    void setLanguage(std::int64_t playerId, const std::string& language) override;
    std::map<std::string, std::int32_t> statistics(std::int64_t playerId) override;
    std::vector<std::int32_t> updateStatistics(std::int64_t playerId, const std::vector<StatisticUpdate>& updates) override;
    std::int64_t leaderboardVersion(const std::string& statistic) override;
    std::vector<LeaderboardRow> leaderboard(const std::string& statistic, std::int64_t start, int count) override;
    std::optional<std::int64_t> position(const std::string& statistic, std::int64_t playerId) override;
    std::map<std::string, std::int32_t> balances(std::int64_t playerId) override;
    CurrencyResult changeCurrency(const CurrencyRequest& request) override;
    void importPlayers(const std::vector<ImportedPlayer>& players, const std::string& statistic, UtcTime now) override;
    StorageAudit audit() override;
    void addGame(const GameRecord& game, UtcTime now) override;
    std::optional<GameRecord> findGame(const std::string& gameId) override;
    GameResultOutcome finishGame(const GameResultWrite& write) override;
    std::optional<GameReplayRecord> gameReplay(const std::string& gameId) override;

private:
    // One statistic update inside a write: the stored value after it. `verifiedGame` is the
    // game whose replayed score `update` is (nullptr for a plain post); leaderboards whose
    // cached places change are added to `touched`.
    std::int32_t applyStatistic(SqlSession& session, std::int64_t playerId, const StatisticUpdate& update,
                                const std::string* verifiedGame, std::set<std::string>& touched);
    void setVerifiedGame(SqlSession& session, std::int64_t playerId, const std::string& statistic,
                         const std::string* gameId);
    CurrencyOutcome applyChange(SqlSession& session, const CurrencyRequest& request);
    // After a committed write that bumped these leaderboards' versions.
    void forgetVersions(const std::set<std::string>& statistics);

    std::unique_ptr<SqlEngine> engine_;
    // Versions known to be current, kept only when the engine sees every write.
    std::mutex versionsMutex_;
    std::map<std::string, std::int64_t> knownVersions_;
    std::uint64_t forgetCount_ = 0;  // a version read that overlapped a forget is not kept
};

}  // namespace bp::server
