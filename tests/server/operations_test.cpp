// What operators use: /metrics on its own address in the Prometheus text format (parsed here
// line by line as that format), with the front end's and the storage's families, and the web
// root beside the API.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "server_test_support.h"

namespace bp::server::test {
namespace {

using namespace std::chrono_literals;

// Parses a metrics scrape into families and samples, and tests over HTTP the metrics address and
// the web root. The Exposition constructor works line by line and checks a sample against the
// types seen so far, so the order of the text counts. The tests then look numbers up by name and
// labels with find and value. The metrics test expects exact request counts, so each request it
// makes before the scrape is part of its expected values. The web root test makes its own
// directory and removes it, then uses the missing path to provoke a failed start.
struct Sample {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// The text exposition format: "# HELP", "# TYPE" and sample lines; every sample belongs to a
// family declared before it. Problems are collected, not thrown.
struct Exposition {
    // Family name to the kind on its TYPE line. A HELP line adds nothing here.
    std::map<std::string, std::string> types;
    std::vector<Sample> samples;
    std::vector<std::string> problems;

    explicit Exposition(const std::string& text) {
        // A comment of another kind does not match and goes on to the sample pattern, which cannot
        // start with "#", so it is reported as a problem.
        static const std::regex comment(R"(^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.*)$)");
        // Group 1 is the name, group 3 the label text without its braces, group 4 the value. A
        // trailing timestamp is accepted and dropped.
        static const std::regex sample(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{(.*)\})? (\S+)( -?[0-9]+)?$)");
        // An escaped quote does not end the value, and escapes stay as written in the text. The
        // pattern itself holds a parenthesis followed by a quote, which would end a plain raw
        // string, hence the "re" delimiter.
        static const std::regex label(R"re(^([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\]|\\.)*)"(,|$))re");
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::smatch match;
            if (line.empty()) continue;
            if (std::regex_match(line, match, comment)) {
                if (match[1] == "TYPE") {
                    static const std::regex kinds("counter|gauge|histogram|summary|untyped");
                    if (!std::regex_match(match[3].str(), kinds)) problems.push_back("unknown type: " + line);
                    // An unknown kind is recorded too, so its samples are not reported a second
                    // time as undeclared.
                    types[match[2]] = match[3];
                }
                continue;
            }
            if (!std::regex_match(line, match, sample)) {
                problems.push_back("not a sample: " + line);
                continue;
            }
            Sample parsed{match[1], {}, 0};
            // Without braces group 3 is unmatched and gives an empty string, so the label loop is
            // skipped.
            std::string rest = match[3];
            while (!rest.empty()) {
                std::smatch pair;
                if (!std::regex_search(rest, pair, label)) {
                    problems.push_back("bad labels: " + line);
                    break;
                }
                // The match points into rest, so the label must be copied out before rest is
                // replaced. From a="1",b="2" the first round stores a and leaves b="2".
                parsed.labels[pair[1]] = pair[2];
                rest = pair.suffix();
            }
            const std::string value = match[4];
            parsed.value = value == "+Inf" ? INFINITY : value == "-Inf" ? -INFINITY : std::stod(value);
            if (!types.count(family(parsed.name))) problems.push_back("sample before its TYPE: " + line);
            samples.push_back(std::move(parsed));
        }
    }

    // Maps a sample name to the name its TYPE line uses. With x declared a histogram, x_bucket
    // gives x; a gauge called y_count keeps its full name, because y is not a declared histogram.
    std::string family(const std::string& name) const {
        for (const char* suffix : {"_bucket", "_sum", "_count"}) {
            const std::string s = suffix;
            if (name.size() > s.size() && name.ends_with(s) && types.count(name.substr(0, name.size() - s.size())) &&
                types.at(name.substr(0, name.size() - s.size())) == "histogram")
                return name.substr(0, name.size() - s.size());
        }
        return name;
    }

    // Labels that are not asked for are ignored, so an empty map matches each sample of that name.
    // The results keep the order of the text, which the bucket checks rely on.
    std::vector<Sample> find(const std::string& name, const std::map<std::string, std::string>& labels) const {
        std::vector<Sample> found;
        for (const auto& s : samples) {
            if (s.name != name) continue;
            const bool all = std::all_of(labels.begin(), labels.end(), [&](const auto& wanted) {
                const auto it = s.labels.find(wanted.first);
                return it != s.labels.end() && it->second == wanted.second;
            });
            if (all) found.push_back(s);
        }
        return found;
    }

