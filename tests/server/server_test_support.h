// Test helpers: a service host on an ephemeral port over SQLite (a temp file) or PostgreSQL
// (a fresh schema in the database named by BOBBLEPIP_TEST_PG_URL), and a small JSON client.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/clock.h"
#include "server/http/service_host.h"
#include "server/open_storage.h"
#include "server/prometheus_metrics.h"

namespace bp::server::test {

enum class Engine { Sqlite, Postgres };

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

// The PostgreSQL URL for tests, or empty when the suite should skip PostgreSQL cases.
std::string postgresTestUrl();

// A database for one test: a SQLite file in a temp dir, or a PostgreSQL schema dropped at the end.
class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& url() const { return url_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::string url_;
    std::string schema_;
};

// Runs SQL statements on the test database from a connection of its own (set-ups of what an
// older version left).
void runSql(Engine engine, const TestDatabase& database, const std::string& sql);

inline constexpr const char* kTestSecret = "test-secret-4f9c2a7e1b3d5f60";

struct Reply {
    int status = 0;
    nlohmann::json body;
    std::string raw;
    std::string contentType;
    std::string allow;
    std::string retryAfter;
};

class Client {
public:
    explicit Client(int port);

    Reply send(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& ticket = "", const httplib::Headers& extra = {});
    Reply get(const std::string& path, const std::string& ticket = "") { return send("GET", path, "", ticket); }
    Reply post(const std::string& path, const nlohmann::json& body, const std::string& ticket = "") {
        return send("POST", path, body.dump(), ticket);
    }
    Reply put(const std::string& path, const nlohmann::json& body, const std::string& ticket = "") {
        return send("PUT", path, body.dump(), ticket);
    }

    // Logs in (creating the account) and returns the ticket.
    std::string newPlayer(const std::string& customId);

private:
    httplib::Client http_;
};

// The default settings with every rate limit off: tests make many players from one address at
// once. The tests of the limits set their own.
ServiceSettings testSettings();

using ConfigAdjustment = std::function<void(ServiceHostConfig&)>;

// A host on the database at `url` with the test secret, many threads and a small pool;
// `adjust` may change its configuration (limits, time-outs, addresses) before it starts.
std::unique_ptr<ServiceHost> startTestHost(const std::string& url, ServiceSettings settings,
                                           std::shared_ptr<const Clock> clock, const ConfigAdjustment& adjust = {});

// A running host over a fresh database, with a clock the test controls.
class TestService {
public:
    explicit TestService(Engine engine, ServiceSettings settings = testSettings(), const ConfigAdjustment& adjust = {});

    ServiceHost& host() { return *host_; }
    const TestDatabase& database() const { return database_; }
    Client& client() { return client_; }
    ManualClock& clock() { return *clock_; }

    // Another instance on the same database with the same settings, configuration and clock,
    // as a second server behind a load balancer (PostgreSQL only).
    std::unique_ptr<ServiceHost> startAnotherHost() const;

private:
    TestDatabase database_;
    ServiceSettings settings_;
    ConfigAdjustment adjust_;
    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<ServiceHost> host_;
    Client client_;
};

// Sends raw bytes on a new connection and returns what arrives until the peer closes, the
// answer pauses for 100 ms, or the time-out passes.
std::string rawExchange(int port, const std::string& bytes, std::chrono::milliseconds timeout);

// One HTTP answer as read off a raw connection.
struct RawAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// A client socket on loopback driven byte by byte, for what well-behaved clients never do.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes);
    void shutdownWrite();
    // Reads until `count` whole answers are in, the server closes, or the time-out passes.
    std::vector<RawAnswer> answers(std::size_t count, std::chrono::milliseconds timeout);
    // Waits for the server to close (end of stream or reset); what arrives meanwhile is kept.
    bool closedWithin(std::chrono::milliseconds timeout);

private:
    bool receiveUntil(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string received_;
    bool closed_ = false;
};

// The value of a counter or gauge, or the sample count of a histogram, as the metrics' text
// gives it; -1 when absent. With a label value, the first series whose first label has it.
double metricSample(const Metrics& metrics, const std::string& name, const std::string& label = "");

// Milliseconds a health probe on a new connection takes; -1 when it gets no 200.
long probeMillis(int port);

// A request line and headers (and a body with its Content-Length when given).
std::string httpRequest(const std::string& method, const std::string& target, const std::string& ticket = "",
                        const std::string& body = "", const std::string& extraHeaders = "");

// Skips the current test when the engine is PostgreSQL and no test database is configured.
#define SKIP_WITHOUT_ENGINE(engine)                                                              \
    do {                                                                                         \
        if ((engine) == ::bp::server::test::Engine::Postgres && ::bp::server::test::postgresTestUrl().empty()) \
            GTEST_SKIP() << "BOBBLEPIP_TEST_PG_URL is not set";                                  \
    } while (0)

}  // namespace bp::server::test
