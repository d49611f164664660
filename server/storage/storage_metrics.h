// What the data layer reports to the service's metrics: database pool use and waits, time-outs,
// group-commit batches, leaderboard cache hits and idempotency replays. Built without
// metrics, every call does nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "server/core/metrics.h"

namespace bp::server {

// One pool of database sessions (SQLite readers, the PostgreSQL connections).
class PoolMetrics {
public:
    PoolMetrics() = default;
    PoolMetrics(Metrics& registry, const std::string& pool);

    void lent(int change) const;    // sessions in use
    void opened(int change) const;  // sessions open
    void queued(int change) const;  // requests waiting for a session
    void waited(std::chrono::duration<double> wait) const;  // an acquire that found none free
    void timedOut() const;          // an acquire that gave up at its deadline
    void foundClosed() const;       // an idle session the database had closed, replaced

private:
    Gauge* inUse_ = nullptr;
    Gauge* open_ = nullptr;
    Gauge* waiting_ = nullptr;
    Counter* waits_ = nullptr;
    Histogram* waitSeconds_ = nullptr;
    Counter* timeouts_ = nullptr;
    Counter* closed_ = nullptr;
};

class StorageMetrics {
public:
    explicit StorageMetrics(Metrics* registry = nullptr);

    PoolMetrics pool(const std::string& name) const;
    void statementTimedOut() const;
    void committedBatch(std::size_t jobs, std::chrono::duration<double> took) const;
    void leaderboardCacheLookup(bool hit) const;
    void idempotencyReplayed() const;
    void healthChecked() const;
    // A read sent to a replica: "served" there, or left to the primary ("stale", "behind", "failed"),
    // or served there because the primary could not be reached ("without_primary").
    void replicaRead(const std::string& outcome) const;

private:
    Metrics* registry_;
    Counter* statementTimeouts_ = nullptr;
    Histogram* batchJobs_ = nullptr;
    Histogram* batchSeconds_ = nullptr;
    Counter* cacheHits_ = nullptr;
    Counter* cacheMisses_ = nullptr;
    Counter* replays_ = nullptr;
    Counter* healthChecks_ = nullptr;
    std::map<std::string, Counter*> replicaReads_;
};

}  // namespace bp::server
