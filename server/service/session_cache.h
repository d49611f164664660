// Sessions found valid recently, by ticket, so a request with a known ticket needs neither the
// MAC check nor a database read. The instance that takes a logout forgets the ticket at once;
// other instances on the same database believe an entry for at most the time-to-live.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/clock.h"
#include "server/storage/storage.h"

namespace bp::server {

struct PlayerSession {
    Account account;
    std::string ticketKey;  // what the database stores for the ticket
    std::string ticket;     // as the client sent it
};

class SessionCache {
public:
    // A time-to-live of zero keeps nothing.
    SessionCache(std::chrono::milliseconds ttl, std::size_t capacity);

    // The session of `ticket` while its entry is fresh and the ticket still valid at `now`.
    std::optional<PlayerSession> find(std::string_view ticket, UtcTime now) const;
    // Taken before the database is asked about `ticket`: a forget after it voids what it found.
    std::uint64_t forgetsSoFar(std::string_view ticket) const;
    // Remembers a session the database confirmed at `now` (valid until `validUntil`), unless the
    // ticket may have been forgotten since `forgetsBefore`.
    void remember(const PlayerSession& session, UtcTime validUntil, UtcTime now, std::uint64_t forgetsBefore);
    void forget(std::string_view ticket);

private:
    struct Entry {
        PlayerSession session;
        UtcTime validUntil;
        UtcTime freshUntil;
    };
    struct TicketHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view ticket) const { return std::hash<std::string_view>{}(ticket); }
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Entry, TicketHash, std::equal_to<>> entries;
        std::uint64_t forgets = 0;
    };
    static constexpr std::size_t kShards = 16;

    Shard& shardOf(std::string_view ticket) const;

    std::chrono::milliseconds ttl_;
    std::size_t capacityPerShard_;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace bp::server
