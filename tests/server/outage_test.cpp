// When the database hangs, every request still gets its answer within the request time-out:
// 503 service_unavailable with Retry-After, /healthz 503 {"status":"unavailable"} until the
// database is back, and an Idempotency-Key retry tells whether a write answered 503 landed
// (it lands whole or not at all); probes wait for the database off the I/O threads. SQLite's
// disk stalls under a commit; PostgreSQL is frozen with SIGSTOP, so these tests run alone
// (RUN_SERIAL).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <libpq-fe.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "server/core/crypto.h"
#include "stalling_vfs.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(1);
// The latest an answer may come: the time-out, and some scheduling slack on a loaded machine.
constexpr auto kAnswerBound = std::chrono::milliseconds(1800);
constexpr auto kRecoveryBound = std::chrono::seconds(15);

struct Timed {
    Reply reply;
    std::chrono::milliseconds took{0};
};

Timed timed(const std::function<Reply()>& request) {
    const auto start = std::chrono::steady_clock::now();
    Timed result{request(), {}};
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return result;
}

Reply add(Client& client, const std::string& ticket, int amount, const std::string& key) {
    return client.send("POST", "/v1/players/me/currency/GG/add", nlohmann::json({{"amount", amount}}).dump(), ticket,
                       {{"Idempotency-Key", key}});
}

