// The front end's metrics: requests by route and status, latency by route, open connections by
// listener, connections closed by the server by reason, and rate-limit refusals.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "server/core/metrics.h"

namespace bp::server {

enum class CloseReason { IdleTimeout, HeaderTimeout, BodyTimeout, WriteTimeout, Evicted, Full, Count };

class HttpMetrics {
public:
    explicit HttpMetrics(Metrics& metrics);

    // `route` is a label in static storage (a route pattern).
    void observe(std::string_view route, int status, std::chrono::steady_clock::duration took);
    void rateLimited(std::string_view scope);  // "client" or "player"
    Gauge& openConnections(std::string_view listener);
    void closed(CloseReason reason) { closedBy_[static_cast<std::size_t>(reason)]->increment(); }

private:
    struct RouteSeries {
        Histogram* latency = nullptr;
        std::array<std::atomic<Counter*>, 600> byStatus{};
    };
    RouteSeries& series(std::string_view route);

    MetricFamily<Counter>& requests_;
    MetricFamily<Histogram>& latency_;
    MetricFamily<Gauge>& connections_;
    MetricFamily<Counter>& closedFamily_;
    MetricFamily<Counter>& rateLimited_;
    std::array<Counter*, static_cast<std::size_t>(CloseReason::Count)> closedBy_{};
    std::shared_mutex mutex_;
    std::unordered_map<std::string_view, std::unique_ptr<RouteSeries>> routes_;
};

}  // namespace bp::server
