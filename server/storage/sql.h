// The small SQL surface the storage logic is written against, so one implementation of it
// runs on SQLite and on PostgreSQL. Statements use `?` placeholders; values are always bound.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace bp::server {

// A database failure: the request cannot be served (503), nothing half-done is committed.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Blob {
    std::string bytes;
};

using SqlParam = std::variant<std::int64_t, std::string, Blob>;

// Result rows with every cell as text (or NULL).
class SqlRows {
public:
    explicit SqlRows(std::size_t columns = 0) : columns_(columns) {}

    void append(std::optional<std::string> cell) { cells_.push_back(std::move(cell)); }

    std::size_t size() const { return columns_ == 0 ? 0 : cells_.size() / columns_; }
    bool empty() const { return size() == 0; }
    bool isNull(std::size_t row, std::size_t column) const { return !cells_.at(row * columns_ + column); }
    const std::string& text(std::size_t row, std::size_t column) const;
    std::int64_t integer(std::size_t row, std::size_t column) const;

private:
    std::size_t columns_;
    std::vector<std::optional<std::string>> cells_;
};

// Prepared statements by their SQL text, found without copying the text.
struct SqlTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
};
template <typename Statement>
using StatementsBySql = std::unordered_map<std::string, Statement, SqlTextHash, std::equal_to<>>;

class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual SqlRows query(std::string_view sql, const std::vector<SqlParam>& params = {}) = 0;
};

// One database: sessions for reading, transactions for writing, and the few things the two
// SQL dialects do differently. Every call gives up with StorageError at its operation
// deadline (operationDeadline), so a database that hangs costs a request its time-out, no more.
class SqlEngine {
public:
    virtual ~SqlEngine() = default;

    virtual void read(const std::function<void(SqlSession&)>& work) = 0;
    // Like read, with every statement of `work` seeing the same snapshot of the database.
    virtual void readSnapshot(const std::function<void(SqlSession&)>& work) = 0;
    // Like readSnapshot on a replica that is within its staleness bound; false, with `work`
    // not run or its reads to be dropped, when there is none or it is behind or unreachable,
    // and the caller reads from the primary instead.
    virtual bool readReplica(const std::function<void(SqlSession&)>& work) {
        (void)work;
        return false;
    }
    // Like read, seeing every write acknowledged before the call wherever it runs (a synchronous
    // replica where the engine has them). `work` may run more than once, after a failed attempt:
    // it must start afresh each time.
    virtual void readAcknowledged(const std::function<void(SqlSession&)>& work) { read(work); }
    // True when readAcknowledged may run on a replica rather than the primary.
    virtual bool readsAcknowledgedOnReplicas() const { return false; }
    // Runs `work` in one transaction; returns once it is committed durably. An exception from
    // `work` rolls it back and reaches the caller. At the deadline the caller gets StorageError
    // while the transaction may still commit later, so `work` must own everything it touches.
    virtual void write(std::function<void(SqlSession&)> work) = 0;
    // One statement as its own durable transaction, in one round trip where the engine can.
    virtual SqlRows writeStatement(std::string sql, std::vector<SqlParam> params) = 0;
    // A write transaction for start-up work that may take long (migrations, secret rotation):
    // no time-out applies.
    virtual void maintain(const std::function<void(SqlSession&)>& work) = 0;

    // Bulk loading into a database no instance serves: the ranking index and the triggers are set
    // aside, then rebuilt with every rank count in one go.
    virtual void beginBulkLoad() = 0;
    virtual void endBulkLoad() = 0;
    // Appends rows (`columns.size()` values each) to `table` by the engine's fastest path.
    virtual void bulkInsert(SqlSession& session, const std::string& table, const std::vector<std::string>& columns,
                            const std::vector<SqlParam>& values) = 0;

    // `count` new values of the global reached-first sequence, ascending. Statements may also
    // call nextval('reached_seq') on either engine.
    virtual std::vector<std::int64_t> takeSequence(SqlSession& session, int count) = 0;
    // Appended to a SELECT that reads a row the transaction will change.
    virtual std::string_view forUpdate() const = 0;
    // Keeps other transactions from writing to `table` (reads go on) until this one ends.
    virtual void lockAgainstWrites(SqlSession& session, const std::string& table) = 0;
    // Takes a lock on `key` until the transaction ends; false when another transaction holds it.
    virtual bool tryLockKey(SqlSession& session, std::int64_t key) = 0;
    // True when every write to the database goes through this engine (one process, one
    // writer), so committed changes can be noted in memory instead of read back.
    virtual bool seesEveryWrite() const = 0;
    // Calls `listener` after every commit that changed `table`; only where seesEveryWrite().
    virtual void onCommittedChange(const std::string& table, std::function<void()> listener) = 0;
    // False when the database does not answer a trivial query and take writes in time.
    virtual bool reachable() = 0;
    // Empty when the database passes its own consistency check.
    virtual std::string integrityProblem() = 0;
};

// "?"-placeholders renumbered as "$1", "$2", ... outside quoted text.
std::string numberedPlaceholders(std::string_view sql);

}  // namespace bp::server