Reply postScore(Client& client, const std::string& ticket, int value) {
    return client.post("/v1/players/me/statistics", {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", value}}}}}, ticket);
}

int balance(Client& client, const std::string& ticket) {
    return client.get("/v1/players/me/inventory", ticket).body["virtual_currency"]["GG"];
}

void expectUnavailableInTime(const Timed& answer, const std::string& what) {
    EXPECT_EQ(answer.reply.status, 503) << what << ": " << answer.reply.raw;
    EXPECT_EQ(answer.reply.retryAfter, "1") << what;
    EXPECT_LT(answer.took, kAnswerBound) << what;
    if (answer.reply.body.contains("error")) {
        EXPECT_EQ(answer.reply.body["error"]["code"], "service_unavailable") << what;
    }
}

// Polls /healthz until it answers `status`; false after the recovery bound.
bool healthBecomes(Client& client, int status) {
    const auto deadline = std::chrono::steady_clock::now() + kRecoveryBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (client.get("/healthz").status == status) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Repeats a write while its first attempt still runs somewhere (409 in_progress).
Reply retryUntilSettled(const std::function<Reply()>& request) {
    const auto deadline = std::chrono::steady_clock::now() + kRecoveryBound;
    Reply reply = request();
    while (reply.status == 409 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reply = request();
    }
    return reply;
}

void shortTimeout(ServiceHostConfig& config) { config.requestTimeout = kRequestTimeout; }

std::shared_ptr<ManualClock> testClock() { return std::make_shared<ManualClock>(UtcTime(std::chrono::hours(24 * 365 * 50))); }

TEST(SqliteOutage, AStalledDiskIsAnswered503InTimeAndRetriesTellWhatLanded) {
    TestDatabase database(Engine::Sqlite);
    ScopedStallingSync disk;
    auto host = startTestHost(stallingDatabaseUrl(database.dir() / "service.db"), testSettings(), testClock(), shortTimeout);
    Client client(host->port());
    const std::string ticket = client.newPlayer("stalled-disk");
    ASSERT_EQ(add(client, ticket, 10, "before").status, 200);

    disk->stall(std::chrono::seconds(5));
    // The writer runs this one and then waits for the disk under its commit.
    Timed committing;
    std::thread first([&] {
        Client own(host->port());
        committing = timed([&] { return add(own, ticket, 5, "committing"); });
    });
    ASSERT_TRUE(disk->waitForStalledSync(std::chrono::seconds(5)));
    // These wait behind it and are dropped unwritten at their deadline.
    const Timed queued = timed([&] { return add(client, ticket, 7, "queued"); });
    const Timed post = timed([&] { return postScore(client, ticket, 100); });
    first.join();
    expectUnavailableInTime(committing, "the add under the stalled commit");
    expectUnavailableInTime(queued, "the add queued behind it");
    expectUnavailableInTime(post, "a score post");
    // Reads do not wait for the writer.
    EXPECT_EQ(client.get("/v1/leaderboards/Mobile_Ranking", ticket).status, 200);
    EXPECT_TRUE(healthBecomes(client, 503));
    const Timed health = timed([&] { return client.get("/healthz"); });
    expectUnavailableInTime(health, "/healthz");
    EXPECT_EQ(health.reply.body, nlohmann::json({{"status", "unavailable"}}));

    disk->resume();
    EXPECT_TRUE(healthBecomes(client, 200));
    // The stalled commit landed when the disk came back: its retry replays the first answer.
    const auto replayed = retryUntilSettled([&] { return add(client, ticket, 5, "committing"); });
    EXPECT_EQ(replayed.status, 200) << replayed.raw;
    EXPECT_EQ(replayed.body["balance"], 15);
    // The queued one never ran: its retry applies it now.
    const auto applied = retryUntilSettled([&] { return add(client, ticket, 7, "queued"); });
    EXPECT_EQ(applied.status, 200) << applied.raw;
    EXPECT_EQ(applied.body["balance"], 22);
    EXPECT_EQ(balance(client, ticket), 22);
    EXPECT_EQ(host->storage().audit().balancesOffLedger, 0);
}

// The postmaster and its backends, from the test cluster's postmaster.pid.
std::vector<pid_t> clusterProcesses() {
    const char* dir = std::getenv("BOBBLEPIP_TEST_PG_DIR");
    if (!dir) return {};
    std::ifstream pidFile(std::filesystem::path(dir) / "data" / "postmaster.pid");
    pid_t postmaster = 0;
    if (!(pidFile >> postmaster)) return {};
    std::vector<pid_t> processes = {postmaster};
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its closing parenthesis.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == postmaster) processes.push_back(std::stoi(entry.path().filename()));
    }
    return processes;
}

// SIGSTOP on the whole cluster, as a hung host; SIGCONT when it ends, or after `limit` at
// most, so that a service that waits for the database cannot hang the test.
class FrozenCluster {
public:
    FrozenCluster(std::vector<pid_t> processes, std::chrono::milliseconds limit) : processes_(std::move(processes)) {
        for (const pid_t pid : processes_) ::kill(pid, SIGSTOP);
        watchdog_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            ended_.wait_for(lock, limit, [this] { return ending_; });
            for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) ::kill(*it, SIGCONT);
        });
    }
    ~FrozenCluster() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        ended_.notify_one();
        watchdog_.join();
    }
    FrozenCluster(const FrozenCluster&) = delete;
    FrozenCluster& operator=(const FrozenCluster&) = delete;

private:
    std::vector<pid_t> processes_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::thread watchdog_;
};

