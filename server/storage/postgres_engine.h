// PostgreSQL engine over libpq: a small pool of connections, statements prepared once per
// connection, parameters always bound, write transactions retried on serialisation conflicts.
#pragma once

#include <chrono>
#include <string>

#include "server/storage/session_pool.h"
#include "server/storage/sql.h"

namespace bp::server {

struct PostgresOptions {
    std::string url;
    std::size_t poolSize = 16;
    std::chrono::milliseconds statementTimeout{10000};
};

class PostgresSession;

class PostgresEngine final : public SqlEngine {
public:
    // Connects and creates the tables that are missing; throws StorageError.
    explicit PostgresEngine(PostgresOptions options);
    ~PostgresEngine() override;

    void read(const std::function<void(SqlSession&)>& work) override;
    void write(const std::function<void(SqlSession&)>& work) override;
    std::vector<std::int64_t> takeSequence(SqlSession& session, int count) override;
    std::string_view forUpdate() const override { return " FOR UPDATE"; }
    bool tryLockKey(SqlSession& session, std::int64_t key) override;
    // Other instances may write to the same database.
    bool seesEveryWrite() const override { return false; }
    std::string integrityProblem() override;

private:
    PostgresOptions options_;
    SessionPool<PostgresSession> pool_;
};

}  // namespace bp::server
