// The HTTP front end against hostile clients, on loopback with short limits: strict parsing,
// refused bodies that never run, pipelining, half-close, slow connections with health probes
// still answered, header floods against memory, the connection limit and the keep-alive
// time-out. (Ten thousand idle connections and SIGTERM run against the real binary.)
#include <libpq-fe.h>
#include <sqlite3.h>

#include <fstream>
#include <thread>

#include "server_test_support.h"

namespace bp::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Drives a TestService over loopback sockets and judges it by what a client can see: the answers,
// the moment a connection closes and what the account holds afterwards. RawConnection sends exact
// bytes, broken or half finished, while the ordinary Client makes players and reads results.
// Several tests use an add to the GG balance as the side effect, so that reading the balance later
// tells whether a request ran. shortLimits brings the time-outs down to a second, and the waits in
// the tests are chosen against those numbers, so the two must change together. The parameterized
// tests run on SQLite and on PostgreSQL.
constexpr const char* kAdd = "/v1/players/me/currency/GG/add";
constexpr const char* kBoard = "/v1/leaderboards/Mobile_Ranking";

// Limits short enough for tests to see them act.
ConfigAdjustment shortLimits(std::size_t maxConnections = 10'000) {
    return [maxConnections](ServiceHostConfig& config) {
        config.requestTimeout = 1s;
        config.http.headerTimeout = 1s;
        config.http.keepAliveIdle = 1s;
        config.http.lingerTime = 200ms;
        config.http.maxConnections = maxConnections;
    };
}

// Reads the resident memory of this very process from Linux's /proc. stol skips the leading blanks
// and stops before the unit; 0 means the entry was not found.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::string addBody(int amount) { return json{{"amount", amount}}.dump(); }

int balance(Client& client, const std::string& ticket) {
    return client.get("/v1/players/me/inventory", ticket).body["virtual_currency"]["GG"].get<int>();
}

struct MalformedCase {
    const char* name;
    std::string bytes;
    int status;
};