    // Gives NAN when no sample or more than one matches. NAN compares false with any number, so an
    // ambiguous lookup fails the expectation instead of picking a sample.
    double value(const std::string& name, const std::map<std::string, std::string>& labels) const {
        const auto found = find(name, labels);
        return found.size() == 1 ? found[0].value : NAN;
    }
};

TEST(Metrics, ServedOnlyOnTheirOwnAddressInTheExpositionFormat) {
    ServiceSettings settings = testSettings();
    settings.rateLimit = {0, 3, 100};
    TestService service(Engine::Sqlite, settings, [](ServiceHostConfig& config) { config.metricsListen = ListenAddress{}; });
    const int metricsPort = service.host().metricsPort();
    ASSERT_GT(metricsPort, 0);
    Client& client = service.client();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client.get("/healthz").status, 200);
    ASSERT_EQ(client.get("/nothing-here").status, 404);
    const std::string ticket = client.newPlayer("measured");
    ASSERT_EQ(client.get("/v1/players/me/inventory", ticket).status, 200);
    ASSERT_EQ(client.get("/v1/players/me/inventory", ticket).status, 200);
    ASSERT_EQ(client.get("/v1/players/me/inventory", ticket).status, 429);
    EXPECT_EQ(client.get("/metrics").status, 404);

    Client scraper(metricsPort);
    const auto scrape = scraper.get("/metrics");
    ASSERT_EQ(scrape.status, 200);
    EXPECT_EQ(scrape.contentType.rfind("text/plain; version=0.0.4", 0), 0u) << scrape.contentType;
    const Exposition metrics(scrape.raw);
    EXPECT_TRUE(metrics.problems.empty()) << metrics.problems.front();
    // Histograms are of seconds, but the one of commit batches, which counts writes.
    const std::set<std::string> countHistograms = {"bobblepip_group_commit_batch_size"};
    for (const auto& [name, type] : metrics.types) {
        EXPECT_TRUE(type != "counter" || name.ends_with("_total")) << name;
        EXPECT_TRUE(type != "histogram" || name.ends_with("_seconds") || countHistograms.count(name)) << name;
    }
    const std::string requests = "bobblepip_http_requests_total";
    EXPECT_EQ(metrics.value(requests, {{"route", "/healthz"}, {"status", "200"}}), 3);
    EXPECT_EQ(metrics.value(requests, {{"route", "unmatched"}, {"status", "404"}}), 2);
    EXPECT_EQ(metrics.value(requests, {{"route", "/v1/players/me/inventory"}, {"status", "429"}}), 1);
    EXPECT_EQ(metrics.value("bobblepip_rate_limit_refusals_total", {{"limit", "client"}}), 1);
    EXPECT_GE(metrics.value("bobblepip_http_open_connections", {{"listener", "api"}}), 1);

    // The storage's families in the same scrape: the login was committed, the reads used a reader.
    EXPECT_GE(metrics.value("bobblepip_group_commit_batch_size_count", {}), 1);
    EXPECT_GE(metrics.value("bobblepip_db_pool_open", {{"pool", "sqlite_readers"}}), 1);
    EXPECT_EQ(metrics.value("bobblepip_db_pool_in_use", {{"pool", "sqlite_readers"}}), 0);
    for (const char* family : {"bobblepip_db_pool_waits_total", "bobblepip_db_pool_wait_seconds",
                               "bobblepip_db_pool_timeouts_total", "bobblepip_db_statement_timeouts_total",
                               "bobblepip_group_commit_seconds", "bobblepip_leaderboard_cache_hits_total",
                               "bobblepip_leaderboard_cache_misses_total", "bobblepip_idempotency_replays_total"})
        EXPECT_EQ(metrics.types.count(family), 1u) << family;