TEST(PostgresOutage, AFrozenClusterIsAnswered503InTimeUntilItIsBack) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    if (clusterProcesses().size() < 2) GTEST_SKIP() << "BOBBLEPIP_TEST_PG_DIR does not name a running cluster";
    TestDatabase database(Engine::Postgres);
    auto host = startTestHost(database.url(), testSettings(), testClock(), shortTimeout);
    Client client(host->port());
    const std::string ticket = client.newPlayer("frozen-cluster");
    ASSERT_EQ(add(client, ticket, 10, "before").status, 200);
    ASSERT_EQ(postScore(client, ticket, 50).status, 200);

    const std::vector<std::pair<std::string, std::function<Reply(Client&)>>> requests = {
        {"/healthz", [](Client& c) { return c.get("/healthz"); }},
        {"a top-100 read", [&](Client& c) { return c.get("/v1/leaderboards/Mobile_Ranking", ticket); }},
        {"around-me", [&](Client& c) { return c.get("/v1/leaderboards/Mobile_Ranking/around-me", ticket); }},
        {"a score post", [&](Client& c) { return postScore(c, ticket, 60); }},
        {"an add", [&](Client& c) { return add(c, ticket, 5, "during-freeze"); }},
        {"a login", [](Client& c) { return c.post("/v1/auth/custom-id", {{"custom_id", "newcomer"}, {"create_account", true}}); }},
        {"the inventory", [&](Client& c) { return c.get("/v1/players/me/inventory", ticket); }},
    };
    std::vector<Timed> answers(requests.size());
    {
        const FrozenCluster frozen(clusterProcesses(), std::chrono::seconds(5));
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            threads.emplace_back([&, i] {
                Client own(host->port());
                answers[i] = timed([&] { return requests[i].second(own); });
            });
        }
        for (auto& thread : threads) thread.join();
    }
    for (std::size_t i = 0; i < requests.size(); ++i) expectUnavailableInTime(answers[i], requests[i].first);
    EXPECT_EQ(answers[0].reply.body, nlohmann::json({{"status", "unavailable"}}));

    EXPECT_TRUE(healthBecomes(client, 200));
    const auto retried = retryUntilSettled([&] { return add(client, ticket, 5, "during-freeze"); });
    EXPECT_EQ(retried.status, 200) << retried.raw;
    EXPECT_EQ(retried.body["balance"], 15);
    EXPECT_EQ(balance(client, ticket), 15);
    EXPECT_EQ(host->storage().audit().balancesOffLedger, 0);
}

// A top-100 read waits on its I/O thread for a version read that the frozen cluster holds up:
// the host stops only once that read has given up and handed the request back, so nothing
// comes back to event loops that are gone.
TEST(PostgresOutage, AHostStoppedWhileAReadWaitsOnTheFrozenClusterStopsCleanly) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    if (clusterProcesses().size() < 2) GTEST_SKIP() << "BOBBLEPIP_TEST_PG_DIR does not name a running cluster";
    TestDatabase database(Engine::Postgres);
    // The grace ends long before the read gives up.
    auto host = startTestHost(database.url(), testSettings(), testClock(), [](ServiceHostConfig& config) {
        shortTimeout(config);
        config.http.shutdownGrace = std::chrono::milliseconds(100);
    });
    Client client(host->port());
    const std::string ticket = client.newPlayer("parked-reader");
    ASSERT_EQ(postScore(client, ticket, 50).status, 200);
    ASSERT_EQ(client.get("/v1/leaderboards/Mobile_Ranking", ticket).status, 200);
    const FrozenCluster frozen(clusterProcesses(), std::chrono::seconds(5));
    RawConnection reader(host->port());
    ASSERT_TRUE(reader.send(httpRequest("GET", "/v1/leaderboards/Mobile_Ranking", ticket)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto stopping = std::chrono::steady_clock::now();
    host.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, kRequestTimeout + std::chrono::seconds(1));
}