TEST(FrontEnd, StrictParsingRefusesAndClosesWithTheErrorForm) {
    TestService service(Engine::Sqlite, {}, shortLimits());
    const std::string login = "POST /v1/auth/custom-id HTTP/1.1\r\nHost: t\r\n";
    std::string manyHeaders = "GET /healthz HTTP/1.1\r\nHost: t\r\n";
    // Forty lines of a little over 1000 bytes make more than 40000, past the 32 KiB total of
    // 32768, while no single line comes near 8 KiB.
    for (int i = 0; i < 40; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    // When Content-Length conflicts with another one or with chunked, two readers could disagree
    // on where the body ends, so the request is refused rather than one reading picked. Oversized
    // input is refused before it is complete: the unfinished request line gets 414 without a line
    // end, and an announced 20000 bytes get 413 after one byte of body. Chunk size 4e20 is
    // hexadecimal for 20000, above the limit of 16384.
    const std::vector<MalformedCase> cases = {
        {"malformed request line", "GARBAGE\r\n\r\n", 400},
        {"missing target", "GET HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"unsupported version", "GET /healthz HTTP/9.9\r\nHost: t\r\n\r\n", 505},
        {"HTTP/2.0 in a request line", "GET /healthz HTTP/2.0\r\nHost: t\r\n\r\n", 505},
        {"request line over 8 KiB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n", 414},
        {"request line over 8 KiB, still arriving", "GET /" + std::string(9000, 'a'), 414},
        {"header line over 8 KiB", "GET /healthz HTTP/1.1\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n", 431},
        {"headers over 32 KiB in small lines", manyHeaders + "\r\n", 431},
        {"conflicting Content-Length", login + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", 400},
        {"Content-Length beside chunked", login + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 400},
        {"a transfer coding without chunked", login + "Transfer-Encoding: gzip\r\n\r\nhello", 400},
        {"chunk size with 0x", login + "Transfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n0\r\n\r\n", 400},
        {"chunk size with a space", login + "Transfer-Encoding: chunked\r\n\r\n5 \r\nhello\r\n0\r\n\r\n", 400},
        {"chunk data without its CRLF", login + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloX0\r\n\r\n", 400},
        {"bare LF line ends", "GET /healthz HTTP/1.1\nHost: t\n\n", 400},
        {"space before the colon", "GET /healthz HTTP/1.1\r\nHost : t\r\n\r\n", 400},
        {"control character in a value", "GET /healthz HTTP/1.1\r\nX: a\x01z\r\n\r\n", 400},
        {"body over 16 KiB announced", login + "Content-Length: 20000\r\n\r\n{", 413},
        {"chunked body over 16 KiB", login + "Transfer-Encoding: chunked\r\n\r\n4e20\r\n" + std::string(20000, ' ') + "\r\n0\r\n\r\n", 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(service.host().port());
        connection.send(c.bytes);
        const auto answers = connection.answers(1, 3s);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, c.status);
        EXPECT_EQ(answers[0].headers.count("keep-alive"), 0u);
        EXPECT_EQ(answers[0].headers.at("connection"), "close");
        EXPECT_EQ(answers[0].headers.at("content-type"), "application/json");
        // With exceptions off, a body that is not JSON becomes a discarded value, for which
        // is_object is false, so the case fails with the body printed instead of throwing.
        const auto body = json::parse(answers[0].body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body["error"]["code"].is_string()) << answers[0].body;
        EXPECT_TRUE(connection.closedWithin(2s));
    }
    EXPECT_EQ(service.client().get("/healthz").status, 200);
}

TEST(FrontEnd, ExpectContinueIsAnsweredBeforeTheBodyUnlessTheRequestIsRefused) {
    TestService service(Engine::Sqlite, {}, shortLimits());
    const std::string body = R"({"custom_id": "patient-client", "create_account": true})";
    RawConnection accepted(service.host().port());
    accepted.send(httpRequest("POST", "/v1/auth/custom-id", "", "",
                              "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"));
    const auto goAhead = accepted.answers(1, 2s);
    ASSERT_EQ(goAhead.size(), 1u);
    EXPECT_EQ(goAhead[0].status, 100);
    accepted.send(body);
    const auto answer = accepted.answers(1, 2s);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].status, 200);

    RawConnection refused(service.host().port());
    refused.send(httpRequest("POST", "/v1/auth/custom-id", "", "", "Expect: 100-continue\r\nContent-Length: 20000\r\n"));
    const auto refusal = refused.answers(1, 2s);
    ASSERT_EQ(refusal.size(), 1u);
    // The first answer is 413 and not 100: the announced 20000 bytes are over the limit, so the
    // server decides before any of the body is sent.
    EXPECT_EQ(refusal[0].status, 413);
    EXPECT_TRUE(refused.closedWithin(2s));
}

TEST(FrontEnd, SlowClientsAreClosedAndNeverDelayHealthProbes) {
    TestService service(Engine::Sqlite, {}, shortLimits());
    const int port = service.host().port();
    const std::string ticket = service.client().newPlayer("slow-client-victim");
    struct SlowKind {
        const char* name;
        std::string opening;  // sent at once
        char drip;            // then one byte at a time
    };
    // Each opening promises more than will ever come: a header without an end, a body of 1000
    // bytes, and a chunk of hexadecimal 3e8, which is 1000 again.
    const std::vector<SlowKind> kinds = {
        {"header", "GET /healthz HTTP/1.1\r\nX-Slow: ", 'a'},
        {"body", httpRequest("POST", kAdd, ticket, "", "Content-Length: 1000\r\n"), ' '},
        {"chunked body", httpRequest("POST", kAdd, ticket, "", "Transfer-Encoding: chunked\r\n") + "3e8\r\n", ' '},
    };
    constexpr int kSlowConnections = 40;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < kSlowConnections; ++i) {
            slow.push_back(std::make_unique<RawConnection>(port));
            slow.back()->send(kind.opening);
        }
        long worstProbe = 0;
        // Half a second past the one-second limits. With a pause of 100 ms in each round, a
        // connection gets about 15 bytes at most, so no body comes near its 1000.
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        while (std::chrono::steady_clock::now() < until) {
            for (auto& connection : slow) connection->send(std::string(1, kind.drip));
            worstProbe = std::max(worstProbe, probeMillis(port));
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_GE(worstProbe, 0);
        EXPECT_LT(worstProbe, 250);
        // Past the header time-out (headers) or the request time-out (bodies): all closed.
        for (auto& connection : slow) EXPECT_TRUE(connection->closedWithin(2s));
    }
    EXPECT_EQ(balance(service.client(), ticket), 0);
}

TEST(FrontEnd, HeaderFloodsLeaveMemoryWhereItWas) {
    TestService service(Engine::Sqlite, {}, shortLimits());
    const int port = service.host().port();
    // The server runs inside the test process, so whatever it buffers shows up in this figure.
    const long before = residentKilobytes();
    // 340 MiB in all, against a permitted growth of 50 MiB below, so a server that stored the
    // floods would be noticed.
    const std::size_t floods[] = {100u << 20, 60u << 20, 60u << 20, 60u << 20, 60u << 20};
    std::vector<std::thread> flooders;
    std::atomic<int> refused{0};
    for (const std::size_t bytes : floods) {
        flooders.emplace_back([&, bytes] {
            RawConnection connection(port);
            // One piece is at least 64 KiB and holds no blank line, so the 32 KiB header limit is
            // passed within the first piece and the headers never end, however often it is sent.
            std::string chunk = "GET /healthz HTTP/1.1\r\n";
            while (chunk.size() < (64u << 10)) chunk += "X-Flood: " + std::to_string(chunk.size()) + "\r\n";
            // A failed send means the connection no longer takes data and ends the flood early;
            // the 431 must still be readable afterwards.
            for (std::size_t sent = 0; sent < bytes && connection.send(chunk); sent += chunk.size()) {
            }
            const auto answers = connection.answers(1, 2s);
            if (answers.size() == 1 && answers[0].status == 431) ++refused;
        });
    }
    for (auto& flooder : flooders) flooder.join();
    EXPECT_EQ(refused, 5);
    EXPECT_LT(residentKilobytes() - before, 50 * 1024);
    EXPECT_GE(probeMillis(port), 0);
}

TEST(FrontEnd, AFullTableClosesTheOldestIdleConnectionFirst) {
    TestService service(Engine::Sqlite, {}, [](ServiceHostConfig& config) {
        // Applied first, and then the idle time is raised to 30 s, so that a connection closed in
        // this test was pushed out by the limit of three and not by the time-out.
        shortLimits(3)(config);
        config.http.keepAliveIdle = 30s;
    });
    const int port = service.host().port();
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<RawConnection>(port));
        open.back()->send(httpRequest("GET", "/healthz"));
        ASSERT_EQ(open.back()->answers(1, 2s).size(), 1u);
    }
    // The first one is used again: the second is now the oldest idle one.
    open[0]->send(httpRequest("GET", "/healthz"));
    ASSERT_EQ(open[0]->answers(1, 2s).size(), 1u);
    // The fourth connection where three are allowed. From the longest idle to the shortest the
    // order is now 1, 2, 0, so number 1 has to go and the other two stay.
    RawConnection newcomer(port);
    newcomer.send(httpRequest("GET", "/healthz"));
    EXPECT_EQ(newcomer.answers(1, 2s).size(), 1u);
    EXPECT_TRUE(open[1]->closedWithin(2s));
    EXPECT_FALSE(open[0]->closedWithin(200ms));
    EXPECT_FALSE(open[2]->closedWithin(200ms));
}

