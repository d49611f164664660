// Where the service's parts report what they count and time: families of counters, gauges
// and histograms by name, a series in a family per set of labels. The standalone server keeps
// them for Prometheus; the game's embedded service, which no one scrapes, keeps none.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bp::server {

using MetricLabels = std::map<std::string, std::string>;

class Counter {
public:
    virtual ~Counter() = default;
    virtual void increment() = 0;
};

class Gauge {
public:
    virtual ~Gauge() = default;
    virtual void add(double change) = 0;
    virtual void set(double value) = 0;
};

class Histogram {
public:
    virtual ~Histogram() = default;
    virtual void observe(double value) = 0;
};

// The same labels give the same series, which lives as long as the metrics that made it.
template <class Series>
class MetricFamily {
public:
    virtual ~MetricFamily() = default;
    virtual Series& series(const MetricLabels& labels) = 0;
};

// The same name gives the same family. Safe to use from any thread.
class Metrics {
public:
    virtual ~Metrics() = default;
    virtual MetricFamily<Counter>& counters(const std::string& name, const std::string& help) = 0;
    virtual MetricFamily<Gauge>& gauges(const std::string& name, const std::string& help) = 0;
    // Every series of the family counts into the same buckets, given by their upper bounds.
    virtual MetricFamily<Histogram>& histograms(const std::string& name, const std::string& help,
                                                const std::vector<double>& buckets) = 0;
    // Every family and series in the Prometheus text format; empty when nothing is kept.
    virtual std::string text() const = 0;
};

// Keeps nothing.
class NoMetrics final : public Metrics {
public:
    MetricFamily<Counter>& counters(const std::string& name, const std::string& help) override;
    MetricFamily<Gauge>& gauges(const std::string& name, const std::string& help) override;
    MetricFamily<Histogram>& histograms(const std::string& name, const std::string& help,
                                        const std::vector<double>& buckets) override;
    std::string text() const override { return {}; }
};

}  // namespace bp::server
