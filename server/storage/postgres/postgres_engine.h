// PostgreSQL engine over libpq: a pool of connections, statements prepared once per
// connection, parameters always bound, write transactions retried on deadlocks. Every
// connect, pool wait and statement is bounded by its operation deadline: past it the
// connection is closed (the server rolls back what was not committed) and the call fails.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "server/storage/postgres/postgres_log.h"
#include "server/storage/session_pool.h"
#include "server/storage/sql.h"
#include "server/storage/storage_metrics.h"

namespace bp::server {

struct PostgresOptions {
    std::string url;
    std::size_t poolSize = 16;
    std::chrono::milliseconds timeout{10000};  // per operation; also the server's statement_timeout
    const StorageMetrics* metrics = nullptr;
    // Replicas for reads that tolerate staleness (a libpq URL, e.g. HAProxy's replica port); none when empty.
    std::string replicaUrl;
    // A replica whose last replayed commit is older than this, and that has more to replay, is not read.
    std::chrono::milliseconds replicaStaleness{500};
    // The replicas are synchronous standbys: every write of this engine waits until they have
    // applied it (synchronous_commit = remote_apply), so reads of acknowledged writes go there.
    bool replicasSynchronous = false;
};

class PostgresSession;

class PostgresEngine final : public SqlEngine {
public:
    // Connects and creates the tables that are missing; throws StorageError.
    explicit PostgresEngine(PostgresOptions options);
    ~PostgresEngine() override;

    void read(const std::function<void(SqlSession&)>& work) override;
    void readSnapshot(const std::function<void(SqlSession&)>& work) override;
    void write(std::function<void(SqlSession&)> work) override;
    SqlRows writeStatement(std::string sql, std::vector<SqlParam> params) override;
    void maintain(const std::function<void(SqlSession&)>& work) override;
    void beginBulkLoad() override;
    void endBulkLoad() override;
    // COPY ... FROM STDIN.
    void bulkInsert(SqlSession& session, const std::string& table, const std::vector<std::string>& columns,
                    const std::vector<SqlParam>& values) override;
    std::vector<std::int64_t> takeSequence(SqlSession& session, int count) override;
    std::string_view forUpdate() const override { return " FOR UPDATE"; }
    void lockAgainstWrites(SqlSession& session, const std::string& table) override;
    bool tryLockKey(SqlSession& session, std::int64_t key) override;
    // Other instances may write to the same database.
    bool seesEveryWrite() const override { return false; }
    void onCommittedChange(const std::string&, std::function<void()>) override {}
    bool reachable() override;
    // A snapshot on a replica within the staleness bound; false when none is.
    bool readReplica(const std::function<void(SqlSession&)>& work) override;
    // With synchronous replicas: one within the staleness bound, else the primary, else (no
    // primary to be reached) one that has replayed all it received, which holds every
    // acknowledged write since nothing is acknowledged without it.
    void readAcknowledged(const std::function<void(SqlSession&)>& work) override;
    bool readsAcknowledgedOnReplicas() const override { return replicas_ && options_.replicasSynchronous; }
    std::string integrityProblem() override;

private:
    std::unique_ptr<PostgresSession> connect(SteadyTime deadline) const;
    // `work` on a pooled session until `deadline`.
    void readUntil(const std::function<void(SqlSession&)>& work, SteadyTime deadline);
    // A transaction without client or server time-out.
    void longTransaction(const std::function<void(PostgresSession&)>& work);
    // Runs `work` in a transaction that `begin` opens, retrying it on deadlocks, until `deadline`.
    void transaction(const char* begin, const std::function<void(SqlSession&)>& work, SteadyTime deadline);
    enum class ReplicaCheck { WithinBound, ReplayedAll };
    // `work` on a replica that passes `check` (in one snapshot with `snapshot`); false, with
    // `work` not run, when none does.
    bool onReplica(const std::function<void(SqlSession&)>& work, ReplicaCheck check, bool snapshot);
    bool passes(PostgresSession& session, ReplicaCheck check);
    // A write the database refused as read-only (a standby, or a primary being demoted): logged,
    // and the session is not used again, so the next one may reach the new primary.
    void refusedAsReadOnly(SessionPool<PostgresSession>::Lease& session);

    PostgresOptions options_;
    StorageMetrics noMetrics_;
    const StorageMetrics& metrics_;
    SessionPool<PostgresSession> pool_;
    std::unique_ptr<SessionPool<PostgresSession>> replicas_;
    // Health probes use their own connection, so a pool held by hung requests cannot hide
    // that the database is back.
    std::timed_mutex healthMutex_;
    std::unique_ptr<PostgresSession> health_;
    // When a read last found the primary unreachable (steady clock, since its epoch).
    std::atomic<SteadyTime::duration> primaryFailedAt_{SteadyTime::duration::zero()};
    ThrottledWarning replicaBehind_;
    ThrottledWarning primaryReadOnly_;
    ThrottledWarning primaryUnreachable_;
};

}  // namespace bp::server