TEST(FrontEnd, IdleKeepAliveConnectionsCloseAfterTheirTimeoutAndBusyOnesStay) {
    TestService service(Engine::Sqlite, {}, [](ServiceHostConfig& config) {
        shortLimits()(config);
        config.http.keepAliveIdle = 400ms;
    });
    const int port = service.host().port();
    RawConnection idle(port);
    idle.send(httpRequest("GET", "/healthz"));
    ASSERT_EQ(idle.answers(1, 2s).size(), 1u);
    const auto answered = std::chrono::steady_clock::now();
    RawConnection busy(port);
    // Ten rounds 150 ms apart last 1.5 s, well past the idle time of 400 ms, but no single pause
    // reaches it. The idle time therefore has to start afresh after each answer.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(busy.send(httpRequest("GET", "/healthz")));
        ASSERT_EQ(busy.answers(1, 2s).size(), 1u) << i;
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_TRUE(idle.closedWithin(1s));
    EXPECT_GE(std::chrono::steady_clock::now() - answered, 350ms);
    EXPECT_FALSE(busy.closedWithin(100ms));
}

// Holds the database's write lock (SQLite) or the balance rows' locks (PostgreSQL) from
// another connection, as a stuck transaction elsewhere would.
class DatabaseLock {
public:
    explicit DatabaseLock(const TestDatabase& database) {
        const std::string& url = database.url();
        if (url.rfind("sqlite:", 0) == 0) {
            sqlite3_open(url.substr(7).c_str(), &sqlite_);
            // EXCLUSIVE takes the lock at once; a plain BEGIN would hold nothing until a later
            // statement needed it.
            EXPECT_EQ(sqlite3_exec(sqlite_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            postgres_ = PQconnectdb(url.c_str());
            PQclear(PQexec(postgres_, "BEGIN"));
            // Locks only rows that exist, so the player needs a balance before this runs. The
            // locks last until the transaction ends, not just until the result is cleared.
            PGresult* locked = PQexec(postgres_, "SELECT balance FROM balances FOR UPDATE");
            EXPECT_EQ(PQresultStatus(locked), PGRES_TUPLES_OK) << PQerrorMessage(postgres_);
            PQclear(locked);
        }
    }
    ~DatabaseLock() {
        if (sqlite_) {
            sqlite3_exec(sqlite_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(sqlite_);
        }
        // Needs no ROLLBACK: PostgreSQL drops the open transaction, and its locks with it, when
        // the connection closes.
        if (postgres_) PQfinish(postgres_);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    sqlite3* sqlite_ = nullptr;
    PGconn* postgres_ = nullptr;
};

class FrontEndWithStorage : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_ENGINE(GetParam());
        service_ = std::make_unique<TestService>(GetParam(), testSettings(), shortLimits());
    }
    int port() { return service_->host().port(); }

    std::unique_ptr<TestService> service_;
};

// A refused body is never read: a whole request hidden in it must not run.
TEST_P(FrontEndWithStorage, ARefusedBodyNeverRunsAsARequest) {
    const std::string ticket = service_->client().newPlayer("desync");
    const std::string smuggled = httpRequest("POST", kAdd, ticket, addBody(7));
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(httpRequest("POST", kAdd, ticket, "", "Content-Length: 20000\r\n")));
    // Gives the server time to judge the first request by itself, so that the second one arrives
    // after the refusal, in the place where the body would be.
    std::this_thread::sleep_for(50ms);
    connection.send(smuggled);
    // Asks for three answers although one is expected, so that an answer to the hidden request
    // would be seen.
    const auto answers = connection.answers(3, 2s);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 413);
    EXPECT_EQ(answers[0].headers.at("connection"), "close");
    EXPECT_TRUE(connection.closedWithin(2s));
    EXPECT_EQ(balance(service_->client(), ticket), 0);
}

