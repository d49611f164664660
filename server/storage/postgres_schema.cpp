// PostgreSQL schema, run under an advisory lock so instances starting at once create it once.
// Statement-level triggers see all rows a statement changed, so a bulk import updates the
// rank counts with one aggregated statement instead of one per row.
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
-- concurrent writers cannot deadlock on them.
CREATE OR REPLACE FUNCTION statistic_entries_moved(statistics TEXT[], vals INTEGER[], seqs BIGINT[], deltas INTEGER[])
RETURNS void LANGUAGE plpgsql AS $$
#variable_conflict use_column
BEGIN
  INSERT INTO rank_counts AS r(statistic, level, prefix, count)
    SELECT e.statistic, l.level, (e.value::bigint + 2147483648) >> (28 - 4 * l.level), sum(e.delta)
    FROM unnest(statistics, vals, deltas) AS e(statistic, value, delta)
    CROSS JOIN (VALUES (1), (2), (3), (4), (5)) AS l(level)
    GROUP BY 1, 2, 3 HAVING sum(e.delta) <> 0 ORDER BY 1, 2, 3
    ON CONFLICT (statistic, level, prefix) DO UPDATE SET count = r.count + excluded.count;
  INSERT INTO leaderboard_versions AS v(statistic, version)
    SELECT s.statistic, 1 FROM (SELECT DISTINCT statistic FROM unnest(statistics) AS u(statistic)) AS s
    LEFT JOIN LATERAL (SELECT value, reached_seq FROM statistic_values WHERE statistic = s.statistic
                       ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET 99) AS hundredth ON true
    WHERE hundredth.value IS NULL OR EXISTS (
      SELECT 1 FROM unnest(statistics, vals, seqs) AS e(statistic, value, seq)
      WHERE e.statistic = s.statistic
        AND (e.value > hundredth.value OR (e.value = hundredth.value AND e.seq <= hundredth.reached_seq)))
    ORDER BY s.statistic
    ON CONFLICT (statistic) DO UPDATE SET version = v.version + 1;
END $$;
CREATE OR REPLACE FUNCTION statistic_values_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM statistic_entries_moved(array_agg(statistic), array_agg(value), array_agg(reached_seq), array_agg(1))
    FROM new_rows HAVING count(*) > 0;
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION statistic_values_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM statistic_entries_moved(array_agg(c.statistic), array_agg(c.value), array_agg(c.reached_seq), array_agg(c.delta))
    FROM (SELECT n.statistic, n.value, n.reached_seq, 1 AS delta
            FROM new_rows n JOIN old_rows o ON o.player_id = n.player_id AND o.statistic = n.statistic
            WHERE n.value <> o.value
          UNION ALL
          SELECT o.statistic, o.value, o.reached_seq, -1
            FROM new_rows n JOIN old_rows o ON o.player_id = n.player_id AND o.statistic = n.statistic
            WHERE n.value <> o.value) AS c
    HAVING count(*) > 0;
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION statistic_values_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM statistic_entries_moved(array_agg(statistic), array_agg(value), array_agg(reached_seq), array_agg(-1))
    FROM old_rows HAVING count(*) > 0;
  RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER statistic_values_added AFTER INSERT ON statistic_values
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION statistic_values_added();
CREATE OR REPLACE TRIGGER statistic_values_changed AFTER UPDATE ON statistic_values
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION statistic_values_changed();
CREATE OR REPLACE TRIGGER statistic_values_removed AFTER DELETE ON statistic_values
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION statistic_values_removed();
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
