// PostgreSQL schema, run under an advisory lock so instances starting at once create it once.
// A bulk import drops the rank triggers and counts what it loaded once, when the schema is
// made again.
#include "server/storage/schema.h"

namespace bp::server {

const char* const kPostgresSchema = R"sql(
SELECT pg_advisory_xact_lock(7172632);
CREATE TABLE IF NOT EXISTS players(
  id BIGSERIAL PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  custom_id_hash BYTEA NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  language TEXT,
  created_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash BYTEA PRIMARY KEY,
  player_id BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS statistic_values(
  player_id BIGINT NOT NULL,
  statistic TEXT NOT NULL,
  value INTEGER NOT NULL,
  reached_seq BIGINT NOT NULL,
  PRIMARY KEY(player_id, statistic));
CREATE INDEX IF NOT EXISTS statistic_ranking ON statistic_values(statistic, value DESC, reached_seq ASC);
CREATE TABLE IF NOT EXISTS leaderboard_versions(
  statistic TEXT PRIMARY KEY,
  version BIGINT NOT NULL);
CREATE SEQUENCE IF NOT EXISTS reached_seq;
CREATE TABLE IF NOT EXISTS balances(
  player_id BIGINT NOT NULL,
  currency TEXT NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY(player_id, currency));
CREATE TABLE IF NOT EXISTS currency_ledger(
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL,
  currency TEXT NOT NULL,
  change INTEGER NOT NULL,
  balance_after INTEGER NOT NULL,
  reason TEXT NOT NULL,
  created_ms BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_by_player ON currency_ledger(player_id, currency);
CREATE TABLE IF NOT EXISTS idempotency_keys(
  player_id BIGINT NOT NULL,
  key TEXT NOT NULL,
  request_hash BYTEA NOT NULL,
  outcome INTEGER NOT NULL,
  balance INTEGER NOT NULL,
  change INTEGER NOT NULL,
  created_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, key));
CREATE INDEX IF NOT EXISTS idempotency_by_age ON idempotency_keys(created_ms);
-- A statistics post's answer (its stored values); added after the table first shipped. Looked
-- up first: ALTER TABLE locks the table even when the column is there, and instances start
-- while others serve.
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()
                 AND table_name = 'idempotency_keys' AND column_name = 'answer') THEN
    ALTER TABLE idempotency_keys ADD COLUMN answer TEXT NOT NULL DEFAULT '';
  END IF;
END $$;
CREATE TABLE IF NOT EXISTS deployment(
  name TEXT PRIMARY KEY,
  value BYTEA NOT NULL);

CREATE TABLE IF NOT EXISTS rank_counts(
  statistic TEXT NOT NULL,
  level INTEGER NOT NULL,
  prefix BIGINT NOT NULL,
  count BIGINT NOT NULL,
  PRIMARY KEY(statistic, level, prefix));
-- A database from before rank counts: count what it holds, once.
INSERT INTO rank_counts(statistic, level, prefix, count)
  SELECT statistic, level, (value::bigint + 2147483648) >> (28 - 4 * level), count(*)
  FROM statistic_values CROSS JOIN (VALUES (1), (2), (3), (4), (5)) AS levels(level)
  WHERE NOT EXISTS (SELECT 1 FROM rank_counts)
  GROUP BY 1, 2, 3;

-- Adds each delta to the blocks of its entry, then bumps the version of every statistic where
-- an entry is not behind the 100th place after the change. Rows are locked in key order, so
-- concurrent writers cannot deadlock on them. An entry with 100 others in higher top-level
-- blocks is behind the 100th place without a look at the ranking index.
CREATE OR REPLACE FUNCTION statistic_entries_moved(statistics TEXT[], vals INTEGER[], seqs BIGINT[], deltas INTEGER[])
RETURNS void LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
  bumped TEXT[] := '{}';
  ahead BIGINT;
  hundredth RECORD;
BEGIN
  INSERT INTO rank_counts AS r(statistic, level, prefix, count)
    SELECT e.statistic, l.level, (e.value::bigint + 2147483648) >> (28 - 4 * l.level), sum(e.delta)
    FROM unnest(statistics, vals, deltas) AS e(statistic, value, delta)
    CROSS JOIN (VALUES (1), (2), (3), (4), (5)) AS l(level)
    GROUP BY 1, 2, 3 HAVING sum(e.delta) <> 0 ORDER BY 1, 2, 3
    ON CONFLICT (statistic, level, prefix) DO UPDATE SET count = r.count + excluded.count;
  FOR i IN 1 .. coalesce(array_length(statistics, 1), 0) LOOP
    CONTINUE WHEN statistics[i] = ANY(bumped);
    SELECT coalesce(sum(count), 0) INTO ahead FROM rank_counts
      WHERE statistic = statistics[i] AND level = 1 AND prefix > (vals[i]::bigint + 2147483648) >> 24;
    CONTINUE WHEN ahead >= 100;
    SELECT value, reached_seq INTO hundredth FROM statistic_values WHERE statistic = statistics[i]
      ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99;
    IF hundredth IS NULL OR vals[i] > hundredth.value OR (vals[i] = hundredth.value AND seqs[i] <= hundredth.reached_seq) THEN
      bumped := bumped || statistics[i];
    END IF;
  END LOOP;
  INSERT INTO leaderboard_versions AS v(statistic, version)
    SELECT DISTINCT b.statistic, 1 FROM unnest(bumped) AS b(statistic) ORDER BY 1
    ON CONFLICT (statistic) DO UPDATE SET version = v.version + 1;
END $$;
-- One trigger call per changed row: statement-level triggers with transition tables cost most of
-- a single-row post in their set-up. An update that keeps the value keeps the entry's place.
CREATE OR REPLACE FUNCTION statistic_values_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM statistic_entries_moved(ARRAY[NEW.statistic], ARRAY[NEW.value], ARRAY[NEW.reached_seq], ARRAY[1]);
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION statistic_values_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM statistic_entries_moved(ARRAY[NEW.statistic, OLD.statistic], ARRAY[NEW.value, OLD.value],
                                  ARRAY[NEW.reached_seq, OLD.reached_seq], ARRAY[1, -1]);
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION statistic_values_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM statistic_entries_moved(ARRAY[OLD.statistic], ARRAY[OLD.value], ARRAY[OLD.reached_seq], ARRAY[-1]);
  RETURN NULL;
END $$;
-- Replaces the statement-level triggers of earlier versions in place, inside the schema's locked
-- transaction, so instances starting together upgrade a database once.
CREATE OR REPLACE TRIGGER statistic_values_added AFTER INSERT ON statistic_values
  FOR EACH ROW EXECUTE FUNCTION statistic_values_added();
CREATE OR REPLACE TRIGGER statistic_values_changed AFTER UPDATE ON statistic_values
  FOR EACH ROW WHEN (OLD.value <> NEW.value) EXECUTE FUNCTION statistic_values_changed();
CREATE OR REPLACE TRIGGER statistic_values_removed AFTER DELETE ON statistic_values
  FOR EACH ROW EXECUTE FUNCTION statistic_values_removed();
)sql";

// Emptied rank counts are filled again by the schema's first-start count.
const char* const kPostgresBulkLoadDrops = R"sql(
DROP TRIGGER IF EXISTS statistic_values_added ON statistic_values;
DROP TRIGGER IF EXISTS statistic_values_changed ON statistic_values;
DROP TRIGGER IF EXISTS statistic_values_removed ON statistic_values;
DROP INDEX IF EXISTS statistic_ranking;
DELETE FROM rank_counts;
)sql";

}  // namespace bp::server
