// Service parts that need no database: tickets, the session cache, rate limits, in-flight keys,
// the health verdict.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/core/clock.h"
#include "server/service/credentials.h"
#include "server/service/health_check.h"
#include "server/service/in_flight_keys.h"
#include "server/service/rate_limiter.h"
#include "server/service/session_cache.h"
#include "server/storage/database_url.h"

namespace bp::server {
namespace {

TEST(SessionCache, BelievesAnEntryOnlyWhileFreshValidAndNotForgotten) {
    using namespace std::chrono_literals;
    const UtcTime t0{std::chrono::milliseconds(1'000'000)};
    const PlayerSession session{{7, "public-7"}, "key-7", "ticket-7"};
    struct Case {
        const char* name;
        std::chrono::milliseconds ttl;
        UtcTime validUntil;
        bool forgetBeforeRemember;  // a logout raced the database read
        bool forgetAfterRemember;
        std::chrono::milliseconds askedAfter;
        bool found;
    };
    // Both limits are exclusive. With 2000 ms to live an entry is found at 1999 ms and gone at
    // 2000 ms; a ticket valid for 500 ms is gone at 500 ms although its entry has 1500 ms left. A
    // lifetime of zero is not found even at the moment it was stored.
    const std::vector<Case> cases = {
        {"fresh", 2000ms, t0 + 1h, false, false, 1999ms, true},
        {"past its time-to-live", 2000ms, t0 + 1h, false, false, 2000ms, false},
        {"past the ticket's validity", 2000ms, t0 + 500ms, false, false, 500ms, false},
        {"forgotten by a logout", 2000ms, t0 + 1h, false, true, 0ms, false},
        {"found before a logout that raced it", 2000ms, t0 + 1h, true, false, 0ms, false},
        {"kept for no time at all", 0ms, t0 + 1h, false, false, 0ms, false},
    };
    for (const auto& c : cases) {
        SessionCache cache(c.ttl, 100);
        // Read before the possible forget below, as a caller does before it asks the database. In
        // the race case remember() thus gets an outdated count, and the entry must not be
        // believed.
        const auto forgets = cache.forgetsSoFar(session.ticket);
        if (c.forgetBeforeRemember) cache.forget(session.ticket);
        cache.remember(session, c.validUntil, t0, forgets);
        if (c.forgetAfterRemember) cache.forget(session.ticket);
        const auto found = cache.find(session.ticket, t0 + c.askedAfter);
        EXPECT_EQ(found.has_value(), c.found) << c.name;
        if (found) {
            EXPECT_EQ(found->account.id, 7) << c.name;
        }
    }
}

TEST(SessionCache, StaysWithinItsCapacity) {
    using namespace std::chrono_literals;
    const UtcTime t0{std::chrono::milliseconds(1'000'000)};
    SessionCache cache(10s, 64);
    for (int i = 0; i < 1000; ++i) {
        const PlayerSession session{{i, "p"}, "k", "ticket-" + std::to_string(i)};
        cache.remember(session, t0 + 1h, t0, cache.forgetsSoFar(session.ticket));
    }
    int kept = 0;
    for (int i = 0; i < 1000; ++i) kept += cache.find("ticket-" + std::to_string(i), t0).has_value() ? 1 : 0;
    // Without this check a cache that stores nothing would pass.
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 64);
    // The newest entry must survive. All entries are asked for at t0, well inside their ten
    // seconds, so a miss can only come from the capacity.
    EXPECT_TRUE(cache.find("ticket-999", t0));
}

TEST(Credentials, TicketsVerifyOnlyWithTheirOwnSecret) {
    const Credentials credentials("first-secret-value-0123456789");
    const Credentials other("second-secret-value-012345678");
    const auto issued = credentials.issueTicket();
    EXPECT_EQ(credentials.ticketStorageKey(issued.ticket), issued.storageKey);
    EXPECT_FALSE(other.ticketStorageKey(issued.ticket));
    for (std::size_t i = 0; i < issued.ticket.size(); ++i) {
        std::string tampered = issued.ticket;
        // The replacement always differs from the original: 'A' becomes 'B', anything else becomes
        // 'A'.
        tampered[i] = tampered[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(credentials.ticketStorageKey(tampered)) << i;
    }
    EXPECT_FALSE(credentials.ticketStorageKey(""));
    EXPECT_FALSE(credentials.ticketStorageKey(issued.ticket + "A"));
    EXPECT_NE(credentials.issueTicket().ticket, issued.ticket);
}

TEST(Credentials, CustomIdHashesDependOnTheSecretAndNeverContainTheId) {
    const Credentials credentials("first-secret-value-0123456789");
    const std::string hash = credentials.customIdHash("abc");
    // The same id must give the same hash on each call, so nothing random may enter it.
    EXPECT_EQ(hash, credentials.customIdHash("abc"));
    EXPECT_NE(hash, credentials.customIdHash("abd"));
    EXPECT_NE(hash, Credentials("second-secret-value-012345678").customIdHash("abc"));
    EXPECT_EQ(hash.find("abc"), std::string::npos);
}

TEST(Credentials, BearerSchemeIsCaseInsensitive) {
    EXPECT_EQ(Credentials::bearerTicket("Bearer abc"), "abc");
    EXPECT_EQ(Credentials::bearerTicket("bearer abc"), "abc");
    // A scheme with nothing behind it gives no ticket, not an empty one.
    EXPECT_FALSE(Credentials::bearerTicket("Bearer "));
    EXPECT_FALSE(Credentials::bearerTicket("Basic abc"));
    EXPECT_FALSE(Credentials::bearerTicket(""));
}

TEST(RateLimiter, CountsPerKeyPerMinute) {
    // Starts exactly on a minute, so 59 seconds later is still the same minute and one second more
    // begins the next.
    ManualClock clock(UtcTime(std::chrono::minutes(1000)));
    RateLimiter limiter(clock, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a"));
    EXPECT_FALSE(limiter.allow("a"));
    // Another key has its own count, untouched by the exhausted "a".
    EXPECT_TRUE(limiter.allow("b"));
    clock.advance(std::chrono::seconds(59));
    EXPECT_FALSE(limiter.allow("a"));
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(limiter.allow("a"));
}

// Probes take the latest verdict: one check a second however many ask, by the probe that found
// it due, and none waiting while it runs.
TEST(HealthCheck, ChecksAtMostOncePerIntervalAndNeverMakesProbesWait) {
    std::atomic<std::chrono::steady_clock::time_point> now{std::chrono::steady_clock::time_point{}};
    const auto advance = [&](std::chrono::milliseconds by) { now = now.load() + by; };
    std::atomic<int> checks{0};
    std::atomic<bool> reachable{true};
    std::atomic<bool> holdNextCheck{false};
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    HealthCheck health(
        [&] {
            ++checks;
            if (holdNextCheck.exchange(false)) released.wait();
            return reachable.load();
        },
        true, std::chrono::seconds(1), [&] { return now.load(); });
    // A probe as the front end runs it: from memory, else on a worker.
    const auto probe = [&] {
        const auto fromMemory = health.recent();
        return fromMemory ? *fromMemory : health.current();
    };

    const auto flood = [&] {
        std::vector<std::thread> probes;
        std::atomic<int> healthy{0};
        for (int i = 0; i < 16; ++i)
            probes.emplace_back([&] {
                for (int j = 0; j < 100; ++j) healthy += probe();
            });
        for (auto& thread : probes) thread.join();
        return healthy.load();
    };
    EXPECT_EQ(flood(), 1600);
    EXPECT_EQ(checks, 1);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(flood(), 1600);
    EXPECT_EQ(checks, 2);

    reachable = false;
    advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(probe());
    advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(probe());
    EXPECT_EQ(checks, 3);

    // While the due check waits on the database, every other probe gets the latest verdict at once.
    reachable = true;
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(health.recent());
    holdNextCheck = true;
    std::thread checking([&] { EXPECT_TRUE(health.current()); });
    while (checks < 4) std::this_thread::yield();
    EXPECT_EQ(health.recent(), false);
    EXPECT_FALSE(health.current());
    release.set_value();
    checking.join();
    EXPECT_EQ(health.recent(), true);

    // A claim that never turns into a check lapses after the interval.
    advance(std::chrono::seconds(1));
    EXPECT_FALSE(health.recent());
    advance(std::chrono::milliseconds(999));
    EXPECT_EQ(health.recent(), true);
    advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(health.recent());
    EXPECT_EQ(checks, 4);
}

TEST(InFlightKeys, SecondClaimFailsUntilTheFirstEnds) {
    InFlightKeys keys;
    {
        // The claim lasts as long as this object, so the enclosing block decides when the key is
        // free again.
        const auto first = keys.claim("k");
        EXPECT_TRUE(first.held());
        EXPECT_FALSE(keys.claim("k").held());
        EXPECT_TRUE(keys.claim("other").held());
    }
    EXPECT_TRUE(keys.claim("k").held());
}

}  // namespace
}  // namespace bp::server

TEST(DatabaseUrl, PasswordsNeverShow) {
    struct Case {
        std::string url;
        std::string shown;
    };
    const Case cases[] = {
        {"postgresql://app:s3cret@db:5432/game", "postgresql://app:***@db:5432/game"},
        {"postgresql://app:s3cret@db1:5432,db2:5432/game?target_session_attrs=read-write",
         "postgresql://app:***@db1:5432,db2:5432/game?target_session_attrs=read-write"},
        {"postgres://app@db/game?sslmode=require&password=s3cret&connect_timeout=2",
         "postgres://app@db/game?sslmode=require&password=***&connect_timeout=2"},
        {"postgresql://app@db/game", "postgresql://app@db/game"},
        {"postgresql://a:b@c@db/game", "postgresql://a:***@db/game"},
        {"sqlite:/var/lib/bobblepip/bobblepip.db", "sqlite:/var/lib/bobblepip/bobblepip.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(bp::server::redactedDatabaseUrl(c.url), c.shown);
        EXPECT_EQ(bp::server::withoutPasswordOf("bad URI: \"" + c.url + "\"", c.url), "bad URI: \"" + c.shown + "\"");
    }
}

