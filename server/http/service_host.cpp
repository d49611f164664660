// cpp-httplib adapter: every method and path goes to Api; errors the transport raises on its
// own (malformed request, oversized body) still get the JSON error form.
#include "server/http/service_host.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "server/core/secret.h"
#include "server/http/api.h"
#include "server/service/deployment_secret.h"
#include "server/service/service.h"
#include "server/storage/deadline.h"
#include "server/storage/open_storage.h"

namespace bp::server {

namespace {

constexpr std::size_t kLoggedPathChars = 200;
constexpr std::size_t kKeepAliveRequests = 100'000;
constexpr int kListenBacklog = 1024;

// httplib listens with a backlog of 5; a burst of new connections would wait for SYN retries.
class WideBacklogServer : public httplib::Server {
public:
    void widenBacklog() { ::listen(svr_sock_, kListenBacklog); }
};

std::string printablePath(const std::string& path) {
    std::string out;
    for (const unsigned char c : path) {
        if (out.size() >= kLoggedPathChars) {
            out += "...";
            break;
        }
        if (c < 0x20 || c == 0x7F || c == '\\') {
            static constexpr char kHex[] = "0123456789abcdef";
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// When the request that this thread is serving started; set before routing.
thread_local std::chrono::steady_clock::time_point requestStart{};

void applyResponse(const ApiResponse& answer, httplib::Response& res) {
    res.status = answer.status;
    if (!answer.allow.empty()) res.set_header("Allow", answer.allow);
    if (!answer.retryAfter.empty()) res.set_header("Retry-After", answer.retryAfter);
    if (answer.status == 401) res.set_header("WWW-Authenticate", "Bearer");
    if (answer.status == 204) {
        res.body.clear();
    } else {
        res.set_content(answer.body, "application/json");
    }
}

}  // namespace

struct ServiceHost::Parts {
    ServiceHostConfig config;
    std::shared_ptr<const Clock> clock;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Service> service;
    std::unique_ptr<Api> api;
    WideBacklogServer server;
    std::thread thread;
    std::atomic<bool> finished{false};
    int port = 0;
};

std::unique_ptr<ServiceHost> ServiceHost::start(ServiceHostConfig config, std::string& error) {
    if (const auto problem = secretProblem(config.secret)) {
        error = "refusing to start: " + *problem;
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    parts->clock = config.clock ? config.clock : std::make_shared<SystemClock>();
    parts->storage = openStorage(config.database, {config.databaseConnections, config.requestTimeout}, error);
    if (!parts->storage) return nullptr;
    auto keys = establishSecret(*parts->storage, {config.secret, config.previousSecret, config.secretRotationWindow},
                                parts->clock->nowUtc(), error);
    if (!keys) return nullptr;
    parts->service = std::make_unique<Service>(*parts->storage, config.settings, std::move(*keys), *parts->clock);
    parts->api = std::make_unique<Api>(*parts->service);

    auto& server = parts->server;
    Api& api = *parts->api;
    const int threads = std::max(1, config.threads);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_read_timeout(config.requestTimeout);
    server.set_write_timeout(config.requestTimeout);
    // Storage gives up a little before the request time-out, so that its 503 still leaves in time.
    const auto storageBudget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(config.requestTimeout) * 9 / 10;
    const auto serve = [&api, storageBudget](const httplib::Request& req, std::string body, httplib::Response& res) {
        const RequestDeadline deadline(requestStart + storageBudget);
        ApiRequest request{req.method, req.path, {}, req.get_header_value("Authorization"), std::nullopt, std::move(body),
                           req.remote_addr};
        for (const auto& [name, value] : req.params) request.query.emplace(name, value);
        if (req.has_header("Idempotency-Key")) request.idempotencyKey = req.get_header_value("Idempotency-Key");
        applyResponse(api.handle(request), res);
    };
    server.set_pre_routing_handler([&api, serve](const httplib::Request& req, httplib::Response& res) {
        requestStart = std::chrono::steady_clock::now();
        const bool hasLength = req.has_header("Content-Length");
        const bool bodyAnnounced = hasLength || req.has_header("Transfer-Encoding");
        const auto refusal = api.precheck(
            req.method, req.path, hasLength ? std::optional(req.get_header_value("Content-Length")) : std::nullopt);
        if (refusal) {
            applyResponse(*refusal, res);
            // The unread body would be taken for the next request: ask the client to close.
            if (bodyAnnounced) res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        // httplib would wait for the peer to close before it treats a bodiless POST/PUT/PATCH
        // as empty; HTTP/1.1 says such a request has no body, so answer it at once.
        if (!bodyAnnounced && (req.method == "POST" || req.method == "PUT" || req.method == "PATCH")) {
            serve(req, "", res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Bodies are read here with a cap, so a chunked body cannot grow past the limit.
    const auto withBody = [&api, serve](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        const bool complete = reader([&](const char* data, std::size_t length) {
            tooLarge = body.size() + length > kMaxBodyBytes;
            if (!tooLarge) body.append(data, length);
            return !tooLarge;
        });
        if (!complete) {
            applyResponse(api.transportError(tooLarge ? 413 : 400, req.method, req.path), res);
            res.set_header("Connection", "close");
            return;
        }
        serve(req, std::move(body), res);
    };
    const auto withoutBody = [serve](const httplib::Request& req, httplib::Response& res) { serve(req, req.body, res); };
    const std::string everything = ".*";
    server.Get(everything, withoutBody);
    server.Options(everything, withoutBody);
    server.Post(everything, withBody);
    server.Put(everything, withBody);
    server.Patch(everything, withBody);
    server.Delete(everything, withBody);
    // Called for every status >= 400; our own answers already carry a body.
    server.set_error_handler([&api](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        applyResponse(api.transportError(res.status, req.method, req.path), res);
    });
    if (config.requestLog) {
        server.set_logger([sink = config.requestLog](const httplib::Request& req, const httplib::Response& res) {
            const auto started = std::exchange(requestStart, {});
            const auto elapsed = started == std::chrono::steady_clock::time_point{}
                                     ? std::chrono::microseconds(0)
                                     : std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now() - started);
            sink({req.method, printablePath(req.path), res.status, elapsed});
        });
    }

    parts->port = config.port == 0 ? server.bind_to_any_port(config.host) : (server.bind_to_port(config.host, config.port) ? config.port : -1);
    if (parts->port <= 0) {
        error = "cannot listen on " + config.host + ":" + std::to_string(config.port);
        return nullptr;
    }
    server.widenBacklog();
    parts->config = std::move(config);
    parts->thread = std::thread([raw = parts.get()] {
        raw->server.listen_after_bind();
        raw->finished = true;
    });
    return std::unique_ptr<ServiceHost>(new ServiceHost(std::move(parts)));
}

ServiceHost::ServiceHost(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ServiceHost::~ServiceHost() { stop(); }

int ServiceHost::port() const { return parts_->port; }

std::string ServiceHost::baseUrl() const { return "http://" + parts_->config.host + ":" + std::to_string(parts_->port); }

Storage& ServiceHost::storage() { return *parts_->storage; }

void ServiceHost::stop() {
    if (!parts_->thread.joinable()) return;
    // listen_after_bind may not have started yet; httplib's stop() only acts on a running server.
    while (!parts_->server.is_running() && !parts_->finished) std::this_thread::yield();
    parts_->server.stop();
    parts_->thread.join();
}

}  // namespace bp::server
