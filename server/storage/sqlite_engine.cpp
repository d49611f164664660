// SQLite engine: pooled readers, one group-committing writer, schema created at start.
#include "server/storage/sqlite_engine.h"

#include <sqlite3.h>

#include <unordered_map>

#include "server/storage/games_schema.h"

namespace bp::server {

namespace {

constexpr std::size_t kMaxBatch = 256;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  custom_id_hash BLOB NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  language TEXT,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash BLOB PRIMARY KEY,
  player_id INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS statistic_values(
  player_id INTEGER NOT NULL,
  statistic TEXT NOT NULL,
  value INTEGER NOT NULL,
  reached_seq INTEGER NOT NULL,
  PRIMARY KEY(player_id, statistic)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS statistic_ranking ON statistic_values(statistic, value DESC, reached_seq ASC);
CREATE TABLE IF NOT EXISTS leaderboard_versions(
  statistic TEXT PRIMARY KEY,
  version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters(name, value) VALUES('reached_seq', 0);
CREATE TABLE IF NOT EXISTS balances(
  player_id INTEGER NOT NULL,
  currency TEXT NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY(player_id, currency)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS currency_ledger(
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL,
  currency TEXT NOT NULL,
  change INTEGER NOT NULL,
  balance_after INTEGER NOT NULL,
  reason TEXT NOT NULL,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_by_player ON currency_ledger(player_id, currency);
CREATE TABLE IF NOT EXISTS idempotency_keys(
  player_id INTEGER NOT NULL,
  key TEXT NOT NULL,
  request_hash BLOB NOT NULL,
  outcome INTEGER NOT NULL,
  balance INTEGER NOT NULL,
  change INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY(player_id, key)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idempotency_by_age ON idempotency_keys(created_ms);
)sql";

}  // namespace

// One connection with its prepared statements, used by one thread at a time.
class SqliteSession final : public SqlSession {
public:
    SqliteSession(const std::string& path, std::chrono::milliseconds busyTimeout) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close_v2(db_);
            throw StorageError("cannot open " + path + ": " + reason);
        }
        sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
        execScript("PRAGMA synchronous=FULL; PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;");
    }

    ~SqliteSession() override {
        // Statements are finalized first; sqlite3_close_v2 would otherwise keep the connection
        // alive until the last of them is gone.
        statements_.clear();
        sqlite3_close_v2(db_);
    }

    // SQLite holds `this` for the progress handler and db_ has one owner, so a session must stay
    // where it was built. Deleting the copies also rules out moves.
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    void execScript(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw StorageError(sqlite3_errmsg(db_));
    }

    SqlRows query(std::string_view sql, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* stmt = prepared(sql);
        struct Reset {
            sqlite3_stmt* stmt;
            ~Reset() {
                sqlite3_reset(stmt);
                sqlite3_clear_bindings(stmt);
            }
        } reset{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) bind(stmt, static_cast<int>(i + 1), params[i]);
        const int columns = sqlite3_column_count(stmt);
        SqlRows rows(static_cast<std::size_t>(columns));
        while (true) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw StorageError(sqlite3_errmsg(db_));
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    rows.append(std::nullopt);
                } else {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    rows.append(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
        }
        return rows;
    }

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };

    sqlite3_stmt* prepared(std::string_view sql) {
        // The whole SQL text is the key and nothing is evicted, so changing values belong in
        // parameters; written into the text, each would add another statement for the life of the
        // session.
        auto it = statements_.find(std::string(sql));
        if (it != statements_.end()) return it->second.get();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK) {
            throw StorageError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_));
        }
        statements_.emplace(std::string(sql), std::unique_ptr<sqlite3_stmt, StatementDeleter>(stmt));
        return stmt;
    }

    static void bind(sqlite3_stmt* stmt, int index, const SqlParam& param) {
        if (const auto* integer = std::get_if<std::int64_t>(&param)) {
            sqlite3_bind_int64(stmt, index, *integer);
        } else if (const auto* text = std::get_if<std::string>(&param)) {
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the parameter need not outlive
            // this call.
            sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            const auto& blob = std::get<Blob>(param).bytes;
            sqlite3_bind_blob64(stmt, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
        }
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StatementDeleter>> statements_;
};

SqliteEngine::SqliteEngine(std::string path, SqliteOptions options)
    : path_(std::move(path)),
      options_(options),
      writer_(std::make_unique<SqliteSession>(path_, options_.busyTimeout)),
      readers_(options_.readers, [this] { return std::make_unique<SqliteSession>(path_, options_.busyTimeout); }) {
    // The writer touches index pages all over a large board; a bigger cache saves rereads.
    writer_->execScript("PRAGMA journal_mode=WAL; PRAGMA cache_size=-262144;");
    writer_->execScript("BEGIN IMMEDIATE;");
    try {
        writer_->execScript(kSchema);
        writer_->execScript(kSqliteGamesSchema);
        writer_->execScript("COMMIT;");
    } catch (...) {
        writer_->execScript("ROLLBACK;");
        throw;
    }
    writerThread_ = std::thread([this] { writerLoop(); });
}

// Refuses new work but lets the writer finish what is queued, since writerLoop() returns only on
// an empty queue. The join comes before any member is destroyed.
SqliteEngine::~SqliteEngine() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    writerThread_.join();
}

