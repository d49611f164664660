// SQLite engine: one file in WAL mode with synchronous=FULL. Reads run on pooled connections;
// all writes go through one writer thread that commits waiting transactions together
// (group commit), so one fsync acknowledges many requests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/storage/session_pool.h"
#include "server/storage/sql.h"

namespace bp::server {

struct SqliteOptions {
    std::size_t readers = 8;
    std::chrono::milliseconds busyTimeout{5000};
};

class SqliteSession;

class SqliteEngine final : public SqlEngine {
public:
    // Opens or creates the file and its tables; throws StorageError.
    SqliteEngine(std::string path, SqliteOptions options);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    void read(const std::function<void(SqlSession&)>& work) override;
    void write(const std::function<void(SqlSession&)>& work) override;
    std::vector<std::int64_t> takeSequence(SqlSession& session, int count) override;
    std::string_view forUpdate() const override { return ""; }
    // The single writer already serialises every transaction.
    bool tryLockKey(SqlSession&, std::int64_t) override { return true; }
    // One server process per file: the writer thread is the only writer.
    bool seesEveryWrite() const override { return true; }
    std::string integrityProblem() override;

private:
    struct Job {
        const std::function<void(SqlSession&)>* work;
        std::exception_ptr error;
        bool done = false;
    };

    void writerLoop();
    void commitBatch(std::deque<Job*>& batch);

    std::string path_;
    SqliteOptions options_;
    std::unique_ptr<SqliteSession> writer_;
    SessionPool<SqliteSession> readers_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::condition_variable jobsDone_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::thread writerThread_;
};

}  // namespace bp::server
