// SQLite engine: pooled readers with statement deadlines, one group-committing writer, schema
// created at start.
#include "server/storage/sqlite/sqlite_engine.h"

#include <sqlite3.h>

#include <unordered_map>

#include "server/storage/deadline.h"
#include "server/storage/games_schema.h"
#include "server/storage/schema.h"

namespace bp::server {

namespace {

constexpr std::size_t kMaxBatch = 256;
// Rows per INSERT statement of a bulk load (well under SQLite's limit of bound parameters).
constexpr std::size_t kBulkRows = 500;
// The writer's page cache: its usual size, and while a bulk load rebuilds large indexes.
constexpr const char* kWriterCache = "PRAGMA cache_size=-262144;";
constexpr const char* kBulkLoadCache = "PRAGMA cache_size=-2097152;";
// How long /healthz waits for the database, and how long a batch may run before the writer
// counts as stalled.
constexpr std::chrono::milliseconds kHealthBudget{1000};
// Virtual-machine steps between deadline checks of a running statement.
constexpr int kProgressSteps = 1000;

// SQLite counts the memory of every allocation under one process-wide mutex unless told not to;
// with dozens of connections that mutex was a fifth of the writer's time. Only possible before
// SQLite's first use in the process (else the default stays).
bool withoutMemoryStatistics() {
    static const bool done = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    return done;
}

}  // namespace

// One connection with its prepared statements, used by one thread at a time.
class SqliteSession final : public SqlSession {
public:
    SqliteSession(const std::string& path, std::chrono::milliseconds busyTimeout) {
        withoutMemoryStatistics();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close_v2(db_);
            throw StorageError("cannot open " + path + ": " + reason);
        }
        sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
        sqlite3_progress_handler(db_, kProgressSteps, &SqliteSession::pastDeadline, this);
        execScript("PRAGMA synchronous=FULL; PRAGMA cache_size=-16384; PRAGMA temp_store=MEMORY;");
    }

    ~SqliteSession() override {
        statements_.clear();
        sqlite3_close_v2(db_);
    }

    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    sqlite3* handle() { return db_; }

    // Statements running past this are interrupted (StorageError); none by default.
    void setDeadline(std::optional<SteadyTime> deadline) { deadline_ = deadline; }

    void execScript(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw failure();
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
            if (rc != SQLITE_ROW) throw failure();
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

    static int pastDeadline(void* self) {
        const auto& deadline = static_cast<SqliteSession*>(self)->deadline_;
        return deadline && std::chrono::steady_clock::now() >= *deadline ? 1 : 0;
    }

    StorageError failure() const {
        if (sqlite3_errcode(db_) == SQLITE_INTERRUPT) return StorageError("a database read ran past its deadline");
        return StorageError(sqlite3_errmsg(db_));
    }

    sqlite3_stmt* prepared(std::string_view sql) {
        auto it = statements_.find(sql);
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
            sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            const auto& blob = std::get<Blob>(param).bytes;
            sqlite3_bind_blob64(stmt, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
        }
    }

    sqlite3* db_ = nullptr;
    std::optional<SteadyTime> deadline_;
    StatementsBySql<std::unique_ptr<sqlite3_stmt, StatementDeleter>> statements_;
};

namespace {

// An older games table gains the columns added since, before the schema's indexes read them.
void addMissingGamesColumns(SqliteSession& writer) {
    if (writer.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'games'", {}).empty()) return;
    for (const AddedColumn& column : kGamesAddedColumns) {
        if (!writer.query("SELECT 1 FROM pragma_table_info('games') WHERE name = ?", {std::string(column.name)}).empty())
            continue;
        writer.execScript((std::string("ALTER TABLE games ADD COLUMN ") + column.name + " " + column.definition + ";").c_str());
    }
}

}  // namespace

SqliteEngine::SqliteEngine(std::string path, SqliteOptions options)
    : path_(std::move(path)),
      options_(options),
      metrics_(options_.metrics ? *options_.metrics : noMetrics_),
      writer_(std::make_unique<SqliteSession>(path_, options_.timeout)),
      readers_(
          options_.readers,
          [this](SteadyTime) { return std::make_unique<SqliteSession>(path_, options_.timeout); },
          metrics_.pool("sqlite_readers")) {
    // The writer touches index pages all over a large board; a bigger cache saves rereads.
    writer_->execScript("PRAGMA journal_mode=WAL;");
    writer_->execScript(kWriterCache);
    writer_->execScript("BEGIN IMMEDIATE;");
    try {
        addMissingGamesColumns(*writer_);
        writer_->execScript(kSqliteSchema.c_str());
        // A statistics post's answer (its stored values); added after the table first shipped.
        if (writer_->query("SELECT count(*) FROM pragma_table_info('idempotency_keys') WHERE name = 'answer'", {})
                .integer(0, 0) == 0)
            writer_->execScript("ALTER TABLE idempotency_keys ADD COLUMN answer TEXT NOT NULL DEFAULT '';");
        lastSequence_ = storedSequence_ =
            writer_->query("SELECT value FROM counters WHERE name = 'reached_seq'", {}).integer(0, 0);
        writer_->execScript("COMMIT;");
    } catch (...) {
        writer_->execScript("ROLLBACK;");
        throw;
    }
    // Statements on the writer may take the next reached-first value, as on PostgreSQL.
    sqlite3_create_function_v2(
        writer_->handle(), "nextval", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
        [](sqlite3_context* context, int, sqlite3_value** args) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
            if (!name || std::string_view(name) != "reached_seq") {
                sqlite3_result_error(context, "nextval: no such sequence", -1);
                return;
            }
            sqlite3_result_int64(context, static_cast<SqliteEngine*>(sqlite3_user_data(context))->nextSequenceValue());
        },
        nullptr, nullptr, nullptr);
    sqlite3_update_hook(
        writer_->handle(),
        [](void* self, int, const char*, const char* table, sqlite3_int64) {
            static_cast<SqliteEngine*>(self)->noteChange(table);
        },
        this);
    writerThread_ = std::thread([this] { writerLoop(); });
}

SqliteEngine::~SqliteEngine() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    writerThread_.join();
}

