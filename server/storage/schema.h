// The tables, indexes and triggers of each engine, created when missing at start.
//
// Ranks: `rank_counts` counts the entries of every statistic by blocks of the biased value
// u = value + 2^31 at five levels: the top 8 bits of u, then 4 more bits per level, down to
// blocks of 256 values (a level's prefix is u >> rankShift(level)). Triggers on
// `statistic_values` keep it exact in the statement that changes a value, so a place is a sum
// over at most 255 top-level and 4 × 15 lower sibling blocks plus the entries of the caller's
// own block of 256 values. The same triggers bump `leaderboard_versions` when an entry enters,
// moves within or leaves the first 100 places, which keeps every instance's cache of those
// places exact. The SQL below spells the shift as (28 - 4 * level) for levels 1 to 5.
#pragma once

#include <string>

namespace bp::server {

inline constexpr int kRankLevels = 5;
constexpr int rankShift(int level) { return 28 - 4 * level; }

extern const std::string kSqliteSchema;
extern const char* const kPostgresSchema;
// What a bulk load sets aside; running the schema again rebuilds it.
extern const char* const kSqliteBulkLoadDrops;
extern const char* const kPostgresBulkLoadDrops;

}  // namespace bp::server
