// The standalone server's metrics: a name is one family and a label set one series in it, from
// any thread, and the text is what a Prometheus scrape reads.
#include <thread>
#include <vector>

#include "server/prometheus_metrics.h"
#include "server_test_support.h"

namespace bp::server::test {
namespace {

TEST(PrometheusMetrics, ANameIsOneFamilyAndALabelSetOneSeries) {
    PrometheusMetrics metrics;
    Counter& first = metrics.counters("bobblepip_test_total", "Counted.").series({{"kind", "a"}});
    EXPECT_EQ(&metrics.counters("bobblepip_test_total", "Counted.").series({{"kind", "a"}}), &first);
    EXPECT_NE(&metrics.counters("bobblepip_test_total", "Counted.").series({{"kind", "b"}}), &first);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) metrics.counters("bobblepip_test_total", "Counted.").series({{"kind", "a"}}).increment();
        });
    for (auto& thread : threads) thread.join();
    Gauge& open = metrics.gauges("bobblepip_test_open", "Open.").series({});
    open.add(3);
    open.add(-1);
    metrics.histograms("bobblepip_test_seconds", "Timed.", {0.1, 1}).series({{"kind", "a"}}).observe(0.5);

    EXPECT_EQ(metricSample(metrics, "bobblepip_test_total", "a"), 400);
    EXPECT_EQ(metricSample(metrics, "bobblepip_test_total", "b"), 0);
    EXPECT_EQ(metricSample(metrics, "bobblepip_test_open"), 2);
    open.set(7);
    EXPECT_EQ(metricSample(metrics, "bobblepip_test_open"), 7);
    EXPECT_EQ(metricSample(metrics, "bobblepip_test_seconds", "a"), 1);
    const std::string text = metrics.text();
    for (const char* line : {"# HELP bobblepip_test_total Counted.", "# TYPE bobblepip_test_seconds histogram",
                             "bobblepip_test_seconds_bucket{kind=\"a\",le=\"+Inf\"} 1"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

}  // namespace
}  // namespace bp::server::test