void SqliteEngine::read(const std::function<void(SqlSession&)>& work) {
    const SteadyTime deadline = operationDeadline(options_.timeout);
    auto session = readers_.acquire(deadline);
    session->setDeadline(deadline);
    work(*session);
}

void SqliteEngine::readSnapshot(const std::function<void(SqlSession&)>& work) {
    read([&](SqlSession& session) {
        auto& sqlite = static_cast<SqliteSession&>(session);
        sqlite.execScript("BEGIN;");
        try {
            work(session);
        } catch (...) {
            sqlite.execScript("ROLLBACK;");
            throw;
        }
        sqlite.execScript("COMMIT;");
    });
}

void SqliteEngine::write(std::function<void(SqlSession&)> work) {
    submit(std::move(work), operationDeadline(options_.timeout), false);
}

// Large work runs alone: savepoints over many changed pages cost more than the work itself.
void SqliteEngine::maintain(const std::function<void(SqlSession&)>& work) { submit(work, std::nullopt, true); }

void SqliteEngine::submit(std::function<void(SqlSession&)> work, std::optional<SteadyTime> deadline, bool alone) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->alone = alone;
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) throw StorageError("the database is closing");
        queue_.push_back(job);
    }
    queueChanged_.notify_one();
    const auto finished = [&] {
        std::unique_lock lock(job->doneMutex);
        if (!deadline) {
            job->doneChanged.wait(lock, [&] { return job->done; });
            return true;
        }
        return job->doneChanged.wait_until(lock, *deadline, [&] { return job->done; });
    };
    if (!finished()) {
        metrics_.statementTimedOut();
        {
            std::lock_guard lock(queueMutex_);
            if (job->state == JobState::Queued) {
                std::erase(queue_, job);
                throw StorageError("the database did not take the write in time; nothing was written");
            }
        }
        std::lock_guard lock(job->doneMutex);
        if (!job->done) throw StorageError("the database did not confirm the write in time");
    }
    if (job->error) std::rethrow_exception(job->error);
}

SqlRows SqliteEngine::writeStatement(std::string sql, std::vector<SqlParam> params) {
    auto rows = std::make_shared<SqlRows>();
    write([rows, sql = std::move(sql), params = std::move(params)](SqlSession& session) {
        *rows = session.query(sql, params);
    });
    return *rows;
}

void SqliteEngine::writerLoop() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        queueChanged_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        std::deque<std::shared_ptr<Job>> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch && !(queue_.front()->alone && !batch.empty())) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
            batch.back()->state = JobState::Running;
            if (batch.back()->alone) break;
        }
        const SteadyTime started = std::chrono::steady_clock::now();
        batchStarted_ = started;
        lock.unlock();
        commitBatch(batch);
        metrics_.committedBatch(batch.size(), std::chrono::steady_clock::now() - started);
        lock.lock();
        batchStarted_.reset();
        for (const auto& job : batch) job->state = JobState::Done;
        lock.unlock();
        for (const auto& job : batch) {
            {
                std::lock_guard jobLock(job->doneMutex);
                job->done = true;
            }
            job->doneChanged.notify_one();
        }
        lock.lock();
    }
}