void SqliteEngine::read(const std::function<void(SqlSession&)>& work) {
    auto session = readers_.acquire();
    work(*session);
}

void SqliteEngine::write(const std::function<void(SqlSession&)>& work) {
    Job job{&work, nullptr};
    {
        std::unique_lock lock(queueMutex_);
        if (stopping_) throw StorageError("the database is closing");
        queue_.push_back(&job);
        queueChanged_.notify_one();
        jobsDone_.wait(lock, [&] { return job.done; });
    }
    if (job.error) std::rethrow_exception(job.error);
}

void SqliteEngine::writerLoop() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        queueChanged_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::deque<Job*> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        lock.unlock();
        commitBatch(batch);
        lock.lock();
        for (Job* job : batch) job->done = true;
        jobsDone_.notify_all();
    }
}

void SqliteEngine::commitBatch(std::deque<Job*>& batch) {
    try {
        writer_->execScript("BEGIN IMMEDIATE;");
    } catch (...) {
        for (Job* job : batch) job->error = std::current_exception();
        return;
    }
    // Each job gets its own savepoint, so one failing job leaves the others in the batch intact.
    for (Job* job : batch) {
        try {
            writer_->execScript("SAVEPOINT job;");
            (*job->work)(*writer_);
            writer_->execScript("RELEASE job;");
        } catch (...) {
            job->error = std::current_exception();
            try {
                writer_->execScript("ROLLBACK TO job; RELEASE job;");
            } catch (...) {
            }
        }
    }
    try {
        writer_->execScript("COMMIT;");
    } catch (...) {
        const auto error = std::current_exception();
        try {
            writer_->execScript("ROLLBACK;");
        } catch (...) {
        }
        for (Job* job : batch)
            if (!job->error) job->error = error;
    }
}

std::vector<std::int64_t> SqliteEngine::takeSequence(SqlSession& session, int count) {
    const auto rows =
        session.query("UPDATE counters SET value = value + ? WHERE name = 'reached_seq' RETURNING value", {std::int64_t{count}});
    const std::int64_t last = rows.integer(0, 0);
    std::vector<std::int64_t> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int64_t v = last - count + 1; v <= last; ++v) values.push_back(v);
    return values;
}

// An empty result means no problem was found; otherwise only the first one reported is returned.
// The check runs under the normal read deadline, so it can throw StorageError on a large file.
std::string SqliteEngine::integrityProblem() {
    std::string problem;
    read([&](SqlSession& session) {
        const auto rows = session.query("PRAGMA integrity_check");
        if (rows.empty() || rows.text(0, 0) != "ok") problem = rows.empty() ? "no answer" : rows.text(0, 0);
    });
    return problem;
}

}  // namespace bp::server
