// Sharded by ticket so that threads looking up different players rarely meet on one lock.
#include "server/service/session_cache.h"

#include <algorithm>

namespace bp::server {

// Holds confirmed sessions in 16 shards, each with its own lock, entries and count of forgets.
// After a miss in find, a caller takes the count, asks the database and passes the count to
// remember, which drops the session if a forget came between. The capacity is split evenly,
// 200,000 giving 12,500 per shard, and a shard holds at least one.
SessionCache::SessionCache(std::chrono::milliseconds ttl, std::size_t capacity)
    : ttl_(ttl), capacityPerShard_(std::max<std::size_t>(1, capacity / kShards)) {}

SessionCache::Shard& SessionCache::shardOf(std::string_view ticket) const {
    return shards_[TicketHash{}(ticket) % kShards];
}

std::optional<PlayerSession> SessionCache::find(std::string_view ticket, UtcTime now) const {
    if (ttl_.count() == 0) return std::nullopt;
    Shard& shard = shardOf(ticket);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(ticket);
    if (it == shard.entries.end() || now >= it->second.freshUntil || now >= it->second.validUntil) return std::nullopt;
    return it->second.session;
}

std::uint64_t SessionCache::forgetsSoFar(std::string_view ticket) const {
    Shard& shard = shardOf(ticket);
    std::lock_guard lock(shard.mutex);
    return shard.forgets;
}

void SessionCache::remember(const PlayerSession& session, UtcTime validUntil, UtcTime now, std::uint64_t forgetsBefore) {
    if (ttl_.count() == 0) return;
    Shard& shard = shardOf(session.ticket);
    std::lock_guard lock(shard.mutex);
    // The count belongs to the shard, so a logout of another ticket there also voids this; the
    // cost is one more database read.
    if (shard.forgets != forgetsBefore) return;
    if (shard.entries.size() >= capacityPerShard_) {
        std::erase_if(shard.entries, [now](const auto& item) {
            return now >= item.second.freshUntil || now >= item.second.validUntil;
        });
        // Still full of fresh entries: any one may go, it is only asked for again.
        if (shard.entries.size() >= capacityPerShard_) shard.entries.erase(shard.entries.begin());
    }
    shard.entries.insert_or_assign(session.ticket, Entry{session, validUntil, now + ttl_});
}

void SessionCache::forget(std::string_view ticket) {
    Shard& shard = shardOf(ticket);
    std::lock_guard lock(shard.mutex);
    // Counted even when no entry exists, since another thread may be about to remember this very
    // ticket.
    ++shard.forgets;
    if (const auto it = shard.entries.find(ticket); it != shard.entries.end()) shard.entries.erase(it);
}

}  // namespace bp::server
