// The first places of each leaderboard in memory. A read first asks the storage for the
// leaderboard's version (bumped in the same transaction as any write that touches those
// places), so instances sharing one database never serve stale places; the TTL is only a
// safety net.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server/storage/storage.h"

namespace bp::server {

class LeaderboardCache {
public:
    using Rows = std::vector<LeaderboardRow>;

    LeaderboardCache(Storage& storage, const Clock& clock, std::chrono::milliseconds ttl)
        : storage_(storage), clock_(clock), ttl_(ttl) {}

    // The first kCachedPlaces rows.
    std::shared_ptr<const Rows> top(const std::string& statistic);

private:
    struct Entry {
        std::int64_t version = -1;
        UtcTime fetched;
        std::shared_ptr<const Rows> rows;
    };

    Storage& storage_;
    const Clock& clock_;
    std::chrono::milliseconds ttl_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace bp::server