// Probes of a frozen cluster: the one check a second waits for the database on a worker, every
// other probe takes the latest verdict on the I/O thread at once, and the verdict turns to
// unavailable within about a second of a check; the one I/O thread goes on answering whatever
// needs no database.
TEST(PostgresOutage, HealthProbesOfAFrozenClusterLeaveTheEventLoopFree) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    if (clusterProcesses().size() < 2) GTEST_SKIP() << "BOBBLEPIP_TEST_PG_DIR does not name a running cluster";
    TestDatabase database(Engine::Postgres);
    auto host = startTestHost(database.url(), testSettings(), testClock(), [](ServiceHostConfig& config) {
        shortTimeout(config);
        config.ioThreads = 1;
    });
    Client client(host->port());
    ASSERT_EQ(client.get("/healthz").status, 200);

    // The latest verdict may be a second old, and its next check takes a second to give up.
    constexpr auto kUnavailableBound = std::chrono::milliseconds(3500);
    std::vector<std::vector<Timed>> probes(4);
    Timed refusal;
    {
        const FrozenCluster frozen(clusterProcesses(), std::chrono::seconds(5));
        const auto frozenAt = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (auto& answers : probes) {
            threads.emplace_back([&] {
                Client own(host->port());
                while (std::chrono::steady_clock::now() - frozenAt < kUnavailableBound) {
                    answers.push_back(timed([&] { return own.get("/healthz"); }));
                    if (answers.back().reply.status != 200) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        Client other(host->port());
        refusal = timed([&] { return other.get("/v1/no-such-route"); });
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(refusal.reply.status, 404);
    EXPECT_LT(refusal.took, std::chrono::milliseconds(250));
    for (const auto& answers : probes) {
        ASSERT_FALSE(answers.empty());
        for (const auto& probe : answers) EXPECT_LT(probe.took, kAnswerBound);
        expectUnavailableInTime(answers.back(), "/healthz");
        EXPECT_EQ(answers.back().reply.body, nlohmann::json({{"status", "unavailable"}}));
    }
    EXPECT_TRUE(healthBecomes(client, 200));
}

// Restarts the test cluster (a fast shutdown, which closes every connection); true when it is back.
bool restartCluster() {
    const char* dir = std::getenv("BOBBLEPIP_TEST_PG_DIR");
    std::vector<std::string> words = {"bash", BOBBLEPIP_POSTGRES_SCRIPT, "restart", dir ? dir : ""};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "bash", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A restart closes every pooled connection of an idle instance: its next requests go out on new
// connections, and not one of them is answered 503.
TEST(PostgresOutage, RequestsRightAfterARestartAllSucceed) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    if (clusterProcesses().size() < 2) GTEST_SKIP() << "BOBBLEPIP_TEST_PG_DIR does not name a running cluster";
    constexpr std::size_t kConnections = 6;
    TestDatabase database(Engine::Postgres);
    auto host = startTestHost(database.url(), testSettings(), testClock(), [](ServiceHostConfig& config) {
        config.databaseConnections = kConnections;
        config.threads = 2 * kConnections;
    });
    Client client(host->port());
    const std::string ticket = client.newPlayer("before-restart");
    ASSERT_EQ(client.get("/healthz").status, 200);
    // Concurrent reads until every pooled connection is open.
    const auto filled = std::chrono::steady_clock::now() + kRecoveryBound;
    while (metricSample(host->metrics(), "bobblepip_db_pool_open", "postgres") < kConnections &&
           std::chrono::steady_clock::now() < filled) {
        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < 2 * kConnections; ++i)
            readers.emplace_back([&] { Client(host->port()).get("/v1/players/me/inventory", ticket); });
        for (auto& reader : readers) reader.join();
    }
    ASSERT_EQ(metricSample(host->metrics(), "bobblepip_db_pool_open", "postgres"), kConnections);

    ASSERT_TRUE(restartCluster());
    const std::vector<std::pair<std::string, std::function<Reply(Client&)>>> requests = {
        {"the inventory", [&](Client& c) { return c.get("/v1/players/me/inventory", ticket); }},
        {"/healthz", [](Client& c) { return c.get("/healthz"); }},
        {"a score post", [&](Client& c) { return postScore(c, ticket, 70); }},
        {"an add", [&](Client& c) { return add(c, ticket, 5, "after-restart"); }},
        {"a login", [](Client& c) { return c.post("/v1/auth/custom-id", {{"custom_id", "after-restart"}, {"create_account", true}}); }},
        {"around-me", [&](Client& c) { return c.get("/v1/leaderboards/Mobile_Ranking/around-me", ticket); }},
    };
    for (std::size_t round = 0; round < 2; ++round) {
        for (const auto& [what, request] : requests) {
            const auto reply = request(client);
            EXPECT_EQ(reply.status, 200) << what << ": " << reply.raw;
        }
    }
    EXPECT_EQ(metricSample(host->metrics(), "bobblepip_db_pool_closed_sessions_total", "postgres"), kConnections);
    EXPECT_EQ(balance(client, ticket), 5);
}

// The first value `sql` returns on `url` ("" for none); nullopt when it fails.
std::optional<std::string> firstValueOn(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    std::optional<std::string> value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    } else if (PQresultStatus(result) == PGRES_COMMAND_OK) {
        value = "";
    }
    PQclear(result);
    PQfinish(conn);
    return value;
}

// Runs `sql` on the test cluster's maintenance connection; false when it fails.
bool onTestCluster(const std::string& sql) { return firstValueOn(postgresTestUrl(), sql).has_value(); }

// Polls `sql` on `url` until it returns "t"; false after the recovery bound.
bool becomesTrue(const std::string& url, const std::string& sql) {
    const auto deadline = std::chrono::steady_clock::now() + kRecoveryBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (firstValueOn(url, sql) == "t") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Until the replica at `replica` has replayed everything the test cluster has written so far.
bool replicaCaughtUp(const std::string& replica) {
    const auto written = firstValueOn(postgresTestUrl(), "SELECT pg_current_wal_lsn()");
    return written && becomesTrue(replica, "SELECT pg_last_wal_replay_lsn() >= '" + *written + "'::pg_lsn");
}

// What the server logs while it lives: its lines are kept in memory as well.
class CapturedLog {
public:
    CapturedLog() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        spdlog::default_logger()->sinks().push_back(sink_);
    }
    ~CapturedLog() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    bool mentions(const std::string& text) const {
        for (const auto& line : sink_->last_formatted())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// A primary that turns read-only (a standby behind a stale route, a primary being demoted)
// refuses every write: each is answered 503 with nothing applied, the refusal is logged, and a
// write repeated under its key once the database takes writes again is applied once.
TEST(PostgresOutage, AReadOnlyPrimaryRefusesWritesWithNothingAppliedAndIsLogged) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    const std::string name = "read_only_" + toHex(secureRandomBytes(4));
    const std::string base = postgresTestUrl();
    const std::string url = base.substr(0, base.rfind('/') + 1) + name;
    ASSERT_TRUE(onTestCluster("CREATE DATABASE " + name));
    const auto dropConnections = [&] {
        return onTestCluster("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'");
    };
    {
        auto host = startTestHost(url, testSettings(), testClock(), shortTimeout);
        Client client(host->port());
        const std::string ticket = client.newPlayer("read-only-primary");
        ASSERT_EQ(add(client, ticket, 10, "before").status, 200);
        const CapturedLog log;
        ASSERT_TRUE(onTestCluster("ALTER DATABASE " + name + " SET default_transaction_read_only = on"));
        ASSERT_TRUE(dropConnections());
        for (int i = 0; i < 3; ++i) {
            const auto refused = add(client, ticket, 5, "while-read-only");
            EXPECT_EQ(refused.status, 503) << refused.raw;
            EXPECT_EQ(refused.retryAfter, "1");
        }
        EXPECT_TRUE(log.mentions("is read-only")) << "the refusal is logged";
        ASSERT_TRUE(onTestCluster("ALTER DATABASE " + name + " RESET default_transaction_read_only"));
        ASSERT_TRUE(dropConnections());
        const auto applied = retryUntilSettled([&] { return add(client, ticket, 5, "while-read-only"); });
        EXPECT_EQ(applied.status, 200) << applied.raw;
        EXPECT_EQ(applied.body["balance"], 15);
        EXPECT_EQ(add(client, ticket, 5, "while-read-only").body["balance"], 15);
        EXPECT_EQ(balance(client, ticket), 15);
    }
    dropConnections();
    onTestCluster("DROP DATABASE " + name);
}

// Beside synchronous replicas, the reads that must show every acknowledged write go to a replica:
// one that is behind (its replay paused, past the staleness bound) is logged and the primary
// answers with the player's latest post; while the primary does not answer, the top-100 and
// around-me come from a replica that has replayed all it received.
TEST(PostgresOutage, ReadsOfAcknowledgedWritesGoToAReplicaThatHasThem) {
    SKIP_WITHOUT_ENGINE(Engine::Postgres);
    const char* replicaBase = std::getenv("BOBBLEPIP_TEST_PG_REPLICA_URL");
    if (!replicaBase || clusterProcesses().size() < 2) GTEST_SKIP() << "no streaming replica of the test cluster";
    TestDatabase database(Engine::Postgres);
    const std::string replica = replicaBase + database.url().substr(database.url().find('?'));
    const CapturedLog log;
    const auto replicaSql = [&](const std::string& sql) { return firstValueOn(replicaBase, sql).has_value(); };
    auto host = startTestHost(database.url(), testSettings(), testClock(), [&](ServiceHostConfig& config) {
        // Time for the primary's attempt (3 s at most beside replicas) and then the replica's.
        config.requestTimeout = std::chrono::seconds(5);
        config.readDatabase = replica;
        config.readSynchronous = true;
        // Only a replica that has replayed all it received counts as fresh.
        config.readStaleness = std::chrono::milliseconds(0);
    });
    Client client(host->port());
    const std::string ticket = client.newPlayer("replica-reader");
    ASSERT_EQ(postScore(client, ticket, 10).status, 200);
    ASSERT_TRUE(replicaCaughtUp(replicaBase));
    const auto ownValue = [&] {
        const auto page = client.get("/v1/leaderboards/Mobile_Ranking/around-me", ticket);
        return page.status == 200 && page.body["entries"].size() == 1 ? page.body["entries"][0]["value"].get<int>() : -page.status;
    };
    const auto topValue = [&] {
        const auto page = client.get("/v1/leaderboards/Mobile_Ranking", ticket);
        return page.status == 200 && page.body["entries"].size() == 1 ? page.body["entries"][0]["value"].get<int>() : -page.status;
    };
    EXPECT_EQ(ownValue(), 10);
    EXPECT_EQ(topValue(), 10);
    {
        const double staleBefore = metricSample(host->metrics(), "bobblepip_replica_reads_total", "stale");
        ASSERT_TRUE(replicaSql("SELECT pg_wal_replay_pause()"));
        ASSERT_EQ(postScore(client, ticket, 20).status, 200);
        ASSERT_TRUE(becomesTrue(replicaBase, "SELECT pg_last_wal_receive_lsn() > pg_last_wal_replay_lsn()"));
        EXPECT_EQ(ownValue(), 20) << "the replica lacks the post: the primary answers";
        EXPECT_EQ(topValue(), 20);
        EXPECT_GT(metricSample(host->metrics(), "bobblepip_replica_reads_total", "stale"), staleBefore);
        EXPECT_TRUE(log.mentions("is behind"));
        ASSERT_TRUE(replicaSql("SELECT pg_wal_replay_resume()"));
    }
    ASSERT_EQ(postScore(client, ticket, 30).status, 200);
    ASSERT_TRUE(replicaCaughtUp(replicaBase));
    // The primary hangs and the replica's stream is cut: the replica no longer streams, but has
    // replayed every acknowledged write.
    const FrozenCluster frozen(clusterProcesses(), std::chrono::seconds(60));
    const auto receiver = firstValueOn(replicaBase, "SELECT pid FROM pg_stat_wal_receiver");
    ASSERT_TRUE(receiver && !receiver->empty());
    ASSERT_EQ(::kill(std::stoi(*receiver), SIGTERM), 0);
    ASSERT_TRUE(becomesTrue(replicaBase,
                            "SELECT NOT EXISTS (SELECT 1 FROM pg_stat_wal_receiver WHERE status = 'streaming')"));
    EXPECT_EQ(ownValue(), 30);
    EXPECT_EQ(topValue(), 30);
    EXPECT_TRUE(log.mentions("did not answer"));
    EXPECT_EQ(postScore(client, ticket, 40).status, 503) << "writes wait for the primary";
}

}  // namespace
}  // namespace bp::server::test