    // The latency histogram of /healthz: cumulative buckets ending in +Inf at its count.
    const std::string latency = "bobblepip_http_request_duration_seconds";
    const auto buckets = metrics.find(latency + "_bucket", {{"route", "/healthz"}});
    ASSERT_GE(buckets.size(), 2u);
    for (std::size_t i = 1; i < buckets.size(); ++i) {
        EXPECT_LT(std::stod(buckets[i - 1].labels.at("le")), buckets[i].labels.at("le") == "+Inf" ? INFINITY : std::stod(buckets[i].labels.at("le")));
        EXPECT_LE(buckets[i - 1].value, buckets[i].value);
    }
    EXPECT_EQ(buckets.back().labels.at("le"), "+Inf");
    EXPECT_EQ(buckets.back().value, metrics.value(latency + "_count", {{"route", "/healthz"}}));
    EXPECT_EQ(metrics.value(latency + "_count", {{"route", "/healthz"}}), 3);

    EXPECT_EQ(scraper.get("/healthz").status, 404);
    const auto post = scraper.send("POST", "/metrics", "{}");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.allow, "GET");
}

class HealthFlood : public ::testing::TestWithParam<Engine> {};

// A flood of health probes costs the database at most one check a second and holds no worker,
// so API reads beside it are answered as usual.
TEST_P(HealthFlood, ProbesCostOneDatabaseCheckASecondAndLeaveReadsAnswered) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestService service(GetParam(), {}, [](ServiceHostConfig& config) { config.threads = 2; });
    const std::string ticket = service.client().newPlayer("reader");
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> healthy{0};
    std::vector<std::thread> probes;
    for (int i = 0; i < 16; ++i) {
        probes.emplace_back([&] {
            Client own(service.host().port());
            for (int j = 0; j < 150; ++j) healthy += own.get("/healthz").status == 200;
        });
    }
    std::chrono::steady_clock::duration slowestRead{};
    for (int i = 0; i < 40; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(service.client().get("/v1/players/me/inventory", ticket).status, 200);
        slowestRead = std::max(slowestRead, std::chrono::steady_clock::now() - sent);
    }
    for (auto& probe : probes) probe.join();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(healthy, 16 * 150);
    EXPECT_LE(metricSample(service.host().metrics(), "bobblepip_db_health_checks_total"), std::ceil(seconds) + 1);
    EXPECT_LT(slowestRead, 1s);
}

INSTANTIATE_TEST_SUITE_P(Engines, HealthFlood, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

TEST(WebRoot, EverythingBesideTheApiGoesToTheSiteWithTheApisErrors) {
    const auto root = std::filesystem::temp_directory_path() / ("bobblepip-web-root-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    {
        TestService service(Engine::Sqlite, {}, [&](ServiceHostConfig& config) { config.webRoot = root; });
        Client& client = service.client();
        EXPECT_EQ(client.get("/healthz").status, 200);
        EXPECT_EQ(client.get("/v1/players/me/inventory").status, 401);
        EXPECT_EQ(client.get("/v1/no-such-route").body["error"]["code"], "not_found");
        for (const char* path : {"/", "/missing.html", "/../../etc/passwd", "/%2e%2e/secret"}) {
            SCOPED_TRACE(path);
            const auto reply = client.get(path);
            EXPECT_EQ(reply.status, 404);
            EXPECT_EQ(reply.body["error"]["code"], "not_found");
            EXPECT_EQ(reply.contentType, "application/json");
        }
        const auto post = client.send("POST", "/index.html", "{}");
        EXPECT_EQ(post.status, 405);
        EXPECT_EQ(post.allow, "GET, HEAD");
        EXPECT_EQ(post.body["error"]["code"], "method_not_allowed");
    }
    std::filesystem::remove_all(root);

    ServiceHostConfig config;
    config.database = "sqlite:" + (std::filesystem::temp_directory_path() / "bobblepip-no-root.db").string();
    config.openStorage = openStorage;
    config.secret = kTestSecret;
    config.webRoot = root;
    std::string error;
    EXPECT_EQ(ServiceHost::start(config, error), nullptr);
    EXPECT_NE(error.find("web root"), std::string::npos) << error;
    std::filesystem::remove(std::filesystem::temp_directory_path() / "bobblepip-no-root.db");
}

}  // namespace
}  // namespace bp::server::test
