// Tables of verified games, created beside the others by both engines: the games as issued
// (a finished one keeps its transcript for replays) and, per player and statistic, the game
// whose result the stored value is. `kept` marks a game some leaderboard entry shows; the rest
// are removed once past their lifetime.
#pragma once

namespace bp::server {

inline constexpr const char* kSqliteGamesSchema = R"sql(
CREATE TABLE IF NOT EXISTS games(
  game_id TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL,
  statistic TEXT NOT NULL,
  seed INTEGER NOT NULL,
  rules_version INTEGER NOT NULL,
  larger_start INTEGER NOT NULL,
  issued_ms INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL,
  finished_ms INTEGER,
  score INTEGER,
  transcript TEXT,
  kept INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS games_to_remove ON games(expires_ms) WHERE kept = 0;
CREATE TABLE IF NOT EXISTS verified_values(
  player_id INTEGER NOT NULL,
  statistic TEXT NOT NULL,
  game_id TEXT NOT NULL,
  PRIMARY KEY(player_id, statistic)) WITHOUT ROWID;
)sql";

inline constexpr const char* kPostgresGamesSchema = R"sql(
CREATE TABLE IF NOT EXISTS games(
  game_id TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL,
  statistic TEXT NOT NULL,
  seed BIGINT NOT NULL,
  rules_version INTEGER NOT NULL,
  larger_start INTEGER NOT NULL,
  issued_ms BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL,
  finished_ms BIGINT,
  score INTEGER,
  transcript TEXT,
  kept INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS games_to_remove ON games(expires_ms) WHERE kept = 0;
CREATE TABLE IF NOT EXISTS verified_values(
  player_id BIGINT NOT NULL,
  statistic TEXT NOT NULL,
  game_id TEXT NOT NULL,
  PRIMARY KEY(player_id, statistic));
)sql";

}  // namespace bp::server
