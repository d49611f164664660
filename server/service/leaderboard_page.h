// Leaderboard rows as the API's entries and as the text of a page answer: the one place where a
// stored row becomes an entry, so a field added to both is added here once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/model.h"
#include "server/storage/storage.h"

namespace bp::server {

api::LeaderboardEntry leaderboardEntry(const LeaderboardRow& row, std::int64_t position);

// The page of up to `count` rows from rows[from], the first at place `firstPosition`.
std::vector<api::LeaderboardEntry> leaderboardEntries(const std::vector<LeaderboardRow>& rows, std::int64_t firstPosition,
                                                      std::size_t from, std::size_t count);
std::string leaderboardPageJson(const std::vector<LeaderboardRow>& rows, std::int64_t firstPosition, std::size_t from,
                                std::size_t count);

}  // namespace bp::server
