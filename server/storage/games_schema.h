// Tables of verified games, created beside the others by both engines: the games as issued
// (a finished one keeps its transcript for replays) and, per player and statistic, the game
// whose result the stored value is. `kept` marks a game some leaderboard entry shows; the rest
// are removed once past their lifetime. A trigger drops an entry's game when its value changes
// (a plain post that beats it), in the statement that changes it.
#pragma once

#include <string>

namespace bp::server {

// Columns added to `games` after its first release: an older table gains them at start.
// `refused_results` counts the results refused so far; `superseded` marks an open game that
// later issues to its player expired (its result is refused as expired).
struct AddedColumn {
    const char* name;
    const char* definition;
};
inline constexpr AddedColumn kGamesAddedColumns[] = {
    {"refused_results", "INTEGER NOT NULL DEFAULT 0"},
    {"superseded", "INTEGER NOT NULL DEFAULT 0"},
};

// The tables in either dialect: `wide` is the 64-bit integer type of ids, seeds and times,
// `keyedOnly` what ends a table that needs no row id besides its primary key, `addColumns`
// what gives an older games table the added columns before the indexes that read them.
inline std::string gamesTables(const std::string& wide, const std::string& keyedOnly, const std::string& addColumns) {
    std::string added;
    for (const AddedColumn& column : kGamesAddedColumns) added += std::string(",\n  ") + column.name + " " + column.definition;
    return "CREATE TABLE IF NOT EXISTS games(\n"
           "  game_id TEXT PRIMARY KEY,\n"
           "  player_id " + wide + " NOT NULL,\n"
           "  statistic TEXT NOT NULL,\n"
           "  seed " + wide + " NOT NULL,\n"
           "  rules_version INTEGER NOT NULL,\n"
           "  larger_start INTEGER NOT NULL,\n"
           "  issued_ms " + wide + " NOT NULL,\n"
           "  expires_ms " + wide + " NOT NULL,\n"
           "  finished_ms " + wide + ",\n"
           "  score INTEGER,\n"
           "  transcript TEXT,\n"
           "  kept INTEGER NOT NULL DEFAULT 0" + added + ");\n" + addColumns +
           "CREATE INDEX IF NOT EXISTS games_to_remove ON games(expires_ms) WHERE kept = 0;\n"
           "CREATE INDEX IF NOT EXISTS games_open_by_player ON games(player_id, issued_ms) "
           "WHERE finished_ms IS NULL AND superseded = 0;\n"
           "CREATE TABLE IF NOT EXISTS verified_values(\n"
           "  player_id " + wide + " NOT NULL,\n"
           "  statistic TEXT NOT NULL,\n"
           "  game_id TEXT NOT NULL,\n"
           "  PRIMARY KEY(player_id, statistic))" + keyedOnly + ";\n";
}

// SQLite cannot add a column only if it is missing: the engine adds them before this script.
inline std::string sqliteGamesSchema() {
    return gamesTables("INTEGER", " WITHOUT ROWID", "") + R"sql(
DROP TRIGGER IF EXISTS statistic_values_unverified;
CREATE TRIGGER statistic_values_unverified AFTER UPDATE OF value ON statistic_values
WHEN OLD.value <> NEW.value BEGIN
  UPDATE games SET kept = 0 WHERE game_id =
    (SELECT game_id FROM verified_values WHERE player_id = NEW.player_id AND statistic = NEW.statistic);
  DELETE FROM verified_values WHERE player_id = NEW.player_id AND statistic = NEW.statistic;
END;
)sql";
}

inline std::string postgresGamesSchema() {
    std::string addColumns;
    for (const AddedColumn& column : kGamesAddedColumns)
        addColumns += std::string("ALTER TABLE games ADD COLUMN IF NOT EXISTS ") + column.name + " " + column.definition + ";\n";
    return gamesTables("BIGINT", "", addColumns) + R"sql(
-- A row trigger, as the rank counts' (statement-level ones set up transition tables on every post).
CREATE OR REPLACE FUNCTION statistic_values_unverified() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  WITH dropped AS (
    DELETE FROM verified_values WHERE player_id = NEW.player_id AND statistic = NEW.statistic RETURNING game_id)
  UPDATE games SET kept = 0 WHERE game_id IN (SELECT game_id FROM dropped);
  RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER statistic_values_unverified AFTER UPDATE ON statistic_values
  FOR EACH ROW WHEN (OLD.value <> NEW.value) EXECUTE FUNCTION statistic_values_unverified();
)sql";
}

}  // namespace bp::server
