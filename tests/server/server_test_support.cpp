// Test databases, hosts and the JSON client.
#include "server_test_support.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "server/core/crypto.h"

namespace bp::server::test {

namespace {

// Runs `sql` on a connection of its own and throws if connecting or executing fails.
void runOnPostgres(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        const std::string reason = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect to the test PostgreSQL: " + reason);
    }
    // Raising the message level silences notices, such as the list of objects a cascading drop
    // removes. PQexec returns the result of the last command in the string, which is the caller's.
    PGresult* result = PQexec(conn, ("SET client_min_messages = warning; " + sql).c_str());
    // Only commands that return no rows count as success; a SELECT would yield PGRES_TUPLES_OK and
    // be reported as a failure.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const std::string reason = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok) throw std::runtime_error("test PostgreSQL: " + reason);
}

// Makes every session opened with the URL resolve unqualified table names in `schema`. The equals
// sign inside the option value is written as %3D because it sits within a query parameter; a URL
// that already has a query is extended with "&" instead of "?".
std::string withSearchPath(const std::string& url, const std::string& schema) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

}  // namespace

void runSql(Engine engine, const TestDatabase& database, const std::string& sql) {
    if (engine == Engine::Sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((database.dir() / "service.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
    PGconn* conn = PQconnectdb(database.url().c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
}

namespace {

// Returns a connected socket that the caller must close; on failure it closes the socket itself
// and throws.
int connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect");
    }
    return fd;
}

// The length of the first whole answer in `bytes`, 0 while it is incomplete.
std::size_t wholeAnswer(std::string_view bytes, RawAnswer& answer) {
    const auto headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return 0;
    // Callers reuse the same object, so headers from an earlier or incomplete parse must not
    // linger.
    answer = {};
    const std::string_view head = bytes.substr(0, headEnd);
    if (head.size() < 12) return 0;
    // In "HTTP/1.1 200 OK" the version fills offsets 0 to 7 and a space offset 8, so the status is
    // the three characters from offset 9. That is why a head shorter than 12 characters is turned
    // away above.
    answer.status = std::atoi(std::string(head.substr(9, 3)).c_str());
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string_view::npos && lineStart < head.size()) {
        lineStart += 2;
        // The last header line has no line break inside `head`, so the search yields npos and is
        // clamped to the end.
        const auto lineEnd = std::min(head.find("\r\n", lineStart), head.size());
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string name(line.substr(0, colon));
            // Header names are case-insensitive; lower case lets the lookup of "content-length"
            // work however the server spells it.
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            // A repeated header keeps only its last value.
            answer.headers[name] = std::string(value);
        }
        lineStart = lineEnd;
    }
    const auto length = answer.headers.find("content-length");
    // Without a Content-Length the body is taken to be empty.
    const std::size_t bodyLength = length == answer.headers.end() ? 0 : std::stoul(length->second);
    // With a head of 40 bytes and a body of 5, the answer needs 40 + 4 + 5 = 49 bytes; at 48 it
    // still counts as incomplete.
    if (bytes.size() < headEnd + 4 + bodyLength) return 0;
    answer.body = std::string(bytes.substr(headEnd + 4, bodyLength));
    return headEnd + 4 + bodyLength;
}

}  // namespace

RawConnection::RawConnection(int port) : fd_(connectToLoopback(port)) {}

RawConnection::~RawConnection() { ::close(fd_); }

// The kernel may accept only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
// closed connection into an error return instead of a SIGPIPE that would kill the test process.
bool RawConnection::send(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes only the sending side: the server sees the end of the stream while its answers can still
// be read.
void RawConnection::shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

// Waits for bytes until `deadline`; false when the deadline passed.
bool RawConnection::receiveUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd_, POLLIN, 0};
    // A poll that times out or is interrupted still returns true; the caller's next call then
    // finds the deadline passed or waits for the remaining time.
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return true;
    char buffer[16384];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // Zero means an orderly end of stream and a negative value an error such as a reset; both
    // count as closed.
    if (n <= 0) {
        closed_ = true;
    } else {
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

bool RawConnection::closedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A close noticed by an earlier read counts at once, even with a zero time-out.
    while (!closed_)
        if (!receiveUntil(deadline)) return false;
    return true;
}

