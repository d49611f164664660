// Version-checked cache of the first leaderboard places.
#include "server/service/leaderboard_cache.h"

namespace bp::server {

std::shared_ptr<const LeaderboardCache::Rows> LeaderboardCache::top(const std::string& statistic) {
    // Read the version before the rows: rows read afterwards are at least that new.
    const std::int64_t version = storage_.leaderboardVersion(statistic);
    const UtcTime now = clock_.nowUtc();
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(statistic);
        if (it != entries_.end() && it->second.version == version && now - it->second.fetched < ttl_) {
            storage_.metrics().leaderboardCacheLookup(true);
            return it->second.rows;
        }
    }
    storage_.metrics().leaderboardCacheLookup(false);
    auto rows = std::make_shared<const Rows>(storage_.leaderboard(statistic, 0, kCachedPlaces));
    std::lock_guard lock(mutex_);
    entries_[statistic] = Entry{version, now, rows};
    return rows;
}

}  // namespace bp::server