TEST_P(FrontEndWithStorage, PipelinedRequestsAreAnsweredInOrder) {
    std::vector<ImportedPlayer> players;
    // Scores fall from 1000 to 901, so seeded-0 leads the board and start=i returns seeded-i. Each
    // answer thus tells which request it belongs to.
    for (int i = 0; i < 100; ++i) players.push_back({"seeded-" + std::to_string(i), "hash-" + std::to_string(i), "", 1000 - i});
    // std::exchange hands over all the players on the first call and an empty list on any later
    // one, so nobody is delivered twice.
    service_->host().storage().importPlayers([&] { return std::exchange(players, {}); }, "Mobile_Ranking",
                                             service_->clock().nowUtc());
    const std::string ticket = service_->client().newPlayer("pipeliner");
    for (const int count : {2, 10, 100}) {
        SCOPED_TRACE(count);
        std::string batch;
        for (int i = 0; i < count; ++i)
            batch += httpRequest("GET", std::string(kBoard) + "?start=" + std::to_string(i) + "&max=1", ticket);
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(batch));
        const auto answers = connection.answers(static_cast<std::size_t>(count), 5s);
        ASSERT_EQ(answers.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto body = json::parse(answers[static_cast<std::size_t>(i)].body);
            EXPECT_EQ(body["entries"][0]["player_id"], "seeded-" + std::to_string(i));
        }
    }
    std::string adds;
    // The running totals 1, 3, 7, 15, 31 fit only this order of amounts: with 2 before 1, the
    // first answer would be 2.
    for (const int amount : {1, 2, 4, 8, 16}) adds += httpRequest("POST", kAdd, ticket, addBody(amount));
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(adds));
    const auto answers = connection.answers(5, 5s);
    ASSERT_EQ(answers.size(), 5u);
    const int balances[] = {1, 3, 7, 15, 31};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(json::parse(answers[i].body)["balance"], balances[i]) << i;
    EXPECT_EQ(balance(service_->client(), ticket), 31);
}

