// Many clients at once: balances end exact and in range, the ledger matches, a key repeated
// concurrently applies once, and racing first posts keep every aggregation.
#include <atomic>
#include <barrier>
#include <numeric>
#include <set>
#include <thread>

#include "platform/random/random.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

// Each test starts a real service on one storage engine and drives it over HTTP from many threads,
// each with its own Client. Threads record what the server acknowledged in atomics, in slots with
// a single writer or under a mutex, and the main thread joins them before it reads any totals. It
// then compares those totals with what the service reports afterwards. The exact interleaving
// differs between runs, so the assertions hold for any order in which requests land.
constexpr int kThreads = 64;
constexpr int kOperationsPerThread = 16;
constexpr std::int32_t kMaximum = 5000;

class Concurrency : public ::testing::TestWithParam<Engine> {
protected:
    static ServiceSettings smallWallet() {
        ServiceSettings settings = testSettings();
        settings.currencies = {{"GG", 0, 2147483647}, {"TOKEN", 100, kMaximum}};
        return settings;
    }
};

TEST_P(Concurrency, BalanceIsExactWhileManyClientsAddAndSubtract) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestService service(GetParam(), smallWallet());
    // All threads share this one ticket, so every request competes for the same player's balance.
    const std::string ticket = service.client().newPlayer("shared-wallet");
    std::atomic<std::int64_t> applied{0};
    std::atomic<int> outOfRange{0};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop variable changes while threads start. Everything else is
        // captured by reference, which holds only because the threads are joined before these
        // locals go out of scope.
        threads.emplace_back([&, t] {
            Client client(service.host().port());
            // Seeding by thread index repeats each thread's series of operations on every run;
            // only the interleaving changes.
            SeededRandom random(static_cast<std::uint64_t>(t));
            for (int i = 0; i < kOperationsPerThread; ++i) {
                const bool add = random.range(0, 2) == 0;
                const int amount = random.range(1, 400);
                const auto reply = client.post(std::string("/v1/players/me/currency/TOKEN/") + (add ? "add" : "subtract"),
                                               {{"amount", amount}}, ticket);
                // Only acknowledged changes count. From 100, an add of 250 gives 350, a subtract
                // of 400 is refused with 409 and leaves applied alone, and a subtract of 50 gives
                // 300, which equals 100 plus the applied 200.
                if (reply.status == 200) {
                    applied += add ? amount : -amount;
                    // Checks the balance in each answer, so a brief step outside the range is
                    // caught even if later operations bring the balance back.
                    const int balance = reply.body["balance"];
                    if (balance < 0 || balance > kMaximum) ++outOfRange;
                } else if (reply.status != 409) {
                    ++unexpected;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(outOfRange, 0);
    const auto inventory = service.client().get("/v1/players/me/inventory", ticket);
    EXPECT_EQ(inventory.body["virtual_currency"]["TOKEN"], 100 + applied.load());
    // The audit reads storage directly instead of going through HTTP, so it checks the stored rows
    // and not just what the routes report.
    const auto audit = service.host().storage().audit();
    EXPECT_EQ(audit.balancesOffLedger, 0);
    EXPECT_EQ(audit.balancesNegative, 0);
}

TEST_P(Concurrency, SameKeyRepeatedAtOnceAppliesOnce) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestService service(GetParam(), smallWallet());
    const std::string ticket = service.client().newPlayer("eager-retrier");
    constexpr int kRepeats = 16;
    std::atomic<int> ok{0};
    std::atomic<int> inProgress{0};
    std::atomic<int> other{0};
    std::string firstBody;
    // Guards firstBody. The first 200 to take the lock sets the reference text, and each later 200
    // must match it byte for byte.
    std::mutex bodyMutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < kRepeats; ++t) {
        threads.emplace_back([&] {
            Client client(service.host().port());
            const auto reply = client.send("POST", "/v1/players/me/currency/GG/add", R"({"amount": 25})", ticket,
                                           {{"Idempotency-Key", "same-purchase"}});
            if (reply.status == 200) {
                ++ok;
                std::lock_guard lock(bodyMutex);
                if (firstBody.empty()) firstBody = reply.raw;
                EXPECT_EQ(reply.raw, firstBody);
            } else if (reply.status == 409 && reply.body["error"]["code"] == "in_progress") {
                // A repeat may be told in_progress instead of receiving the finished answer. A 409
                // with another code counts as other and fails the test.
                ++inProgress;
            } else {
                ++other;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // How many repeats get 200 depends on timing, so only the lower bound is fixed: at least one
    // request must go through.
    EXPECT_GE(ok, 1);
    EXPECT_EQ(ok + inProgress, kRepeats);
    EXPECT_EQ(other, 0);
    // GG starts at 0, so one application leaves 25; sixteen would leave 400.
    EXPECT_EQ(service.client().get("/v1/players/me/inventory", ticket).body["virtual_currency"]["GG"], 25);
}

TEST_P(Concurrency, ScorePostsFromManyPlayersKeepTheLeaderboardOrdered) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestService service(GetParam());
    constexpr int kPlayers = 32;
    std::vector<std::string> tickets;
    for (int p = 0; p < kPlayers; ++p) tickets.push_back(service.client().newPlayer("racer-" + std::to_string(p)));
    std::vector<std::thread> threads;
    // Thread p writes only best[p], and distinct int elements may be written without a lock.
    // Starting at 0 is fine because the posted values are not negative.
    std::vector<int> best(kPlayers, 0);
    for (int p = 0; p < kPlayers; ++p) {
        threads.emplace_back([&, p] {
            Client client(service.host().port());
            SeededRandom random(static_cast<std::uint64_t>(p) + 99);
            for (int i = 0; i < 10; ++i) {
                const int value = random.range(0, 100000);
                const auto reply = client.post("/v1/players/me/statistics",
                                               {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", value}}}}}, tickets[p]);
                // A fatal assertion returns only from this lambda: it ends the one thread, while
                // the others and the test body carry on.
                ASSERT_EQ(reply.status, 200);
                best[p] = std::max(best[p], value);
                // Mixes board reads in with the posts of other threads; this reply is not checked.
                client.get("/v1/leaderboards/Mobile_Ranking", tickets[p]);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto board = service.client().get("/v1/leaderboards/Mobile_Ranking", tickets[0]);
    // Relies on the default page being large enough for all 32 players.
    ASSERT_EQ(board.body["entries"].size(), static_cast<std::size_t>(kPlayers));
    std::vector<int> values;
    for (const auto& entry : board.body["entries"]) values.push_back(entry["value"]);
    // Sorting through reverse iterators gives descending order, so 10, 90, 40 becomes 90, 40, 10,
    // the order expected from the board.
    std::sort(best.rbegin(), best.rend());
    EXPECT_EQ(values, best);
}

// A player's first posts sent at the same moment from many sessions (and, on PostgreSQL,
// through two instances): no row exists yet, so nothing can be locked ahead of the insert.
TEST_P(Concurrency, SimultaneousFirstPostsKeepEveryAggregation) {
    SKIP_WITHOUT_ENGINE(GetParam());
    ServiceSettings settings = testSettings();
    settings.statistics = {{"Best", Aggregation::Max}, {"Total", Aggregation::Sum}, {"Latest", Aggregation::Last}};
    TestService service(GetParam(), settings);
    std::vector<std::unique_ptr<ServiceHost>> others;
    if (GetParam() == Engine::Postgres) others.push_back(service.startAnotherHost());
    std::vector<int> ports = {service.host().port()};
    for (const auto& other : others) ports.push_back(other->port());

    constexpr int kPlayers = 100;
    constexpr int kSessions = 16;
    std::vector<std::string> tickets;
    for (int p = 0; p < kPlayers; ++p) tickets.push_back(service.client().newPlayer("first-poster-" + std::to_string(p)));

    // acknowledged[p][s]: the value session s posted for player p, when answered 200.
    std::vector<std::vector<std::optional<int>>> acknowledged(kPlayers, std::vector<std::optional<int>>(kSessions));
    std::atomic<int> failures{0};
    std::barrier together(kSessions);
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            Client client(ports[static_cast<std::size_t>(s) % ports.size()]);
            for (int p = 0; p < kPlayers; ++p) {
                const int value = 10 * (s + 1) + p;
                const nlohmann::json body = {{"statistics",
                                              {{{"name", "Best"}, {"value", value}},
                                               {{"name", "Total"}, {"value", value}},
                                               {{"name", "Latest"}, {"value", value}}}}};
                together.arrive_and_wait();
                const auto reply = client.post("/v1/players/me/statistics", body, tickets[p]);
                if (reply.status == 200) {
                    acknowledged[p][s] = value;
                } else {
                    ++failures;
                }
            }
        });
    }
    for (auto& session : sessions) session.join();
    EXPECT_EQ(failures, 0);

    int lost = 0;
    for (int p = 0; p < kPlayers; ++p) {
        std::vector<int> values;
        for (const auto& value : acknowledged[p])
            if (value) values.push_back(*value);
        if (values.empty()) continue;
        const auto stored = [&](const char* statistic) {
            const auto mine = service.client().get(std::string("/v1/leaderboards/") + statistic + "/around-me?max=1", tickets[p]);
            return mine.body["entries"].size() == 1 ? mine.body["entries"][0]["value"].get<int>() : -1;
        };
        if (stored("Best") != *std::max_element(values.begin(), values.end())) ++lost;
        if (stored("Total") != std::accumulate(values.begin(), values.end(), 0)) ++lost;
        if (std::find(values.begin(), values.end(), stored("Latest")) == values.end()) ++lost;
    }
    EXPECT_EQ(lost, 0) << "aggregations lost, of " << 3 * kPlayers;
}

INSTANTIATE_TEST_SUITE_P(Engines, Concurrency, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
