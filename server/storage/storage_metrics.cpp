// Metric families of the data layer; several pools share the pool families under their own label.
#include "server/storage/storage_metrics.h"

namespace bp::server {

namespace {

const std::vector<double> kSecondsBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                             0.1,    0.25,  0.5,    1,     2.5,  5,     10};
const std::vector<double> kBatchBuckets = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// The metrics keep one family per name and one series per label set in it.
Counter& counter(Metrics& registry, const char* name, const char* help, const MetricLabels& labels = {}) {
    return registry.counters(name, help).series(labels);
}

Gauge& gauge(Metrics& registry, const char* name, const char* help, const MetricLabels& labels) {
    return registry.gauges(name, help).series(labels);
}

Histogram& histogram(Metrics& registry, const char* name, const char* help, const std::vector<double>& buckets,
                     const MetricLabels& labels = {}) {
    return registry.histograms(name, help, buckets).series(labels);
}

}  // namespace

PoolMetrics::PoolMetrics(Metrics& registry, const std::string& pool) {
    const MetricLabels labels{{"pool", pool}};
    inUse_ = &gauge(registry, "bobblepip_db_pool_in_use", "Database sessions lent to requests", labels);
    open_ = &gauge(registry, "bobblepip_db_pool_open", "Database sessions open", labels);
    waiting_ = &gauge(registry, "bobblepip_db_pool_waiting", "Requests waiting for a free database session", labels);
    waits_ = &counter(registry, "bobblepip_db_pool_waits_total", "Requests that waited for a free database session", labels);
    waitSeconds_ = &histogram(registry, "bobblepip_db_pool_wait_seconds", "Time spent waiting for a free database session",
                              kSecondsBuckets, labels);
    timeouts_ = &counter(registry, "bobblepip_db_pool_timeouts_total",
                         "Requests that found no free database session before their deadline", labels);
    closed_ = &counter(registry, "bobblepip_db_pool_closed_sessions_total",
                       "Idle database sessions found closed by the database and replaced before use", labels);
}

void PoolMetrics::lent(int change) const {
    if (inUse_) inUse_->add(change);
}

void PoolMetrics::opened(int change) const {
    if (open_) open_->add(change);
}

void PoolMetrics::queued(int change) const {
    if (waiting_) waiting_->add(change);
}

void PoolMetrics::waited(std::chrono::duration<double> wait) const {
    if (!waits_) return;
    waits_->increment();
    waitSeconds_->observe(wait.count());
}

void PoolMetrics::timedOut() const {
    if (timeouts_) timeouts_->increment();
}

void PoolMetrics::foundClosed() const {
    if (closed_) closed_->increment();
}

StorageMetrics::StorageMetrics(Metrics* registry) : registry_(registry) {
    if (!registry_) return;
    statementTimeouts_ = &counter(*registry_, "bobblepip_db_statement_timeouts_total",
                                  "Database statements abandoned at their request's deadline");
    batchJobs_ = &histogram(*registry_, "bobblepip_group_commit_batch_size", "Write transactions acknowledged by one commit",
                            kBatchBuckets);
    batchSeconds_ = &histogram(*registry_, "bobblepip_group_commit_seconds",
                               "Time to run and durably commit one batch of writes", kSecondsBuckets);
    cacheHits_ = &counter(*registry_, "bobblepip_leaderboard_cache_hits_total",
                          "Reads of the first leaderboard places served from memory");
    cacheMisses_ = &counter(*registry_, "bobblepip_leaderboard_cache_misses_total",
                            "Reads of the first leaderboard places that went to the database");
    replays_ = &counter(*registry_, "bobblepip_idempotency_replays_total",
                        "Repeated requests answered from their Idempotency-Key record");
    healthChecks_ = &counter(*registry_, "bobblepip_db_health_checks_total",
                             "Checks of the database made for health probes (at most one a second)");
    for (const char* outcome : {"served", "stale", "behind", "failed", "without_primary"}) {
        replicaReads_[outcome] = &counter(*registry_, "bobblepip_replica_reads_total",
                                          "Reads sent to a replica, by where they were answered", {{"outcome", outcome}});
    }
}

// Returned by value, as it holds only pointers; copies report into the same series. Without a
// registry the caller gets an inert object and needs no check of its own.
PoolMetrics StorageMetrics::pool(const std::string& name) const {
    return registry_ ? PoolMetrics(*registry_, name) : PoolMetrics();
}

void StorageMetrics::statementTimedOut() const {
    if (statementTimeouts_) statementTimeouts_->increment();
}

void StorageMetrics::committedBatch(std::size_t jobs, std::chrono::duration<double> took) const {
    if (!batchJobs_) return;
    batchJobs_->observe(static_cast<double>(jobs));
    batchSeconds_->observe(took.count());
}

void StorageMetrics::leaderboardCacheLookup(bool hit) const {
    if (cacheHits_) (hit ? cacheHits_ : cacheMisses_)->increment();
}

void StorageMetrics::idempotencyReplayed() const {
    if (replays_) replays_->increment();
}

void StorageMetrics::healthChecked() const {
    if (healthChecks_) healthChecks_->increment();
}

void StorageMetrics::replicaRead(const std::string& outcome) const {
    const auto it = replicaReads_.find(outcome);
    if (it != replicaReads_.end()) it->second->increment();
}

}  // namespace bp::server
