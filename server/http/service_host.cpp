// Assembles storage, service, API, endpoints and the front end, and takes them down in the
// reverse order.
#include "server/http/service_host.h"

#include "server/core/secret.h"
#include "server/http/api.h"
#include "server/http/http_metrics.h"
#include "server/http/http_server.h"
#include "server/http/metrics_endpoint.h"
#include "server/http/public_endpoint.h"
#include "server/service/deployment_secret.h"
#include "server/service/service.h"
#include "server/web/static_site.h"

namespace bp::server {

namespace {

// Metrics are read by one scraper at a time; a few connections are plenty.
constexpr std::size_t kMetricsConnections = 64;
// Storage gives up a tenth of the request time-out before the front end answers 503 itself.
constexpr int kStorageMarginShare = 10;

}  // namespace

struct ServiceHost::Parts {
    ServiceHostConfig config;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<Metrics> metrics;
    std::unique_ptr<HttpMetrics> httpMetrics;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Service> service;
    std::unique_ptr<Api> api;
    std::unique_ptr<StaticSite> site;
    std::unique_ptr<PublicEndpoint> publicEndpoint;
    std::unique_ptr<MetricsEndpoint> metricsEndpoint;
    std::unique_ptr<HttpServer> server;  // last: stopped and destroyed before what it serves
    int port = 0;
    int metricsPort = 0;
};

std::unique_ptr<ServiceHost> ServiceHost::start(ServiceHostConfig config, std::string& error) {
    if (const auto problem = secretProblem(config.secret)) {
        error = "refusing to start: " + *problem;
        return nullptr;
    }
    if (!config.openStorage) {
        error = "no storage opener for " + config.database;
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    parts->clock = config.clock ? config.clock : std::make_shared<SystemClock>();
    parts->metrics = config.metrics ? config.metrics : std::make_shared<NoMetrics>();
    parts->httpMetrics = std::make_unique<HttpMetrics>(*parts->metrics);
    parts->storage =
        config.openStorage(config.database,
                           {config.databaseConnections, config.requestTimeout, parts->metrics.get(), config.readDatabase,
                            config.readStaleness, config.readSynchronous},
                           error);
    if (!parts->storage) return nullptr;
    auto keys = establishSecret(*parts->storage, {config.secret, config.previousSecret, config.secretRotationWindow},
                                parts->clock->nowUtc(), error);
    if (!keys) return nullptr;
    parts->service =
        std::make_unique<Service>(*parts->storage, config.settings, std::move(*keys), *parts->clock, config.gameSeeds);
    parts->api = std::make_unique<Api>(*parts->service, *parts->httpMetrics);
    if (!config.webRoot.empty()) {
        parts->site = StaticSite::open(config.webRoot, error);
        if (!parts->site) return nullptr;
    }
    const auto storageMargin = std::chrono::milliseconds(config.requestTimeout) / kStorageMarginShare;
    parts->publicEndpoint = std::make_unique<PublicEndpoint>(*parts->api, parts->site.get(), *parts->httpMetrics,
                                                             config.requestLog, storageMargin,
                                                             ClientAddress(config.settings.trustedProxies));
    parts->metricsEndpoint = std::make_unique<MetricsEndpoint>(*parts->metrics);

    HttpLimits limits = config.http;
    limits.requestTimeout = config.requestTimeout;
    parts->server = std::make_unique<HttpServer>(limits, static_cast<std::size_t>(std::max(1, config.ioThreads)),
                                                 static_cast<std::size_t>(std::max(1, config.threads)), *parts->httpMetrics);
    parts->port = parts->server->listen(config.host, config.port, *parts->publicEndpoint, limits.maxConnections, "api", error);
    if (parts->port == 0) return nullptr;
    if (config.metricsListen) {
        parts->metricsPort = parts->server->listen(config.metricsListen->host, config.metricsListen->port,
                                                   *parts->metricsEndpoint, kMetricsConnections, "metrics", error);
        if (parts->metricsPort == 0) return nullptr;
    }
    parts->config = std::move(config);
    parts->server->start();
    return std::unique_ptr<ServiceHost>(new ServiceHost(std::move(parts)));
}

ServiceHost::ServiceHost(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Ends all serving threads while the parts they use still exist.
ServiceHost::~ServiceHost() { stop(); }

int ServiceHost::port() const { return parts_->port; }

// 0 when no metrics address was configured.
int ServiceHost::metricsPort() const { return parts_->metricsPort; }

// Uses the bound port, not the configured one, so it is also right when port 0 was asked for.
std::string ServiceHost::baseUrl() const { return "http://" + parts_->config.host + ":" + std::to_string(parts_->port); }

Storage& ServiceHost::storage() { return *parts_->storage; }

Metrics& ServiceHost::metrics() { return *parts_->metrics; }

// Stops only the front end. Storage and registry live on until the host is destroyed, so storage()
// and metrics() still work afterwards.
void ServiceHost::stop() { parts_->server->stop(); }

}  // namespace bp::server
