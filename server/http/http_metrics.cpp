// Series are created on first use and then found without taking the families' locks.
#include "server/http/http_metrics.h"

#include <mutex>
#include <string>

namespace bp::server {

namespace {

const std::vector<double> kLatencyBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                             0.1,    0.25,  0.5,    1,     2.5,  5,     10};

// Indexed by CloseReason, so the order must follow the enum: Evicted is 4 and finds "evicted".
constexpr std::array<const char*, static_cast<std::size_t>(CloseReason::Count)> kCloseReasons = {
    "idle_timeout", "header_timeout", "body_timeout", "write_timeout", "evicted", "full"};

}  // namespace

HttpMetrics::HttpMetrics(Metrics& metrics)
    : requests_(metrics.counters("bobblepip_http_requests_total", "HTTP requests answered, by route pattern and status.")),
      latency_(metrics.histograms("bobblepip_http_request_duration_seconds",
                                  "Time from a request's complete header to its answer, by route pattern.", kLatencyBuckets)),
      connections_(metrics.gauges("bobblepip_http_open_connections", "Open HTTP connections, by listener.")),
      closedFamily_(metrics.counters("bobblepip_http_connections_closed_total",
                                     "Connections the server closed on its own, by reason.")),
      rateLimited_(metrics.counters("bobblepip_rate_limit_refusals_total",
                                    "Requests refused with 429, by the limit they passed (client address or player).")) {
    for (std::size_t i = 0; i < kCloseReasons.size(); ++i) closedBy_[i] = &closedFamily_.series({{"reason", kCloseReasons[i]}});
}

HttpMetrics::RouteSeries& HttpMetrics::series(std::string_view route) {
    {
        std::shared_lock lock(mutex_);
        if (const auto it = routes_.find(route); it != routes_.end()) return *it->second;
    }
    std::unique_lock lock(mutex_);
    auto& slot = routes_[route];
    if (!slot) {
        slot = std::make_unique<RouteSeries>();
        slot->latency = &latency_.series({{"route", std::string(route)}});
    }
    return *slot;
}

void HttpMetrics::observe(std::string_view route, int status, std::chrono::steady_clock::duration took) {
    auto& s = series(route);
    s.latency->observe(std::chrono::duration<double>(took).count());
    if (status < 0 || status >= static_cast<int>(s.byStatus.size())) return;
    auto& slot = s.byStatus[static_cast<std::size_t>(status)];
    auto* counter = slot.load(std::memory_order_acquire);
    if (!counter) {
        // Two threads may get here at once; the family hands both the same series.
        counter = &requests_.series({{"route", std::string(route)}, {"status", std::to_string(status)}});
        slot.store(counter, std::memory_order_release);
    }
    counter->increment();
}

void HttpMetrics::rateLimited(std::string_view scope) { rateLimited_.series({{"limit", std::string(scope)}}).increment(); }

Gauge& HttpMetrics::openConnections(std::string_view listener) {
    return connections_.series({{"listener", std::string(listener)}});
}

}  // namespace bp::server
