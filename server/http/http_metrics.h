// The front end's metrics in a Prometheus registry: requests by route and status, latency by
// route, open connections by listener, connections closed by the server by reason, and
// rate-limit refusals.
#pragma once

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace bp::server {

enum class CloseReason { IdleTimeout, HeaderTimeout, BodyTimeout, WriteTimeout, Evicted, Full, Count };

class HttpMetrics {
public:
    explicit HttpMetrics(prometheus::Registry& registry);

    // `route` is a label in static storage (a route pattern).
    void observe(std::string_view route, int status, std::chrono::steady_clock::duration took);
    void rateLimited(std::string_view scope);  // "client" or "player"
    prometheus::Gauge& openConnections(std::string_view listener);
    void closed(CloseReason reason) { closedBy_[static_cast<std::size_t>(reason)]->Increment(); }

private:
    struct RouteSeries {
        prometheus::Histogram* latency = nullptr;
        std::array<std::atomic<prometheus::Counter*>, 600> byStatus{};
    };
    RouteSeries& series(std::string_view route);

    prometheus::Family<prometheus::Counter>& requests_;
    prometheus::Family<prometheus::Histogram>& latency_;
    prometheus::Family<prometheus::Gauge>& connections_;
    prometheus::Family<prometheus::Counter>& closedFamily_;
    prometheus::Family<prometheus::Counter>& rateLimited_;
    std::array<prometheus::Counter*, static_cast<std::size_t>(CloseReason::Count)> closedBy_{};
    std::shared_mutex mutex_;
    std::unordered_map<std::string_view, std::unique_ptr<RouteSeries>> routes_;
};

}  // namespace bp::server