TEST_P(FrontEndWithStorage, AHalfClosedClientStillGetsItsAnswer) {
    const std::string ticket = service_->client().newPlayer("half-closer");
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(httpRequest("POST", kAdd, ticket, addBody(5))));
    // Ends only the sending side. The server meets the end of the stream right after a complete
    // request and must not take it for a client that has left.
    connection.shutdownWrite();
    const auto answers = connection.answers(1, 3s);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(json::parse(answers[0].body)["balance"], 5);
    EXPECT_TRUE(connection.closedWithin(2s));
    EXPECT_EQ(balance(service_->client(), ticket), 5);
}

TEST_P(FrontEndWithStorage, AStuckDatabaseIsAnswered503WithinTheTimeOutWhileHealthAnswers) {
    const std::string ticket = service_->client().newPlayer("stuck-writer");
    // Creates the balance row, which has to exist for DatabaseLock to lock it on PostgreSQL.
    ASSERT_EQ(service_->client().post(kAdd, {{"amount", 1}}, ticket).status, 200);
    {
        const DatabaseLock lock(service_->database());
        RawConnection writer(port());
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(writer.send(httpRequest("POST", kAdd, ticket, addBody(2))));
        for (int i = 0; i < 4; ++i) {
            const long took = probeMillis(port());
            EXPECT_GE(took, 0);
            EXPECT_LT(took, 250);
            std::this_thread::sleep_for(100ms);
        }
        const auto answers = writer.answers(1, 5s);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, 503);
        EXPECT_EQ(answers[0].headers.count("retry-after"), 1u);
        EXPECT_EQ(json::parse(answers[0].body)["error"]["code"], "service_unavailable");
        // The request time-out is 1 s; its answer may take a moment past it.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 2500ms);
    }
    // Once the database is free again, the refused add was applied fully or not at all.
    const int after = balance(service_->client(), ticket);
    // A 503 does not say whether the add was stored, since the worker may still finish it after
    // the answer. 1 means it was dropped and 1 + 2 = 3 that it went through; another number would
    // be a partial or repeated add, such as 5 for two of them.
    EXPECT_TRUE(after == 1 || after == 3) << after;
}

// A top-100 read whose places and session are in memory needs no worker: it is answered while the
// only one waits on a stuck database (on PostgreSQL after the version is read, which the stuck
// write does not hold up).
TEST_P(FrontEndWithStorage, CachedPlacesAreAnsweredWhileEveryWorkerWaitsOnTheDatabase) {
    service_ = std::make_unique<TestService>(GetParam(), testSettings(), [](ServiceHostConfig& config) {
        shortLimits()(config);
        config.threads = 1;
    });
    const std::string ticket = service_->client().newPlayer("patient-reader");
    ASSERT_EQ(service_->client().post("/v1/players/me/statistics",
                                      {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", 42}}}}}, ticket).status, 200);
    ASSERT_EQ(service_->client().post(kAdd, {{"amount", 1}}, ticket).status, 200);
    const auto warm = service_->client().get(kBoard, ticket);
    ASSERT_EQ(warm.status, 200);
    const DatabaseLock lock(service_->database());
    RawConnection writer(port());
    ASSERT_TRUE(writer.send(httpRequest("POST", kAdd, ticket, addBody(1))));
    std::this_thread::sleep_for(100ms);
    RawConnection reader(port());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(reader.send(httpRequest("GET", kBoard, ticket)));
    const auto answers = reader.answers(1, 3s);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 250ms);
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(answers[0].body, warm.raw);
    EXPECT_EQ(writer.answers(1, 3s).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, FrontEndWithStorage, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

}  // namespace
}  // namespace bp::server::test
