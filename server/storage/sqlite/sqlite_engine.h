// SQLite engine: one file in WAL mode with synchronous=FULL. Reads run on pooled connections;
// all writes go through one writer thread that commits waiting transactions together
// (group commit), so one fsync acknowledges many requests. A caller waits for its write only
// until its deadline: a write still queued then is dropped (nothing written), one already
// committing may still land.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "server/storage/session_pool.h"
#include "server/storage/sql.h"
#include "server/storage/storage_metrics.h"

namespace bp::server {

struct SqliteOptions {
    std::size_t readers = 8;
    std::chrono::milliseconds timeout{10000};  // per operation, and the lock wait of a statement
    const StorageMetrics* metrics = nullptr;
};

class SqliteSession;

class SqliteEngine final : public SqlEngine {
public:
    // Opens or creates the file (a path or a "file:" URI) and its tables; throws StorageError.
    SqliteEngine(std::string path, SqliteOptions options);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    void read(const std::function<void(SqlSession&)>& work) override;
    void readSnapshot(const std::function<void(SqlSession&)>& work) override;
    void write(std::function<void(SqlSession&)> work) override;
    SqlRows writeStatement(std::string sql, std::vector<SqlParam> params) override;
    void maintain(const std::function<void(SqlSession&)>& work) override;
    void beginBulkLoad() override;
    void endBulkLoad() override;
    void bulkInsert(SqlSession& session, const std::string& table, const std::vector<std::string>& columns,
                    const std::vector<SqlParam>& values) override;
    std::vector<std::int64_t> takeSequence(SqlSession& session, int count) override;
    std::string_view forUpdate() const override { return ""; }
    // The single writer already serialises every transaction.
    void lockAgainstWrites(SqlSession&, const std::string&) override {}
    bool tryLockKey(SqlSession&, std::int64_t) override { return true; }
    // One server process per file: the writer thread is the only writer.
    bool seesEveryWrite() const override { return true; }
    void onCommittedChange(const std::string& table, std::function<void()> listener) override;
    bool reachable() override;
    std::string integrityProblem() override;

private:
    enum class JobState { Queued, Running, Done };
    struct Job {
        std::function<void(SqlSession&)> work;
        std::exception_ptr error;
        JobState state = JobState::Queued;  // under queueMutex_
        bool alone = false;                  // committed in a transaction of its own
        // Each waiter has its own signal: waking every waiter of a batch on one mutex made them
        // queue for it.
        std::mutex doneMutex;
        std::condition_variable doneChanged;
        bool done = false;
    };

    // Queues `work` for the writer and waits until it is committed or the deadline passes.
    void submit(std::function<void(SqlSession&)> work, std::optional<SteadyTime> deadline, bool alone);
    void writerLoop();
    void commitBatch(std::deque<std::shared_ptr<Job>>& batch);
    // True when the transaction may commit: every job of a shared batch has its own savepoint,
    // a job alone fails the whole transaction.
    bool runJobs(std::deque<std::shared_ptr<Job>>& batch);
    std::int64_t nextSequenceValue();
    void noteChange(const char* table);

    std::string path_;
    SqliteOptions options_;
    StorageMetrics noMetrics_;
    const StorageMetrics& metrics_;
    std::unique_ptr<SqliteSession> writer_;
    SessionPool<SqliteSession> readers_;

    // Owned by the writer thread once it runs.
    std::int64_t lastSequence_ = 0;
    std::int64_t storedSequence_ = 0;
    std::set<std::string> changedTables_;

    std::mutex listenersMutex_;
    std::map<std::string, std::vector<std::function<void()>>> listeners_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::optional<SteadyTime> batchStarted_;  // while the writer runs or commits a batch
    bool lastCommitFailed_ = false;
    bool stopping_ = false;
    std::thread writerThread_;
};

}  // namespace bp::server
