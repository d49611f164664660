// The metrics that keep nothing: one stateless series answers every name and label.
#include "server/core/metrics.h"

namespace bp::server {

namespace {

class NoCounter final : public Counter {
public:
    void increment() override {}
};

class NoGauge final : public Gauge {
public:
    void add(double) override {}
    void set(double) override {}
};

class NoHistogram final : public Histogram {
public:
    void observe(double) override {}
};

template <class Series, class Nothing>
class NoFamily final : public MetricFamily<Series> {
public:
    Series& series(const MetricLabels&) override { return nothing_; }

private:
    Nothing nothing_;
};

}  // namespace

MetricFamily<Counter>& NoMetrics::counters(const std::string&, const std::string&) {
    static NoFamily<Counter, NoCounter> family;
    return family;
}

MetricFamily<Gauge>& NoMetrics::gauges(const std::string&, const std::string&) {
    static NoFamily<Gauge, NoGauge> family;
    return family;
}

MetricFamily<Histogram>& NoMetrics::histograms(const std::string&, const std::string&, const std::vector<double>&) {
    static NoFamily<Histogram, NoHistogram> family;
    return family;
}

}  // namespace bp::server