std::vector<RawAnswer> RawConnection::answers(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<RawAnswer> found;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        RawAnswer answer;
        // Parsing comes before reading because an earlier call may have left whole answers in
        // `received_`. Answers beyond `count` stay there for the next call.
        while (found.size() < count) {
            const std::size_t used = wholeAnswer(received_, answer);
            if (used == 0) break;
            found.push_back(std::move(answer));
            received_.erase(0, used);
        }
        // On a close or time-out the result holds fewer than `count` answers, so callers must
        // check its size.
        if (found.size() >= count || closed_ || !receiveUntil(deadline)) return found;
    }
}

double metricSample(const Metrics& metrics, const std::string& name, const std::string& label) {
    std::istringstream text(metrics.text());
    // A histogram's sample count is its series NAME_count; a counter's or gauge's value, NAME's.
    std::string series = name;
    for (std::string line; std::getline(text, line);) {
        if (line == "# TYPE " + name + " histogram") series = name + "_count";
        if (line.empty() || line[0] == '#' || line.compare(0, series.size(), series) != 0) continue;
        const std::string rest = line.substr(series.size());
        if (rest.empty() || (rest[0] != ' ' && rest[0] != '{')) continue;
        if (!label.empty()) {
            const auto value = rest.find("=\"");
            if (rest[0] != '{' || value == std::string::npos || rest.compare(value + 2, label.size() + 1, label + "\"") != 0)
                continue;
        }
        return std::stod(rest.substr(rest.rfind(' ') + 1));
    }
    return -1;
}

long probeMillis(int port) {
    // Timing starts before the connection is made, so a slow connect counts towards the result.
    const auto started = std::chrono::steady_clock::now();
    RawConnection probe(port);
    probe.send(httpRequest("GET", "/healthz"));
    const auto answers = probe.answers(1, std::chrono::seconds(5));
    if (answers.size() != 1 || answers[0].status != 200) return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
}

std::string httpRequest(const std::string& method, const std::string& target, const std::string& ticket,
                        const std::string& body, const std::string& extraHeaders) {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: test\r\n";
    if (!ticket.empty()) request += "Authorization: Bearer " + ticket + "\r\n";
    if (!body.empty()) request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    // Every line in `extraHeaders` must end with its own line break, because the blank line that
    // closes the head follows directly.
    return request + extraHeaders + "\r\n" + body;
}

std::string rawExchange(int port, const std::string& bytes, std::chrono::milliseconds timeout) {
    const int fd = connectToLoopback(port);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // A failed send does not end the exchange: the server may have answered early and closed,
        // and that answer is still read below.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Once an answer has started, a short pause ends it (keep-alive would hold the socket open).
        if (!answer.empty()) left = std::min(left, std::chrono::milliseconds(100));
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

std::string postgresTestUrl() {
    const char* url = std::getenv("BOBBLEPIP_TEST_PG_URL");
    return url ? url : "";
}

TestDatabase::TestDatabase(Engine engine) {
    // Six random bytes become twelve hex digits, which keep the directories and schemas of
    // parallel test runs apart.
    const std::string unique = toHex(secureRandomBytes(6));
    dir_ = std::filesystem::temp_directory_path() / ("bobblepip-server-test-" + unique);
    std::filesystem::create_directories(dir_);
    if (engine == Engine::Sqlite) {
        url_ = "sqlite:" + (dir_ / "service.db").string();
    } else {
        // The prefix is needed because an unquoted SQL identifier cannot start with a digit, which
        // the hex string may do.
        schema_ = "t_" + unique;
        runOnPostgres(postgresTestUrl(), "CREATE SCHEMA " + schema_);
        url_ = withSearchPath(postgresTestUrl(), schema_);
    }
}

TestDatabase::~TestDatabase() {
    // Set only for PostgreSQL, so SQLite skips the drop. The exception is caught because one
    // leaving a destructor would end the process.
    if (!schema_.empty()) {
        try {
            runOnPostgres(postgresTestUrl(), "DROP SCHEMA " + schema_ + " CASCADE");
        } catch (const std::exception&) {
            // A schema left behind only costs space in a throw-away cluster.
        }
    }
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing.
    std::filesystem::remove_all(dir_, ec);
}

Client::Client(int port) : http_("127.0.0.1", port) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
    http_.set_read_timeout(std::chrono::seconds(10));
}

