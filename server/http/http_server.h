// The HTTP front end: I/O threads with an Asio event loop each, any number of listening addresses
// (each with the endpoint it serves and its own connection limit), and the worker pool that
// runs their handlers. Idle connections cost a socket and a timer, no thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/http/http_endpoint.h"
#include "server/http/http_limits.h"
#include "server/http/http_metrics.h"

namespace bp::server {

class HttpServer {
public:
    HttpServer(const HttpLimits& limits, std::size_t ioThreads, std::size_t workerThreads, HttpMetrics& metrics);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (port 0: an ephemeral one) for `endpoint`, before start(). Returns the
    // port, or 0 with the reason in `error`. `name` labels its open-connection metric.
    int listen(const std::string& host, int port, HttpEndpoint& endpoint, std::size_t maxConnections,
               std::string_view name, std::string& error);

    void start();

    // Stops accepting, closes idle connections, lets answers in flight finish within the
    // shutdown grace, closes the rest and joins every thread. Safe to call twice.
    void stop();

private:
    class Listener;
    struct Loop;

    HttpLimits limits_;
    HttpMetrics& metrics_;
    std::size_t ioThreads_;
    std::unique_ptr<Loop> loop_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    bool stopped_ = false;
};

}  // namespace bp::server
