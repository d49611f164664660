// bobblepip-server: the online service as a standalone program.
#include <CLI/CLI.hpp>
#include <spdlog/async.h>
#include <spdlog/spdlog.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/core/data_home.h"
#include "server/buffered_log_sink.h"
#include "server/core/config.h"
#include "server/core/secret.h"
#include "server/http/service_host.h"
#include "server/open_storage.h"
#include "server/prometheus_metrics.h"
#include "server/request_log_queue.h"
#include "server/storage/sqlite/sqlite_backup.h"

namespace {

using namespace bp::server;

// How long handlers may still run in the database after the shutdown grace.
constexpr std::chrono::seconds kStopAfterGrace{4};
constexpr std::size_t kLogQueueLines = 16384;
// How late a request's line may reach the log.
constexpr std::chrono::milliseconds kRequestLogInterval{100};

// The URL without its password, for the log.
std::string redactedUrl(const std::string& url) {
    const auto scheme = url.find("://");
    const auto at = url.find('@');
    if (scheme == std::string::npos || at == std::string::npos) return url;
    const auto colon = url.find(':', scheme + 3);
    // A colon after the '@' belongs to the port, so there is no password to hide: bob@db:5432
    // stays as it is, while bob:pw@db:5432 becomes bob:***@db:5432.
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

// Every open connection is a descriptor: take what the hard limit allows.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// The cores this process may run on: its CPU affinity, which containers and taskset narrow.
unsigned usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::thread::hardware_concurrency();
}

// Event loops never wait on the database, so they may use half the cores; the other half is left
// to the workers and the database.
int defaultIoThreads() { return static_cast<int>(std::clamp(usableCores() / 2, 1u, 8u)); }

// Workers mostly wait on the database, so they are many a core; still, the cores bound how many
// requests are worth having in flight at once.
constexpr unsigned kWorkersPerCore = 16;
int defaultWorkerThreads() { return static_cast<int>(std::clamp(usableCores() * kWorkersPerCore, kWorkersPerCore, 256u)); }

// Splits at the last colon, so a host that has colons itself stays whole. The host is written
// before the port is checked, so both outputs count only when the result is true.
bool splitListen(const std::string& listen, std::string& host, int& port) {
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bobblepip-server: accounts, display names, statistics, leaderboards and virtual currency over HTTP/JSON.\n"
                 "Environment: BOBBLEPIP_SECRET  the server secret (used when --secret-file is not given; without either,\n"
                 "                               a secret is generated into DATA_DIR/secret with mode 0600 on first start).\n"
                 "             BOBBLEPIP_PREVIOUS_SECRET  the secret to rotate from (when --previous-secret-file is not given).\n"
                 "             XDG_DATA_HOME     base of the default data directory.\n"
                 "The database records a fingerprint of the secret it was first started with and refuses any other;\n"
                 "to change the secret, start with the new one and --previous-secret-file naming the old one."};
    std::string listen = "127.0.0.1:8080";
    std::string metricsListen;
    std::string webRoot;
    std::string database;
    std::string readDatabase;
    int readStaleness = 500;
    bool readSynchronous = false;
    std::string dataDir = bp::userDataDir("bobblepip-server").string();
    std::string configFile;
    std::string secretFile;
    std::string previousSecretFile;
    int rotationWindow = 24 * 3600;
    int threads = defaultWorkerThreads();
    int ioThreads = defaultIoThreads();
    int dbConnections = 32;
    int requestTimeout = 10;
    HttpLimits limits;
    int headerTimeout = static_cast<int>(limits.headerTimeout.count() / 1000);
    int keepAliveTimeout = static_cast<int>(limits.keepAliveIdle.count() / 1000);
    int shutdownGrace = static_cast<int>(limits.shutdownGrace.count() / 1000);
    int sendTimeout = static_cast<int>(limits.sendTimeout.count() / 1000);
    app.add_option("--listen", listen, "HOST:PORT to listen on (port 0 picks a free port)")->capture_default_str();
    app.add_option("--metrics-listen", metricsListen,
                   "HOST:PORT serving GET /metrics in the Prometheus text format (default: none; never on --listen)");
    app.add_option("--web-root", webRoot, "folder whose files are served at / beside the API (GET and HEAD; default: none)");
    app.add_option("--db", database, "sqlite:PATH or postgresql://USER@HOST:PORT/DB (default: sqlite:DATA_DIR/bobblepip.db)");
    auto* readDatabaseOption = app.add_option("--read-db", readDatabase,
                   "postgresql://... of replicas for leaderboard pages and replays (default: none, the --db answers)");
    app.add_option("--read-staleness-ms", readStaleness, "a replica further behind than this is not read")
        ->check(CLI::Range(0, 3'600'000))
        ->capture_default_str();
    app.add_flag("--read-db-synchronous", readSynchronous,
                 "the --read-db replicas are synchronous standbys (Patroni's /sync): writes wait until they have applied "
                 "them (synchronous_commit = remote_apply), so sessions, versions, own places and around-me are read "
                 "there too, and from them while the --db cannot be reached")
        ->needs(readDatabaseOption);
    app.add_option("--data-dir", dataDir, "data directory for the default database and the generated secret")
        ->capture_default_str();
    app.add_option("--config", configFile,
                   "JSON settings: statistics [{name, aggregation: max|sum|last}], currencies [{code, start, max}], "
                   "ticket_lifetime_seconds, idempotency_window_seconds, leaderboard_cache_ttl_ms, "
                   "rate_limit {enabled, per_client_per_minute, per_player_per_minute}; absent fields keep built-in defaults");
    app.add_option("--secret-file", secretFile, "file holding the server secret (mode 0600; takes precedence over BOBBLEPIP_SECRET)");
    app.add_option("--previous-secret-file", previousSecretFile,
                   "file holding the secret to rotate from (mode 0600): custom-ID hashes are re-keyed to the new secret "
                   "once, and tickets of the old one stay valid for --secret-rotation-window");
    app.add_option("--secret-rotation-window", rotationWindow,
                   "seconds after a rotation during which tickets of the previous secret are still accepted")
        ->check(CLI::Range(0, 365 * 24 * 3600))
        ->capture_default_str();
    app.add_option("--threads", threads, "worker threads that run request handlers, which wait on the database (16 a usable core, 16 to 256)")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    app.add_option("--io-threads", ioThreads, "event-loop threads that accept, read and write every connection (half the usable cores, 1 to 8)")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--db-connections", dbConnections, "database connections (SQLite readers or the PostgreSQL pool)")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("--request-timeout", requestTimeout,
                   "seconds for each of: receiving a body, answering (else 503 with Retry-After); "
                   "the database gets 90 % of the answering time")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--send-timeout", sendTimeout,
                   "seconds a client may take no byte of an answer being sent (else the connection is closed)")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--send-min-rate", limits.minSendBytesPerSecond,
                   "bytes per second a client must take an answer at, on average: an answer may take the request "
                   "time-out plus its size at this rate (else the connection is closed)")
        ->check(CLI::Range(1, 1 << 30))
        ->capture_default_str();
    app.add_option("--header-timeout", headerTimeout, "seconds from a request's first byte to the end of its header (else closed)")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--keep-alive-timeout", keepAliveTimeout, "seconds an idle connection is kept between requests")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--max-connections", limits.maxConnections,
                   "open connections at most; when full, the oldest idle one is closed for a new one")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--max-request-line", limits.maxRequestLineBytes, "bytes of the request line at most (else 414)")
        ->check(CLI::Range(64, 1 << 20))
        ->capture_default_str();
    app.add_option("--max-header-line", limits.maxHeaderLineBytes, "bytes of one header line at most (else 431)")
        ->check(CLI::Range(64, 1 << 20))
        ->capture_default_str();
    app.add_option("--max-header-bytes", limits.maxHeaderBytes, "bytes of all header lines together at most (else 431)")
        ->check(CLI::Range(64, 1 << 24))
        ->capture_default_str();
    app.add_option("--max-queued-requests", limits.maxQueuedRequests,
                   "requests waiting for a worker thread at most (else 503 with Retry-After)")
        ->check(CLI::Range(1, 1'000'000))
        ->capture_default_str();
    app.add_option("--shutdown-grace", shutdownGrace,
                   "seconds that requests in flight may take to finish after SIGTERM before every connection is closed")
        ->check(CLI::Range(0, 60))
        ->capture_default_str();
    std::string backupTo;
    auto* backup = app.add_subcommand("backup", "copy the SQLite database (of --db or --data-dir), consistent while a server writes to it");
    backup->add_option("--to", backupTo, "file to write the copy to (replaced only once the copy is whole)")->required();
    backup->fallthrough();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version keep CLI11's own output; every usage fault exits 2 like the other refusals to start.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        app.exit(e);
        return 2;
    }

    spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%e %l %v");
    const std::string databaseUrl = database.empty() ? "sqlite:" + (std::filesystem::path(dataDir) / "bobblepip.db").string() : database;
    if (backup->parsed()) {
        if (databaseUrl.rfind("sqlite:", 0) != 0) {
            spdlog::error("backup copies SQLite databases; back PostgreSQL up with pgBackRest (docs/deploy.md)");
            return 2;
        }
        std::string error;
        if (!backupSqliteDatabase(databaseUrl.substr(7), backupTo, error)) {
            spdlog::error("backup failed: {}", error);
            return 1;
        }
        spdlog::info("backed up {} to {}", databaseUrl.substr(7), backupTo);
        return 0;
    }
    ServiceHostConfig config;
    if (!splitListen(listen, config.host, config.port)) {
        spdlog::error("--listen must be HOST:PORT, got '{}'", listen);
        return 2;
    }
    if (!configFile.empty()) {
        std::string error;
        auto settings = loadSettingsFile(configFile, error);
        if (!settings) {
            spdlog::error("{}", error);
            return 2;
        }
        config.settings = std::move(*settings);
    }
    SecretSources sources;
    if (!secretFile.empty()) sources.file = secretFile;
    if (const char* env = std::getenv("BOBBLEPIP_SECRET")) sources.value = env;
    sources.dataDir = dataDir;
    std::string error;
    const auto secret = loadOrCreateSecret(sources, error);
    if (!secret) {
        spdlog::error("{}", error);
        return 2;
    }
    config.secret = *secret;
    if (!previousSecretFile.empty() || std::getenv("BOBBLEPIP_PREVIOUS_SECRET")) {
        SecretSources previousSources;
        if (!previousSecretFile.empty()) {
            previousSources.file = previousSecretFile;
        } else {
            previousSources.value = std::getenv("BOBBLEPIP_PREVIOUS_SECRET");
        }
        const auto previous = loadOrCreateSecret(previousSources, error);
        if (!previous) {
            spdlog::error("previous secret: {}", error);
            return 2;
        }
        config.previousSecret = *previous;
    }
    config.secretRotationWindow = std::chrono::seconds(rotationWindow);
    config.openStorage = openStorage;
    config.metrics = std::make_shared<PrometheusMetrics>();
    config.database = databaseUrl;
    config.threads = threads;
    config.ioThreads = ioThreads;
    limits.headerTimeout = std::chrono::seconds(headerTimeout);
    limits.keepAliveIdle = std::chrono::seconds(keepAliveTimeout);
    limits.shutdownGrace = std::chrono::seconds(shutdownGrace);
    limits.sendTimeout = std::chrono::seconds(sendTimeout);
    config.http = limits;
    if (!metricsListen.empty()) {
        ListenAddress address;
        if (!splitListen(metricsListen, address.host, address.port)) {
            spdlog::error("--metrics-listen must be HOST:PORT, got '{}'", metricsListen);
            return 2;
        }
        config.metricsListen = address;
    }
    config.webRoot = webRoot;
    config.databaseConnections = static_cast<std::size_t>(dbConnections);
    config.readDatabase = readDatabase;
    config.readStaleness = std::chrono::milliseconds(readStaleness);
    config.readSynchronous = readSynchronous;
    config.requestTimeout = std::chrono::seconds(requestTimeout);

    // Block the stop signals before any thread starts, so only the sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    raiseDescriptorLimit();
    // Other lines go through spdlog's queue to its thread; request lines through a queue of their
    // own, which gathers them without waking its writer for each. When either queue is full the
    // oldest lines are dropped rather than the I/O threads held.
    const auto logSink = std::make_shared<BufferedLogSink>();
    spdlog::init_thread_pool(kLogQueueLines, 1);
    spdlog::set_default_logger(std::make_shared<spdlog::async_logger>("server", logSink, spdlog::thread_pool(),
                                                                      spdlog::async_overflow_policy::overrun_oldest));
    const auto requestLines = std::make_shared<spdlog::logger>("requests", logSink);
    spdlog::register_logger(requestLines);
    spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%e %l %v");
    auto requestLog = std::make_unique<RequestLogQueue>(kLogQueueLines, kRequestLogInterval, [&requestLines](RequestLogQueue::Written at, const RequestRecord& r) {
        requestLines->log(at, {}, spdlog::level::info,
                          fmt::format("{} {} {} {:.3f}ms", r.method, r.path, r.status, static_cast<double>(r.duration.count()) / 1000.0));
    });
    config.requestLog = [&requestLog](const RequestRecord& record) { requestLog->add(record); };
    spdlog::flush_on(spdlog::level::warn);
    spdlog::flush_every(std::chrono::seconds(1));
    auto host = ServiceHost::start(std::move(config), error);
    if (!host) {
        spdlog::error("{}", error);
        spdlog::shutdown();
        return 1;
    }
    spdlog::info("listening on {} with {}", host->baseUrl(),
                 redactedUrl(database.empty() ? "sqlite:" + (std::filesystem::path(dataDir) / "bobblepip.db").string() : database));
    if (host->metricsPort() > 0)
        spdlog::info("metrics on http://{}:{}/metrics", metricsListen.substr(0, metricsListen.rfind(':')), host->metricsPort());
    // Whoever started the server waits for these lines.
    spdlog::default_logger()->flush();
    int received = 0;
    sigwait(&stopSignals, &received);
    spdlog::info("signal {}: finishing requests in flight", received);
    // Connections are closed within the grace; only a handler stuck in the database could
    // hold the stop longer, and then the process ends anyway (every write is atomic).
    auto stopped = std::async(std::launch::async, [&host] { host->stop(); });
    if (stopped.wait_for(std::chrono::seconds(shutdownGrace) + kStopAfterGrace) == std::future_status::timeout) {
        spdlog::error("requests still running in the database; exiting without them");
        spdlog::shutdown();
        std::_Exit(1);
    }
    // Every request has been answered: its line goes before the last one.
    requestLog.reset();
    spdlog::info("stopped");
    spdlog::shutdown();
    return 0;
}
