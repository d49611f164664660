// The whole service in one object: storage, service logic and the HTTP front end (an event
// loop for the connections, a worker pool for the handlers), optionally a metrics address and
// a web root. The standalone server runs one; the game embeds one on 127.0.0.1 with an
// ephemeral port and a local SQLite file.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/clock.h"
#include "server/core/config.h"
#include "server/core/metrics.h"
#include "server/http/http_limits.h"
#include "server/http/request_log.h"
#include "server/service/verified_games.h"
#include "server/storage/storage_opener.h"

namespace bp::server {

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: an ephemeral port
};

struct ServiceHostConfig {
    std::string host = "127.0.0.1";
    int port = 0;          // 0: an ephemeral port, see port()
    std::string database;  // "sqlite:PATH" or "postgresql://..."
    StorageOpener openStorage;  // opens `database` on the engines the binary links
    ServiceSettings settings;
    std::string secret;  // checked with secretProblem()
    std::optional<std::string> previousSecret;  // rotates from it (see establishSecret)
    std::chrono::seconds secretRotationWindow{24 * 3600};
    int threads = 8;     // worker threads that run handlers (they block on the database)
    int ioThreads = 1;   // event-loop threads that accept, read and write every connection
    std::size_t databaseConnections = 8;
    // PostgreSQL replicas for reads that may lag (pages, replays); none when empty.
    std::string readDatabase;
    std::chrono::milliseconds readStaleness{500};
    bool readSynchronous = false;  // the read database's replicas apply each commit before its answer
    std::chrono::seconds requestTimeout{10};  // also the front end's (http.requestTimeout is replaced by it)
    HttpLimits http;
    std::optional<ListenAddress> metricsListen;  // GET /metrics there; nothing when absent
    std::shared_ptr<Metrics> metrics;            // where every part reports; nowhere when empty
    std::filesystem::path webRoot;               // files served beside the API; none when empty
    std::shared_ptr<const Clock> clock;          // the system clock when empty
    GameSeeds gameSeeds;                         // seeds of verified games; the secure random source when empty
    RequestLogSink requestLog;                   // one call per answered request
};

class ServiceHost {
public:
    // Opens the storage, binds the addresses and serves on background threads; nullptr with
    // the reason in `error` when any step fails.
    static std::unique_ptr<ServiceHost> start(ServiceHostConfig config, std::string& error);

    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    int port() const;
    int metricsPort() const;      // 0 when no metrics address is served
    std::string baseUrl() const;  // http://host:port
    Storage& storage();
    // Where every part of the service reports (the storage included).
    Metrics& metrics();

    // Stops accepting, lets requests in flight finish (within the shutdown grace), then
    // returns. Safe to call twice.
    void stop();

private:
    struct Parts;
    explicit ServiceHost(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace bp::server