void SqliteEngine::commitBatch(std::deque<std::shared_ptr<Job>>& batch) {
    changedTables_.clear();
    try {
        writer_->execScript("BEGIN IMMEDIATE;");
    } catch (...) {
        for (const auto& job : batch) job->error = std::current_exception();
        std::lock_guard lock(queueMutex_);
        lastCommitFailed_ = true;
        return;
    }
    bool committed = false;
    if (!runJobs(batch)) {
        try {
            writer_->execScript("ROLLBACK;");
        } catch (...) {
        }
        return;
    }
    try {
        if (lastSequence_ != storedSequence_)
            writer_->query("UPDATE counters SET value = ? WHERE name = 'reached_seq'", {lastSequence_});
        writer_->execScript("COMMIT;");
        committed = true;
        storedSequence_ = lastSequence_;
    } catch (...) {
        const auto error = std::current_exception();
        try {
            writer_->execScript("ROLLBACK;");
        } catch (...) {
        }
        for (const auto& job : batch)
            if (!job->error) job->error = error;
    }
    {
        std::lock_guard lock(queueMutex_);
        lastCommitFailed_ = !committed;
    }
    if (!committed) return;
    std::lock_guard lock(listenersMutex_);
    for (const auto& table : changedTables_) {
        const auto it = listeners_.find(table);
        if (it == listeners_.end()) continue;
        for (const auto& listener : it->second) listener();
    }
}

bool SqliteEngine::runJobs(std::deque<std::shared_ptr<Job>>& batch) {
    if (batch.size() == 1) {
        try {
            batch.front()->work(*writer_);
            return true;
        } catch (...) {
            batch.front()->error = std::current_exception();
            return false;
        }
    }
    for (const auto& job : batch) {
        try {
            // Prepared once: parsing them for every job cost as much as a small job.
            writer_->query("SAVEPOINT job", {});
            job->work(*writer_);
            writer_->query("RELEASE job", {});
        } catch (...) {
            job->error = std::current_exception();
            try {
                writer_->query("ROLLBACK TO job", {});
                writer_->query("RELEASE job", {});
            } catch (...) {
            }
        }
    }
    return true;
}

std::int64_t SqliteEngine::nextSequenceValue() { return ++lastSequence_; }

void SqliteEngine::noteChange(const char* table) {
    std::lock_guard lock(listenersMutex_);
    if (listeners_.count(table)) changedTables_.insert(table);
}

void SqliteEngine::onCommittedChange(const std::string& table, std::function<void()> listener) {
    std::lock_guard lock(listenersMutex_);
    listeners_[table].push_back(std::move(listener));
}

void SqliteEngine::beginBulkLoad() {
    maintain([](SqlSession& session) {
        auto& writer = static_cast<SqliteSession&>(session);
        writer.execScript(kBulkLoadCache);
        writer.execScript(kSqliteBulkLoadDrops);
    });
}

void SqliteEngine::endBulkLoad() {
    maintain([](SqlSession& session) {
        auto& writer = static_cast<SqliteSession&>(session);
        writer.execScript(kSqliteSchema.c_str());
        writer.execScript(kWriterCache);
    });
}

void SqliteEngine::bulkInsert(SqlSession& session, const std::string& table, const std::vector<std::string>& columns,
                              const std::vector<SqlParam>& values) {
    std::string names;
    std::string tuple = "(";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        names += (c ? ", " : "") + columns[c];
        tuple += c ? ", ?" : "?";
    }
    tuple += ")";
    const std::size_t rows = values.size() / columns.size();
    for (std::size_t first = 0; first < rows; first += kBulkRows) {
        const std::size_t count = std::min(kBulkRows, rows - first);
        std::string sql = "INSERT INTO " + table + "(" + names + ") VALUES ";
        for (std::size_t r = 0; r < count; ++r) sql += (r ? "," : "") + tuple;
        const auto begin = values.begin() + static_cast<std::ptrdiff_t>(first * columns.size());
        session.query(sql, std::vector<SqlParam>(begin, begin + static_cast<std::ptrdiff_t>(count * columns.size())));
    }
}

std::vector<std::int64_t> SqliteEngine::takeSequence(SqlSession&, int count) {
    std::vector<std::int64_t> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(nextSequenceValue());
    return values;
}

bool SqliteEngine::reachable() {
    const RequestDeadline probe(std::chrono::steady_clock::now() + kHealthBudget);
    bool probeWrite = false;
    {
        std::lock_guard lock(queueMutex_);
        if (batchStarted_ && std::chrono::steady_clock::now() - *batchStarted_ > kHealthBudget) return false;
        probeWrite = lastCommitFailed_;
    }
    try {
        read([](SqlSession& session) { session.query("SELECT 1"); });
        // After a failed commit only a commit that works shows the database takes writes again.
        if (probeWrite) write([](SqlSession& session) { session.query("UPDATE counters SET value = value WHERE name = 'reached_seq'"); });
    } catch (const StorageError&) {
        return false;
    }
    return true;
}

std::string SqliteEngine::integrityProblem() {
    std::string problem;
    read([&](SqlSession& session) {
        const auto rows = session.query("PRAGMA integrity_check");
        if (rows.empty() || rows.text(0, 0) != "ok") problem = rows.empty() ? "no answer" : rows.text(0, 0);
    });
    return problem;
}

}  // namespace bp::server
