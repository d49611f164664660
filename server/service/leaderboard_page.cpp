// Entries through the API model's own encoder.
#include "server/service/leaderboard_page.h"

#include "api/json_form.h"

namespace bp::server {

// Stored rows become API entries here, and a page's text is those entries run through the API
// encoder. A row holds no place, so the caller passes the first one and the places count up from
// it. The flag before the game id is true exactly when the row carries a game id.
api::LeaderboardEntry leaderboardEntry(const LeaderboardRow& row, std::int64_t position) {
    return {position, row.publicId, row.displayName, row.value, !row.gameId.empty(), row.gameId};
}

std::vector<api::LeaderboardEntry> leaderboardEntries(const std::vector<LeaderboardRow>& rows, std::int64_t firstPosition,
                                                      std::size_t from, std::size_t count) {
    std::vector<api::LeaderboardEntry> entries;
    // Past the end, the guard keeps the unsigned subtraction from wrapping: 100 rows from 90 with
    // count 20 reserve 10, from 120 none.
    entries.reserve(std::min(count, rows.size() > from ? rows.size() - from : 0));
    for (std::size_t i = from; i < rows.size() && i < from + count; ++i)
        entries.push_back(leaderboardEntry(rows[i], firstPosition + static_cast<std::int64_t>(i - from)));
    return entries;
}

std::string leaderboardPageJson(const std::vector<LeaderboardRow>& rows, std::int64_t firstPosition, std::size_t from,
                                std::size_t count) {
    return api::toJson(api::LeaderboardPage{leaderboardEntries(rows, firstPosition, from, count)});
}

}  // namespace bp::server
