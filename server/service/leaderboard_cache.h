// The first places of each leaderboard in memory, with their page answer encoded once per
// version. A read first asks the storage for the leaderboard's version (bumped in the same
// transaction as any write that touches those places), so instances sharing one database never
// serve stale places; the TTL is only a safety net.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "server/storage/storage.h"

namespace bp::server {

struct TopPlaces {
    std::vector<LeaderboardRow> rows;         // the first kCachedPlaces
    std::shared_ptr<const std::string> page;  // the answer that lists all of them from place 0
};

class LeaderboardCache {
public:
    LeaderboardCache(Storage& storage, const Clock& clock, std::chrono::milliseconds ttl)
        : storage_(storage), clock_(clock), ttl_(ttl) {}

    std::shared_ptr<const TopPlaces> top(const std::string& statistic);
    // Without waiting for the database: null unless the storage knows the version in memory and
    // the cached places are of that version.
    std::shared_ptr<const TopPlaces> topInMemory(const std::string& statistic);

private:
    struct Entry {
        std::int64_t version = -1;
        UtcTime fetched;
        std::shared_ptr<const TopPlaces> places;
    };

    // The cached places when they are of `version` and fresh at `now`, else null.
    std::shared_ptr<const TopPlaces> cached(const std::string& statistic, std::int64_t version, UtcTime now);

    Storage& storage_;
    const Clock& clock_;
    std::chrono::milliseconds ttl_;
    std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace bp::server