Reply Client::send(const std::string& method, const std::string& path, const std::string& body,
                   const std::string& ticket, const httplib::Headers& extra) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = extra;
    if (!ticket.empty()) request.headers.emplace("Authorization", "Bearer " + ticket);
    // For GET and HEAD the `body` argument is ignored.
    if (method != "GET" && method != "HEAD") {
        request.body = body;
        request.headers.emplace("Content-Type", "application/json");
    }
    const auto result = http_.send(request);
    // Only transport failures throw; an HTTP error status comes back as a normal reply for the
    // test to check.
    if (!result) throw std::runtime_error("request failed: " + httplib::to_string(result.error()));
    // The values follow the declaration order of Reply's fields, with `body` null until it is
    // parsed below.
    Reply reply{result->status, nullptr, result->body, result->get_header_value("Content-Type"),
                result->get_header_value("Allow"), result->get_header_value("Retry-After")};
    // Parsing without exceptions turns a body that is not JSON into a discarded value, and `raw`
    // still holds the text.
    reply.body = nlohmann::json::parse(reply.raw, nullptr, false);
    return reply;
}

std::string Client::newPlayer(const std::string& customId) {
    const auto reply = post("/v1/auth/custom-id", {{"custom_id", customId}, {"create_account", true}});
    if (reply.status != 200) throw std::runtime_error("login failed: " + reply.raw);
    return reply.body["session_ticket"].get<std::string>();
}

ServiceSettings testSettings() {
    ServiceSettings settings;
    settings.rateLimit = RateLimitConfig::off();
    return settings;
}

std::unique_ptr<ServiceHost> startTestHost(const std::string& url, ServiceSettings settings,
                                           std::shared_ptr<const Clock> clock, const ConfigAdjustment& adjust) {
    ServiceHostConfig config;
    config.database = url;
    config.openStorage = openStorage;
    config.metrics = std::make_shared<PrometheusMetrics>();
    config.settings = std::move(settings);
    config.secret = kTestSecret;
    config.threads = 72;
    config.databaseConnections = 4;
    config.clock = std::move(clock);
    if (adjust) adjust(config);
    std::string error;
    auto host = ServiceHost::start(std::move(config), error);
    if (!host) throw std::runtime_error("cannot start the service: " + error);
    return host;
}

// Members are initialised in declaration order, which the host needs for its database URL and
// clock, and the client for the host's port. Destruction runs in reverse, so the host is gone
// before the database is removed.
TestService::TestService(Engine engine, ServiceSettings settings, const ConfigAdjustment& adjust)
    : database_(engine),
      settings_(std::move(settings)),
      adjust_(adjust),
      clock_(std::make_shared<ManualClock>(UtcTime(std::chrono::hours(24 * 365 * 50)))),
      host_(startTestHost(database_.url(), settings_, clock_, adjust_)),
      client_(host_->port()) {}

std::unique_ptr<ServiceHost> TestService::startAnotherHost() const {
    // Passing the same clock object means that advancing it moves time for both instances.
    return startTestHost(database_.url(), settings_, clock_, adjust_);
}

}  // namespace bp::server::test
