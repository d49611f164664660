// What the data layer reports to Prometheus: database pool use and waits, time-outs,
// group-commit batches, leaderboard cache hits and idempotency replays. Built without a
// registry, every call does nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace prometheus {
class Counter;
class Gauge;
class Histogram;
class Registry;
}  // namespace prometheus

namespace bp::server {

// One pool of database sessions (SQLite readers, the PostgreSQL connections).
class PoolMetrics {
public:
    PoolMetrics() = default;
    PoolMetrics(prometheus::Registry& registry, const std::string& pool);

    void lent(int change) const;    // sessions in use
    void opened(int change) const;  // sessions open
    void queued(int change) const;  // requests waiting for a session
    void waited(std::chrono::duration<double> wait) const;  // an acquire that found none free
    void timedOut() const;          // an acquire that gave up at its deadline
    void foundClosed() const;       // an idle session the database had closed, replaced

private:
    prometheus::Gauge* inUse_ = nullptr;
    prometheus::Gauge* open_ = nullptr;
    prometheus::Gauge* waiting_ = nullptr;
    prometheus::Counter* waits_ = nullptr;
    prometheus::Histogram* waitSeconds_ = nullptr;
    prometheus::Counter* timeouts_ = nullptr;
    prometheus::Counter* closed_ = nullptr;
};

class StorageMetrics {
public:
    explicit StorageMetrics(prometheus::Registry* registry = nullptr);

    PoolMetrics pool(const std::string& name) const;
    void statementTimedOut() const;
    void committedBatch(std::size_t jobs, std::chrono::duration<double> took) const;
    void leaderboardCacheLookup(bool hit) const;
    void idempotencyReplayed() const;
    void healthChecked() const;
    // A read sent to a replica: "served" there, or left to the primary ("stale", "behind", "failed").
    void replicaRead(const std::string& outcome) const;

private:
    prometheus::Registry* registry_;
    prometheus::Counter* statementTimeouts_ = nullptr;
    prometheus::Histogram* batchJobs_ = nullptr;
    prometheus::Histogram* batchSeconds_ = nullptr;
    prometheus::Counter* cacheHits_ = nullptr;
    prometheus::Counter* cacheMisses_ = nullptr;
    prometheus::Counter* replays_ = nullptr;
    prometheus::Counter* healthChecks_ = nullptr;
    std::map<std::string, prometheus::Counter*> replicaReads_;
};

}  // namespace bp::server
