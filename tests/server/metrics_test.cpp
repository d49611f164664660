// What the data layer reports to Prometheus: pool use, waits and time-outs of the session pool,
// group-commit batches, leaderboard cache hits and idempotency replays, on every engine.
#include <atomic>
#include <thread>

#include "server/service/service.h"
#include "server/open_storage.h"
#include "server/storage/session_pool.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

// The pool just needs an object to hand out, so no database is involved.
struct FakeSession {};

TEST(PoolMetrics, CountSessionsInUseWaitsAndTimeOuts) {
    PrometheusMetrics registry;
    const StorageMetrics metrics(&registry);
    SessionPool<FakeSession> pool(1, [](SteadyTime) { return std::make_unique<FakeSession>(); }, metrics.pool("test"));
    std::thread waiter;
    {
        auto held = pool.acquire(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_in_use", "test"), 1);
        EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_open", "test"), 1);
        // Nothing frees up before this deadline.
        EXPECT_THROW(pool.acquire(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)), StorageError);
        EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_timeouts_total", "test"), 1);
        waiter = std::thread([&] { pool.acquire(std::chrono::steady_clock::now() + std::chrono::seconds(10)); });
        while (metricSample(registry, "bobblepip_db_pool_waiting", "test") < 1) std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_waits_total", "test"), 1);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_wait_seconds", "test"), 1);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_in_use", "test"), 0);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_waiting", "test"), 0);
}

// A session the database closed while it sat in the pool is replaced before it is lent; a
// dropped session's slot handed to a waiter is filled once, so the pool keeps its size.
TEST(SessionPool, ReplacesClosedSessionsAndKeepsItsSize) {
    PrometheusMetrics registry;
    const StorageMetrics metrics(&registry);
    struct Closable {
        int serial = 0;
        bool closed = false;
    };
    int made = 0;
    SessionPool<Closable> pool(
        1, [&](SteadyTime) { return std::make_unique<Closable>(Closable{++made}); }, metrics.pool("test"),
        [](Closable& session) { return !session.closed; });
    const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(500); };
    pool.acquire(soon())->closed = true;
    EXPECT_EQ(pool.acquire(soon())->serial, 2);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_closed_sessions_total", "test"), 1);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_open", "test"), 1);

    std::thread waiter;
    {
        auto held = pool.acquire(soon());
        waiter = std::thread([&] { pool.acquire(std::chrono::steady_clock::now() + std::chrono::seconds(10)).markBroken(); });
        while (metricSample(registry, "bobblepip_db_pool_waiting", "test") < 1) std::this_thread::yield();
        held.markBroken();
    }
    waiter.join();
    // Both were dropped: the one slot is free for a new session at once.
    EXPECT_EQ(pool.acquire(soon())->serial, 4);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_open", "test"), 1);
}

// A broken session given back while a request waits hands its slot to that request, which
// makes the replacement: the slot must be counted once. Counted twice, every broken connection
// during a failover under load left a slot taken for good, until no request got a session.
TEST(SessionPool, ABrokenSessionHandedToAWaiterLeavesItsSlotFree) {
    SessionPool<FakeSession> pool(2, [](SteadyTime) { return std::make_unique<FakeSession>(); });
    const auto soon = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };
    {
        auto second = pool.acquire(soon());
        std::thread waiter;
        {
            auto first = pool.acquire(soon());
            std::atomic<bool> started{false};
            waiter = std::thread([&] {
                started = true;
                pool.acquire(soon());
            });
            while (!started) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the waiter is queued
            first.markBroken();
        }
        waiter.join();
    }
    for (int round = 0; round < 2; ++round) {
        auto a = pool.acquire(soon());
        auto b = pool.acquire(soon());
        a.markBroken();
        b.markBroken();
    }
    auto a = pool.acquire(soon());
    EXPECT_NO_THROW(pool.acquire(std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
}

class DataLayerMetrics : public ::testing::TestWithParam<Engine> {};

TEST_P(DataLayerMetrics, CacheHitsReplaysAndBatchesAreCountedInTheExpositionFormat) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    PrometheusMetrics registry;
    std::string error;
    auto storage = openStorage(database.url(), {2, std::chrono::seconds(10), &registry}, error);
    ASSERT_TRUE(storage) << error;
    ManualClock clock(UtcTime(std::chrono::hours(24 * 365 * 50)));
    Service service(*storage, {}, std::string(kTestSecret), clock);
    const auto login = service.login("counted", true, "127.0.0.1");
    ASSERT_TRUE(login.ok());
    const auto session = service.authenticate("Bearer " + login.value().sessionTicket);
    ASSERT_TRUE(session.ok());

    ASSERT_TRUE(service.leaderboardAnswer("Mobile_Ranking", 0, 10).ok());
    ASSERT_TRUE(service.leaderboardAnswer("Mobile_Ranking", 0, 10).ok());
    EXPECT_EQ(metricSample(registry, "bobblepip_leaderboard_cache_misses_total"), 1);
    EXPECT_EQ(metricSample(registry, "bobblepip_leaderboard_cache_hits_total"), 1);

    const IdempotencyUse key{"once", "hash-of-the-request"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(service.changeCurrency(session.value(), "GG", CurrencyDirection::Add, 5, key).ok());
    EXPECT_EQ(metricSample(registry, "bobblepip_idempotency_replays_total"), 2);
    EXPECT_EQ(service.inventory(session.value()).at("GG"), 5);

    if (GetParam() == Engine::Sqlite) {
        EXPECT_GE(metricSample(registry, "bobblepip_group_commit_batch_size"), 3);
        EXPECT_GE(metricSample(registry, "bobblepip_group_commit_seconds"), 3);
    }
    const std::string pool = GetParam() == Engine::Sqlite ? "sqlite_readers" : "postgres";
    EXPECT_GE(metricSample(registry, "bobblepip_db_pool_open", pool), 1);
    EXPECT_EQ(metricSample(registry, "bobblepip_db_pool_in_use", pool), 0);

    const std::string text = registry.text();
    for (const char* line : {"# TYPE bobblepip_db_pool_waits_total counter", "# TYPE bobblepip_db_pool_wait_seconds histogram",
                             "# TYPE bobblepip_db_statement_timeouts_total counter",
                             "# TYPE bobblepip_leaderboard_cache_hits_total counter",
                             "# TYPE bobblepip_idempotency_replays_total counter",
                             "# TYPE bobblepip_group_commit_batch_size histogram"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Storage opened with a null registry must still accept metric calls, so callers need no check of
// their own.
TEST(DataLayerMetrics, WithoutARegistryNothingIsRecorded) {
    TestDatabase database(Engine::Sqlite);
    std::string error;
    auto storage = openStorage(database.url(), {2, std::chrono::seconds(10), nullptr}, error);
    ASSERT_TRUE(storage) << error;
    storage->metrics().idempotencyReplayed();
    storage->metrics().leaderboardCacheLookup(true);
    // An ordinary read must work without metrics too, and a new database has no entries.
    EXPECT_TRUE(storage->leaderboard("Mobile_Ranking", 0, 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, DataLayerMetrics, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
