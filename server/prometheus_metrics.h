// The service's metrics in a Prometheus registry, for the standalone server's metrics address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/core/metrics.h"

namespace bp::server {

class PrometheusMetrics final : public Metrics {
public:
    PrometheusMetrics();
    ~PrometheusMetrics() override;
    PrometheusMetrics(const PrometheusMetrics&) = delete;
    PrometheusMetrics& operator=(const PrometheusMetrics&) = delete;

    MetricFamily<Counter>& counters(const std::string& name, const std::string& help) override;
    MetricFamily<Gauge>& gauges(const std::string& name, const std::string& help) override;
    MetricFamily<Histogram>& histograms(const std::string& name, const std::string& help,
                                        const std::vector<double>& buckets) override;
    // Collecting takes only the families' locks, so a scrape never holds up a request.
    std::string text() const override;

private:
    struct Registry;
    std::unique_ptr<Registry> registry_;
};

}  // namespace bp::server
