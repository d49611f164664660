// SQLite schema. Triggers run in the writer's transaction, so counts and versions commit with
// the value that changed them. With one writer, the 100th place can be recorded instead of
// found again for every post (which took a fifth of the writer's time).
#include "server/storage/schema.h"

#include <string>

#include "server/storage/games_schema.h"

namespace bp::server {

namespace {

const char* const kTables = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  custom_id_hash BLOB NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  language TEXT,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash BLOB PRIMARY KEY,
  player_id INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS statistic_values(
  player_id INTEGER NOT NULL,
  statistic TEXT NOT NULL,
  value INTEGER NOT NULL,
  reached_seq INTEGER NOT NULL,
  PRIMARY KEY(player_id, statistic)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS statistic_ranking ON statistic_values(statistic, value DESC, reached_seq ASC);
CREATE TABLE IF NOT EXISTS leaderboard_versions(
  statistic TEXT PRIMARY KEY,
  version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters(name, value) VALUES('reached_seq', 0);
CREATE TABLE IF NOT EXISTS balances(
  player_id INTEGER NOT NULL,
  currency TEXT NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY(player_id, currency)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS currency_ledger(
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL,
  currency TEXT NOT NULL,
  change INTEGER NOT NULL,
  balance_after INTEGER NOT NULL,
  reason TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_by_player ON currency_ledger(player_id, currency);
CREATE TABLE IF NOT EXISTS idempotency_keys(
  player_id INTEGER NOT NULL,
  key TEXT NOT NULL,
  request_hash BLOB NOT NULL,
  outcome INTEGER NOT NULL,
  balance INTEGER NOT NULL,
  change INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, key)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idempotency_by_age ON idempotency_keys(created_ms);
CREATE TABLE IF NOT EXISTS deployment(
  name TEXT PRIMARY KEY,
  value BLOB NOT NULL) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS leaderboard_thresholds(
  statistic TEXT PRIMARY KEY,
  value INTEGER NOT NULL,
  reached_seq INTEGER NOT NULL) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS rank_counts(
  statistic TEXT NOT NULL,
  level INTEGER NOT NULL,
  prefix INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(statistic, level, prefix)) WITHOUT ROWID;
-- A database from before rank counts: count what it holds, once.
INSERT INTO rank_counts(statistic, level, prefix, count)
  SELECT statistic, level, (value + 2147483648) >> (28 - 4 * level), count(*)
  FROM statistic_values, (SELECT 1 AS level UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5)
  WHERE NOT EXISTS (SELECT 1 FROM rank_counts)
  GROUP BY statistic, level, (value + 2147483648) >> (28 - 4 * level);

)sql";

// True when the entry `e` (NEW or OLD) ranks behind the recorded 100th place.
std::string behindHundredth(const std::string& e) {
    return "EXISTS (SELECT 1 FROM leaderboard_thresholds t WHERE t.statistic = " + e + ".statistic AND (" + e +
           ".value < t.value OR (" + e + ".value = t.value AND " + e + ".reached_seq > t.reached_seq)))";
}

// Bumps the version when an entry is not behind the recorded 100th place, and then records the
// 100th place again. Only a change among the first 100 places moves the 100th, and each such
// change comes through here, so the record stays exact without a scan of the top for every post.
std::string versionUpkeep(const std::string& statistic, const std::string& touched) {
    return "INSERT INTO leaderboard_versions(statistic, version) SELECT " + statistic + ", 1 WHERE " + touched +
           " ON CONFLICT(statistic) DO UPDATE SET version = version + 1;\n"
           "INSERT INTO leaderboard_thresholds(statistic, value, reached_seq) SELECT " + statistic +
           ", value, reached_seq FROM (SELECT value, reached_seq FROM statistic_values WHERE statistic = " + statistic +
           " ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99) WHERE " + touched +
           " ON CONFLICT(statistic) DO UPDATE SET value = excluded.value, reached_seq = excluded.reached_seq;\n";
}

// Counts for the block levels of `e`, each changed by `delta`, as rows (level, prefix, delta).
std::string blocksOf(const std::string& e, int delta) {
    std::string rows;
    for (int level = 1; level <= kRankLevels; ++level) {
        rows += std::string(rows.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(level) + " AS level, (" + e +
                ".value + 2147483648) >> " + std::to_string(rankShift(level)) + " AS prefix, " + std::to_string(delta) +
                " AS delta";
    }
    return rows;
}

std::string rankCountUpkeep(const std::string& statistic, const std::string& blocks) {
    return "INSERT INTO rank_counts(statistic, level, prefix, count) SELECT " + statistic +
           ", level, prefix, sum(delta) FROM (" + blocks +
           ") WHERE true GROUP BY level, prefix HAVING sum(delta) <> 0 "
           "ON CONFLICT(statistic, level, prefix) DO UPDATE SET count = count + excluded.count;\n";
}

// Triggers are made again at every start, so a new definition replaces an old one.
std::string triggers() {
    const std::string added = behindHundredth("NEW");
    const std::string stayedBehind = "NOT (" + behindHundredth("NEW") + " AND " + behindHundredth("OLD") + ")";
    const std::string removed = "NOT " + behindHundredth("OLD");
    return "DROP TRIGGER IF EXISTS statistic_values_added;\n"
           "CREATE TRIGGER statistic_values_added AFTER INSERT ON statistic_values BEGIN\n" +
           rankCountUpkeep("NEW.statistic", blocksOf("NEW", 1)) + versionUpkeep("NEW.statistic", "NOT " + added) +
           "END;\n"
           "DROP TRIGGER IF EXISTS statistic_values_changed;\n"
           "CREATE TRIGGER statistic_values_changed AFTER UPDATE OF value ON statistic_values "
           "WHEN OLD.value <> NEW.value BEGIN\n" +
           rankCountUpkeep("NEW.statistic", blocksOf("NEW", 1) + " UNION ALL " + blocksOf("OLD", -1)) +
           versionUpkeep("NEW.statistic", stayedBehind) +
           "END;\n"
           "DROP TRIGGER IF EXISTS statistic_values_removed;\n"
           "CREATE TRIGGER statistic_values_removed AFTER DELETE ON statistic_values BEGIN\n" +
           rankCountUpkeep("OLD.statistic", blocksOf("OLD", -1)) + versionUpkeep("OLD.statistic", removed) +
           // With fewer than 100 entries left there is no 100th place.
           "DELETE FROM leaderboard_thresholds WHERE statistic = OLD.statistic AND NOT EXISTS (SELECT 1 FROM "
           "statistic_values WHERE statistic = OLD.statistic ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99);\n"
           "END;\n";
}

}  // namespace

const std::string kSqliteSchema = std::string(kTables) + sqliteGamesSchema() + triggers();

// Emptied rank counts are filled again by the schema's first-start count.
const char* const kSqliteBulkLoadDrops = R"sql(
DROP TRIGGER IF EXISTS statistic_values_added;
DROP TRIGGER IF EXISTS statistic_values_changed;
DROP TRIGGER IF EXISTS statistic_values_removed;
DROP INDEX IF EXISTS statistic_ranking;
DELETE FROM rank_counts;
DELETE FROM leaderboard_thresholds;
)sql";

}  // namespace bp::server
