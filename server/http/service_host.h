// The whole service in one object: storage, service logic and an HTTP server on a thread
// pool. The standalone server runs one; the game embeds one on 127.0.0.1 with an ephemeral
// port and a local SQLite file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "server/core/config.h"
#include "server/storage/storage.h"

namespace bp::server {

struct RequestRecord {
    std::string method;
    std::string path;  // control characters escaped, cut to a readable length
    int status = 0;
    std::chrono::microseconds duration{0};
};

using RequestLogSink = std::function<void(const RequestRecord&)>;

struct ServiceHostConfig {
    std::string host = "127.0.0.1";
    int port = 0;          // 0: an ephemeral port, see port()
    std::string database;  // "sqlite:PATH" or "postgresql://..."
    ServiceSettings settings;
    std::string secret;  // checked with secretProblem()
    std::optional<std::string> previousSecret;  // rotates from it (see establishSecret)
    std::chrono::seconds secretRotationWindow{24 * 3600};
    int threads = 8;     // one per open connection (keep-alive)
    std::size_t databaseConnections = 8;
    std::chrono::seconds requestTimeout{10};
    std::shared_ptr<const Clock> clock;  // the system clock when empty
    RequestLogSink requestLog;           // one call per answered request
};

class ServiceHost {
public:
    // Opens the storage, binds the address and serves on a background thread; nullptr with
    // the reason in `error` when any step fails.
    static std::unique_ptr<ServiceHost> start(ServiceHostConfig config, std::string& error);

    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    int port() const;
    std::string baseUrl() const;  // http://host:port
    Storage& storage();

    // Stops accepting, lets requests in flight finish, then returns. Safe to call twice.
    void stop();

private:
    struct Parts;
    explicit ServiceHost(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace bp::server
