// Metric families of the data layer; prometheus-cpp keeps one family per name in a registry,
// so several pools share the pool families under their own label.
#include "server/storage/storage_metrics.h"

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

namespace bp::server {

namespace {

const prometheus::Histogram::BucketBoundaries kSecondsBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                                 0.05,   0.1,   0.25,   0.5,   1,     2.5, 5, 10};
const prometheus::Histogram::BucketBoundaries kBatchBuckets = {1, 2, 4, 8, 16, 32, 64, 128, 256};

}  // namespace

PoolMetrics::PoolMetrics(prometheus::Registry& registry, const std::string& pool) {
    const prometheus::Labels labels{{"pool", pool}};
    inUse_ = &prometheus::BuildGauge()
                  .Name("bobblepip_db_pool_in_use")
                  .Help("Database sessions lent to requests")
                  .Register(registry)
                  .Add(labels);
    open_ = &prometheus::BuildGauge()
                 .Name("bobblepip_db_pool_open")
                 .Help("Database sessions open")
                 .Register(registry)
                 .Add(labels);
    waiting_ = &prometheus::BuildGauge()
                    .Name("bobblepip_db_pool_waiting")
                    .Help("Requests waiting for a free database session")
                    .Register(registry)
                    .Add(labels);
    waits_ = &prometheus::BuildCounter()
                  .Name("bobblepip_db_pool_waits_total")
                  .Help("Requests that waited for a free database session")
                  .Register(registry)
                  .Add(labels);
    waitSeconds_ = &prometheus::BuildHistogram()
                        .Name("bobblepip_db_pool_wait_seconds")
                        .Help("Time spent waiting for a free database session")
                        .Register(registry)
                        .Add(labels, kSecondsBuckets);
    timeouts_ = &prometheus::BuildCounter()
                     .Name("bobblepip_db_pool_timeouts_total")
                     .Help("Requests that found no free database session before their deadline")
                     .Register(registry)
                     .Add(labels);
}

void PoolMetrics::lent(int change) const {
    if (inUse_) inUse_->Increment(change);
}

void PoolMetrics::opened(int change) const {
    if (open_) open_->Increment(change);
}

void PoolMetrics::queued(int change) const {
    if (waiting_) waiting_->Increment(change);
}

void PoolMetrics::waited(std::chrono::duration<double> wait) const {
    if (!waits_) return;
    waits_->Increment();
    waitSeconds_->Observe(wait.count());
}

void PoolMetrics::timedOut() const {
    if (timeouts_) timeouts_->Increment();
}

StorageMetrics::StorageMetrics(prometheus::Registry* registry) : registry_(registry) {
    if (!registry_) return;
    statementTimeouts_ = &prometheus::BuildCounter()
                              .Name("bobblepip_db_statement_timeouts_total")
                              .Help("Database statements abandoned at their request's deadline")
                              .Register(*registry_)
                              .Add({});
    batchJobs_ = &prometheus::BuildHistogram()
                      .Name("bobblepip_group_commit_batch_size")
                      .Help("Write transactions acknowledged by one commit")
                      .Register(*registry_)
                      .Add({}, kBatchBuckets);
    batchSeconds_ = &prometheus::BuildHistogram()
                         .Name("bobblepip_group_commit_seconds")
                         .Help("Time to run and durably commit one batch of writes")
                         .Register(*registry_)
                         .Add({}, kSecondsBuckets);
    cacheHits_ = &prometheus::BuildCounter()
                      .Name("bobblepip_leaderboard_cache_hits_total")
                      .Help("Reads of the first leaderboard places served from memory")
                      .Register(*registry_)
                      .Add({});
    cacheMisses_ = &prometheus::BuildCounter()
                        .Name("bobblepip_leaderboard_cache_misses_total")
                        .Help("Reads of the first leaderboard places that went to the database")
                        .Register(*registry_)
                        .Add({});
    replays_ = &prometheus::BuildCounter()
                    .Name("bobblepip_idempotency_replays_total")
                    .Help("Repeated requests answered from their Idempotency-Key record")
                    .Register(*registry_)
                    .Add({});
}

PoolMetrics StorageMetrics::pool(const std::string& name) const {
    return registry_ ? PoolMetrics(*registry_, name) : PoolMetrics();
}

void StorageMetrics::statementTimedOut() const {
    if (statementTimeouts_) statementTimeouts_->Increment();
}

void StorageMetrics::committedBatch(std::size_t jobs, std::chrono::duration<double> took) const {
    if (!batchJobs_) return;
    batchJobs_->Observe(static_cast<double>(jobs));
    batchSeconds_->Observe(took.count());
}

void StorageMetrics::leaderboardCacheLookup(bool hit) const {
    if (cacheHits_) (hit ? cacheHits_ : cacheMisses_)->Increment();
}

void StorageMetrics::idempotencyReplayed() const {
    if (replays_) replays_->Increment();
}

}  // namespace bp::server
