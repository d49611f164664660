// Version-checked cache of the first leaderboard places.
#include "server/service/leaderboard_cache.h"

#include "server/service/leaderboard_page.h"

namespace bp::server {

std::shared_ptr<const TopPlaces> LeaderboardCache::cached(const std::string& statistic, std::int64_t version, UtcTime now) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(statistic);
    if (it == entries_.end() || it->second.version != version || now - it->second.fetched >= ttl_) return nullptr;
    return it->second.places;
}

std::shared_ptr<const TopPlaces> LeaderboardCache::top(const std::string& statistic) {
    // Read the version before the rows: rows read afterwards are at least that new.
    const std::int64_t version = storage_.leaderboardVersion(statistic);
    const UtcTime now = clock_.nowUtc();
    if (auto places = cached(statistic, version, now)) {
        storage_.metrics().leaderboardCacheLookup(true);
        return places;
    }
    storage_.metrics().leaderboardCacheLookup(false);
    auto places = std::make_shared<TopPlaces>();
    places->rows = storage_.leaderboard(statistic, 0, kCachedPlaces, version);
    places->page = std::make_shared<const std::string>(leaderboardPageJson(places->rows, 0, 0, places->rows.size()));
    std::lock_guard lock(mutex_);
    // A slower reader of an older version must not replace a newer entry.
    auto& entry = entries_[statistic];
    if (entry.version <= version) entry = Entry{version, now, places};
    return places;
}

std::shared_ptr<const TopPlaces> LeaderboardCache::topInMemory(const std::string& statistic) {
    const auto version = storage_.leaderboardVersionInMemory(statistic);
    if (!version) return nullptr;
    auto places = cached(statistic, *version, clock_.nowUtc());
    if (places) storage_.metrics().leaderboardCacheLookup(true);
    return places;
}

}  // namespace bp::server
