// Our families and series over prometheus-cpp's: each of its families and series gets one
// adapter, made on first use and kept with the registry. prometheus-cpp hands back the family
// already registered under a name, and the series already added with the same labels.
#include "server/prometheus_metrics.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace bp::server {

namespace {

// One adapter per object of prometheus-cpp, made under the lock the first time it is asked for.
template <class Adapter, class Theirs>
class Adapters {
public:
    template <class... Extra>
    Adapter& of(Theirs& theirs, Extra&&... extra) {
        std::lock_guard lock(mutex_);
        auto& adapter = adapters_[&theirs];
        if (!adapter) adapter = std::make_unique<Adapter>(theirs, std::forward<Extra>(extra)...);
        return *adapter;
    }

private:
    std::mutex mutex_;
    std::unordered_map<Theirs*, std::unique_ptr<Adapter>> adapters_;
};

class PrometheusCounter final : public Counter {
public:
    explicit PrometheusCounter(prometheus::Counter& series) : series_(series) {}
    void increment() override { series_.Increment(); }

private:
    prometheus::Counter& series_;
};

class PrometheusGauge final : public Gauge {
public:
    explicit PrometheusGauge(prometheus::Gauge& series) : series_(series) {}
    void add(double change) override { series_.Increment(change); }
    void set(double value) override { series_.Set(value); }

private:
    prometheus::Gauge& series_;
};

class PrometheusHistogram final : public Histogram {
public:
    explicit PrometheusHistogram(prometheus::Histogram& series) : series_(series) {}
    void observe(double value) override { series_.Observe(value); }

private:
    prometheus::Histogram& series_;
};

// A family of prometheus-cpp's; a histogram family hands its buckets to each series it adds.
template <class Series, class Adapter, class Theirs>
class PrometheusFamily final : public MetricFamily<Series> {
public:
    explicit PrometheusFamily(prometheus::Family<Theirs>& family, std::vector<double> buckets = {})
        : family_(family), buckets_(std::move(buckets)) {}

    Series& series(const MetricLabels& labels) override {
        if constexpr (std::is_same_v<Theirs, prometheus::Histogram>)
            return series_.of(family_.Add(labels, buckets_));
        else
            return series_.of(family_.Add(labels));
    }

private:
    prometheus::Family<Theirs>& family_;
    const std::vector<double> buckets_;
    Adapters<Adapter, Theirs> series_;
};

using CounterFamily = PrometheusFamily<Counter, PrometheusCounter, prometheus::Counter>;
using GaugeFamily = PrometheusFamily<Gauge, PrometheusGauge, prometheus::Gauge>;
using HistogramFamily = PrometheusFamily<Histogram, PrometheusHistogram, prometheus::Histogram>;

}  // namespace

struct PrometheusMetrics::Registry {
    prometheus::Registry registry;
    Adapters<CounterFamily, prometheus::Family<prometheus::Counter>> counters;
    Adapters<GaugeFamily, prometheus::Family<prometheus::Gauge>> gauges;
    Adapters<HistogramFamily, prometheus::Family<prometheus::Histogram>> histograms;
};

PrometheusMetrics::PrometheusMetrics() : registry_(std::make_unique<Registry>()) {}

PrometheusMetrics::~PrometheusMetrics() = default;

MetricFamily<Counter>& PrometheusMetrics::counters(const std::string& name, const std::string& help) {
    return registry_->counters.of(prometheus::BuildCounter().Name(name).Help(help).Register(registry_->registry));
}

MetricFamily<Gauge>& PrometheusMetrics::gauges(const std::string& name, const std::string& help) {
    return registry_->gauges.of(prometheus::BuildGauge().Name(name).Help(help).Register(registry_->registry));
}

MetricFamily<Histogram>& PrometheusMetrics::histograms(const std::string& name, const std::string& help,
                                                       const std::vector<double>& buckets) {
    return registry_->histograms.of(prometheus::BuildHistogram().Name(name).Help(help).Register(registry_->registry),
                                    buckets);
}

std::string PrometheusMetrics::text() const { return prometheus::TextSerializer().Serialize(registry_->registry.Collect()); }

}  // namespace bp::server
