// SQLite schema. Triggers run in the writer's transaction, so counts and versions commit with
// the value that changed them.
#include "server/storage/schema.h"

namespace bp::server {

const char* const kSqliteSchema = R"sql(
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

CREATE TABLE IF NOT EXISTS rank_counts(
  statistic TEXT NOT NULL,
  level INTEGER NOT NULL,
  prefix INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(statistic, level, prefix)) WITHOUT ROWID;
-- A database from before rank counts: count what it holds, once.
INSERT INTO rank_counts(statistic, level, prefix, count)
  SELECT statistic, level, (value + 2147483648) >> (32 - 8 * level), count(*)
  FROM statistic_values, (SELECT 1 AS level UNION ALL SELECT 2 UNION ALL SELECT 3)
  WHERE NOT EXISTS (SELECT 1 FROM rank_counts)
  GROUP BY statistic, level, (value + 2147483648) >> (32 - 8 * level);

-- The version is bumped unless the entry is behind the 100th place after the change (and,
-- for a change, the old entry was too).
CREATE TRIGGER IF NOT EXISTS statistic_values_added AFTER INSERT ON statistic_values BEGIN
  INSERT INTO rank_counts(statistic, level, prefix, count) VALUES
    (NEW.statistic, 1, (NEW.value + 2147483648) >> 24, 1),
    (NEW.statistic, 2, (NEW.value + 2147483648) >> 16, 1),
    (NEW.statistic, 3, (NEW.value + 2147483648) >> 8, 1)
    ON CONFLICT(statistic, level, prefix) DO UPDATE SET count = count + 1;
  INSERT INTO leaderboard_versions(statistic, version)
    SELECT NEW.statistic, 1 WHERE NOT EXISTS (
      SELECT 1 FROM (SELECT value, reached_seq FROM statistic_values WHERE statistic = NEW.statistic
                     ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99) AS hundredth
      WHERE NEW.value < hundredth.value OR (NEW.value = hundredth.value AND NEW.reached_seq > hundredth.reached_seq))
    ON CONFLICT(statistic) DO UPDATE SET version = version + 1;
END;
CREATE TRIGGER IF NOT EXISTS statistic_values_changed AFTER UPDATE OF value ON statistic_values
WHEN OLD.value <> NEW.value BEGIN
  INSERT INTO rank_counts(statistic, level, prefix, count)
    SELECT NEW.statistic, level, prefix, sum(delta) FROM (
      SELECT 1 AS level, (NEW.value + 2147483648) >> 24 AS prefix, 1 AS delta
      UNION ALL SELECT 2, (NEW.value + 2147483648) >> 16, 1
      UNION ALL SELECT 3, (NEW.value + 2147483648) >> 8, 1
      UNION ALL SELECT 1, (OLD.value + 2147483648) >> 24, -1
      UNION ALL SELECT 2, (OLD.value + 2147483648) >> 16, -1
      UNION ALL SELECT 3, (OLD.value + 2147483648) >> 8, -1)
    WHERE true GROUP BY level, prefix HAVING sum(delta) <> 0
    ON CONFLICT(statistic, level, prefix) DO UPDATE SET count = count + excluded.count;
  INSERT INTO leaderboard_versions(statistic, version)
    SELECT NEW.statistic, 1 WHERE NOT EXISTS (
      SELECT 1 FROM (SELECT value, reached_seq FROM statistic_values WHERE statistic = NEW.statistic
                     ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99) AS hundredth
      WHERE (NEW.value < hundredth.value OR (NEW.value = hundredth.value AND NEW.reached_seq > hundredth.reached_seq))
        AND (OLD.value < hundredth.value OR (OLD.value = hundredth.value AND OLD.reached_seq > hundredth.reached_seq)))
    ON CONFLICT(statistic) DO UPDATE SET version = version + 1;
END;
CREATE TRIGGER IF NOT EXISTS statistic_values_removed AFTER DELETE ON statistic_values BEGIN
  UPDATE rank_counts SET count = count - 1 WHERE statistic = OLD.statistic AND (
    (level = 1 AND prefix = (OLD.value + 2147483648) >> 24) OR
    (level = 2 AND prefix = (OLD.value + 2147483648) >> 16) OR
    (level = 3 AND prefix = (OLD.value + 2147483648) >> 8));
  INSERT INTO leaderboard_versions(statistic, version)
    SELECT OLD.statistic, 1 WHERE NOT EXISTS (
      SELECT 1 FROM (SELECT value, reached_seq FROM statistic_values WHERE statistic = OLD.statistic
                     ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99) AS hundredth
      WHERE OLD.value < hundredth.value OR (OLD.value = hundredth.value AND OLD.reached_seq > hundredth.reached_seq))
    ON CONFLICT(statistic) DO UPDATE SET version = version + 1;
END;
)sql";

// Emptied rank counts are filled again by the schema's first-start count.
const char* const kSqliteBulkLoadDrops = R"sql(
DROP TRIGGER IF EXISTS statistic_values_added;
DROP TRIGGER IF EXISTS statistic_values_changed;
DROP TRIGGER IF EXISTS statistic_values_removed;
DROP INDEX IF EXISTS statistic_ranking;
DELETE FROM rank_counts;
)sql";

}  // namespace bp::server
