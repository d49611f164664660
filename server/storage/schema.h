// The tables, indexes and triggers of each engine, created when missing at start.
//
// Ranks: `rank_counts` counts the entries of every statistic by blocks of the biased value
// u = value + 2^31 at three levels (the top 8, 16 and 24 bits of u). Triggers on
// `statistic_values` keep it exact in the statement that changes a value, so a place is
// a sum over at most 3 × 255 sibling blocks plus the entries of the caller's own block of 256
// values. The same triggers bump `leaderboard_versions` when an entry enters, moves within or
// leaves the first 100 places, which keeps every instance's cache of those places exact.
#pragma once

#include <string>

namespace bp::server {

extern const std::string kSqliteSchema;
extern const char* const kPostgresSchema;
// What a bulk load sets aside; running the schema again rebuilds it.
extern const char* const kSqliteBulkLoadDrops;
extern const char* const kPostgresBulkLoadDrops;

}  // namespace bp::server
