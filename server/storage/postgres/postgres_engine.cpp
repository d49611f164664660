// PostgreSQL engine: non-blocking libpq sessions that wait on their socket only until the
// operation deadline, and schema set-up under an advisory lock so that several instances may
// start at once.
#include "server/storage/postgres/postgres_engine.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <unordered_map>

#include "server/core/crypto.h"
#include "server/storage/database_url.h"
#include "server/storage/deadline.h"
#include "server/storage/games_schema.h"
#include "server/storage/schema.h"
#include "server/storage/storage_opener.h"

namespace bp::server {

namespace {

constexpr int kWriteAttempts = 3;
constexpr std::chrono::milliseconds kHealthBudget{1000};
// Start-up work (migrations, secret rotation) is not a request: it may take as long as it needs.
constexpr std::chrono::hours kMaintenanceBudget{24};
// How often a backend checks, while it runs a statement, that its client is still there.
constexpr int kClientCheckMillis = 1000;
// The most a read waits for a replica before the primary answers it instead.
constexpr std::chrono::milliseconds kReplicaBudget{1000};
// The most a read that a replica could not take waits for the primary, so that a replica can
// still answer within the request's time-out when the primary is gone.
constexpr std::chrono::milliseconds kPrimaryBudgetBesideReplicas{3000};
// After the primary did not answer a read, reads go straight to the replicas for this long, so
// that a failover costs each read one wait for the primary at most, not one per statement.
constexpr std::chrono::milliseconds kPrimaryRetryAfter{1000};
// A replica found within the staleness bound is taken to be so, on that connection, for this long
// (at most half the bound) before it is checked again: most reads then cost the replica one
// statement.
constexpr std::chrono::milliseconds kFreshCheckReuse{100};
constexpr const char* kReadSnapshotBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

// True on a replica within the bound (milliseconds): its last replayed commit is that recent, or
// it has replayed all it received and still streams from the primary. Also true on a primary.
constexpr const char* kReplicaFreshSql =
    "SELECT NOT pg_is_in_recovery() "
    "OR pg_last_xact_replay_timestamp() >= now() - make_interval(secs => ? / 1000.0) "
    "OR (pg_last_wal_receive_lsn() = pg_last_wal_replay_lsn() "
    "AND EXISTS (SELECT 1 FROM pg_stat_wal_receiver WHERE status = 'streaming'))";

// True on a replica that has replayed all the WAL it received (or on a primary).
constexpr const char* kReplicaReplayedAllSql =
    "SELECT NOT pg_is_in_recovery() OR pg_last_wal_receive_lsn() = pg_last_wal_replay_lsn()";

// A failure with its SQLSTATE, so conflicts can be told from real errors.
class PostgresError : public StorageError {
public:
    PostgresError(const std::string& message, std::string sqlState)
        : StorageError(message), sqlState_(std::move(sqlState)) {}
    bool isConflict() const { return sqlState_ == "40001" || sqlState_ == "40P01"; }
    bool isReadOnly() const { return sqlState_ == "25006"; }

private:
    std::string sqlState_;
};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Type of bytea columns (pg_type.oid), which arrive in their text form: blobs come back as bytes.
constexpr Oid kByteaType = 17;

std::string unescapedBytes(const char* text) {
    std::size_t length = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!raw) throw StorageError("PostgreSQL sent a malformed bytea value");
    std::string bytes(reinterpret_cast<const char*>(raw), length);
    PQfreemem(raw);
    return bytes;
}

// Waits until the socket is ready for `events` or the deadline passes; false at the deadline.
bool waitForSocket(int socket, short events, SteadyTime deadline) {
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{socket, events, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<std::int64_t>(left.count() + 1, 60'000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

class PostgresSession final : public SqlSession {
public:
    // `moreSettings`: SET statements for this session beyond the time-outs ("; SET ...").
    PostgresSession(const std::string& url, std::chrono::milliseconds timeout, SteadyTime deadline,
                    const StorageMetrics& metrics, const std::string& moreSettings = {})
        : metrics_(metrics) {
        // Defaults first: parameters in the URL override them.
        const std::string userTimeout = std::to_string(timeout.count());
        const char* keys[] = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                              "tcp_user_timeout", "dbname", nullptr};
        const char* values[] = {"1", "5", "2", "3", userTimeout.c_str(), url.c_str(), nullptr};
        conn_ = PQconnectStartParams(keys, values, 1);
        try {
            if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) fail("cannot connect to PostgreSQL: ");
            for (auto state = PGRES_POLLING_WRITING; state != PGRES_POLLING_OK; state = PQconnectPoll(conn_)) {
                if (state == PGRES_POLLING_FAILED) fail("cannot connect to PostgreSQL: ");
                if (!waitForSocket(PQsocket(conn_), state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline))
                    throw StorageError("PostgreSQL did not accept a connection in time");
            }
            PQsetnonblocking(conn_, 1);
            // The server ends a statement, or a transaction its client left idle, on its own too.
            const std::string sessionSetup = "SET client_min_messages = warning; SET statement_timeout = " +
                                         std::to_string(timeout.count()) +
                                         "; SET idle_in_transaction_session_timeout = " +
                                         std::to_string(timeout.count()) + "; SET client_connection_check_interval = " +
                                         std::to_string(kClientCheckMillis) + moreSettings;
            exec(sessionSetup.c_str(), deadline);
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }
    ~PostgresSession() override { PQfinish(conn_); }
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // True once the connection cannot be reused: lost, or abandoned in the middle of a statement.
    bool broken() const { return abandoned_ || PQstatus(conn_) != CONNECTION_OK; }

    // Whether an idle connection is still open, found without sending anything: one the server
    // has closed meanwhile (a restart, a failover, a terminated backend) has its farewell or the
    // end of the stream waiting on the socket, and an idle connection is sent nothing else.
    bool stillOpen() const {
        if (broken()) return false;
        pollfd waiting{PQsocket(conn_), POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 0;
    }

    // Until when the replica this session reads was last found within the staleness bound.
    SteadyTime freshUntil() const { return freshUntil_; }
    void setFreshUntil(SteadyTime until) { freshUntil_ = until; }

    // Statements of query() give up at this time.
    void setDeadline(SteadyTime deadline) { deadline_ = deadline; }

    void exec(const char* sql) { exec(sql, deadline_); }

    SqlRows query(std::string_view sql, const std::vector<SqlParam>& params) override {
        const std::string& name = prepared(sql, params.size());
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size());
        std::vector<int> formats(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* integer = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*integer);
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                texts[i] = *text;
            } else {
                texts[i] = std::get<Blob>(params[i]).bytes;
                formats[i] = 1;
            }
            values[i] = texts[i].data();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                                 formats.data(), 0))
            fail("PostgreSQL: ");
        const ResultPtr result = await(deadline_);
        const int columns = PQnfields(result.get());
        const int count = PQntuples(result.get());
        SqlRows rows(static_cast<std::size_t>(columns));
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    rows.append(std::nullopt);
                } else if (PQftype(result.get(), c) == kByteaType) {
                    rows.append(unescapedBytes(PQgetvalue(result.get(), r, c)));
                } else {
                    rows.append(std::string(PQgetvalue(result.get(), r, c),
                                            static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
                }
            }
        }
        return rows;
    }

    // Sends `data` (rows in COPY's text format) to a "COPY ... FROM STDIN" command.
    void copyIn(const std::string& command, const std::string& data) {
        if (!PQsendQuery(conn_, command.c_str())) fail("PostgreSQL: ");
        while (PQisBusy(conn_)) {
            if (!waitForSocket(PQsocket(conn_), POLLIN, deadline_)) abandon();
            if (!PQconsumeInput(conn_)) fail("PostgreSQL: ");
        }
        const ResultPtr started(PQgetResult(conn_));
        if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) {
            const char* message = started ? PQresultErrorMessage(started.get()) : "no answer";
            while (ResultPtr(PQgetResult(conn_))) {
            }
            throw StorageError(std::string("PostgreSQL: ") + message);
        }
        constexpr std::size_t kPiece = 1 << 20;
        for (std::size_t sent = 0; sent < data.size();) {
            const std::size_t piece = std::min(kPiece, data.size() - sent);
            const int queued = PQputCopyData(conn_, data.data() + sent, static_cast<int>(piece));
            if (queued < 0) fail("PostgreSQL: ");
            if (queued == 1) {
                sent += piece;
            } else if (!waitForSocket(PQsocket(conn_), POLLOUT, deadline_)) {
                abandon();
            }
        }
        while (PQputCopyEnd(conn_, nullptr) == 0)
            if (!waitForSocket(PQsocket(conn_), POLLOUT, deadline_)) abandon();
        await(deadline_);
    }

private:
    void exec(const char* sql, SteadyTime deadline) {
        if (!PQsendQuery(conn_, sql)) fail("PostgreSQL: ");
        await(deadline);
    }

    const std::string& prepared(std::string_view sql, std::size_t paramCount) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string name = "s" + std::to_string(statements_.size());
        if (!PQsendPrepare(conn_, name.c_str(), numberedPlaceholders(sql).c_str(), static_cast<int>(paramCount), nullptr))
            fail("PostgreSQL: ");
        await(deadline_);
        return statements_.emplace(std::string(sql), std::move(name)).first->second;
    }

    // The last result of the query sent, once every result has arrived; throws on its error or
    // at the deadline (the connection is then given up, which also ends the statement).
    ResultPtr await(SteadyTime deadline) {
        while (true) {
            const int flushed = PQflush(conn_);
            if (flushed < 0) fail("PostgreSQL: ");
            if (flushed == 0) break;
            if (!waitForSocket(PQsocket(conn_), POLLOUT | POLLIN, deadline)) abandon();
            if (!PQconsumeInput(conn_)) fail("PostgreSQL: ");
        }
        ResultPtr last;
        ResultPtr error;
        while (true) {
            while (PQisBusy(conn_)) {
                if (!waitForSocket(PQsocket(conn_), POLLIN, deadline)) abandon();
                if (!PQconsumeInput(conn_)) fail("PostgreSQL: ");
            }
            ResultPtr result(PQgetResult(conn_));
            if (!result) break;
            const auto status = PQresultStatus(result.get());
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !error) error = std::move(result);
            else last = std::move(result);
        }
        if (error) {
            const char* state = PQresultErrorField(error.get(), PG_DIAG_SQLSTATE);
            const char* message = PQresultErrorMessage(error.get());
            throw PostgresError(std::string("PostgreSQL: ") + (message ? message : ""), state ? state : "");
        }
        if (!last) throw StorageError("PostgreSQL sent no result");
        return last;
    }

    [[noreturn]] void abandon() {
        abandoned_ = true;
        metrics_.statementTimedOut();
        throw StorageError("PostgreSQL did not answer in time");
    }

    // The connection string may carry a password: the message names only the failure.
    [[noreturn]] void fail(const char* what) const {
        throw StorageError(what + std::string(conn_ ? PQerrorMessage(conn_) : "out of memory"));
    }

    PGconn* conn_ = nullptr;
    const StorageMetrics& metrics_;
    SteadyTime deadline_{};
    SteadyTime freshUntil_{};
    bool abandoned_ = false;
    StatementsBySql<std::string> statements_;
};

namespace {

// Every table, function and trigger, made when missing (the games' after the players').
void createSchema(PostgresSession& session) {
    session.exec(kPostgresSchema);
    session.exec(postgresGamesSchema().c_str());
}

}  // namespace

PostgresEngine::PostgresEngine(PostgresOptions options)
    : options_(std::move(options)),
      metrics_(options_.metrics ? *options_.metrics : noMetrics_),
      pool_(options_.poolSize, [this](SteadyTime deadline) { return connect(deadline); }, metrics_.pool("postgres"),
            [](PostgresSession& session) { return session.stillOpen(); }) {
    longTransaction([](PostgresSession& session) { createSchema(session); });
    if (options_.replicaUrl.empty()) return;
    replicas_ = std::make_unique<SessionPool<PostgresSession>>(
        options_.poolSize,
        [this](SteadyTime deadline) {
            return std::make_unique<PostgresSession>(options_.replicaUrl, options_.timeout, deadline, metrics_);
        },
        metrics_.pool("postgres_replica"));
    try {
        auto session = replicas_->acquire(operationDeadline(options_.timeout));
        session->setDeadline(operationDeadline(options_.timeout));
        session->query(kReplicaFreshSql, {std::int64_t{options_.replicaStaleness.count()}});
    } catch (const StorageError& e) {
        throw ReadDatabaseError(e.what());
    }
}

PostgresEngine::~PostgresEngine() = default;

std::unique_ptr<PostgresSession> PostgresEngine::connect(SteadyTime deadline) const {
    // Each commit waits until the synchronous standbys have applied it, so a read there after
    // its answer sees it.
    return std::make_unique<PostgresSession>(options_.url, options_.timeout, deadline, metrics_,
                                             options_.replicasSynchronous ? "; SET synchronous_commit = remote_apply" : "");
}

void PostgresEngine::longTransaction(const std::function<void(PostgresSession&)>& work) {
    auto session = pool_.acquire(operationDeadline(options_.timeout));
    session->setDeadline(std::chrono::steady_clock::now() + kMaintenanceBudget);
    try {
        session->exec("BEGIN");
        session->exec("SET LOCAL statement_timeout = 0");
        work(*session);
        session->exec("COMMIT");
    } catch (...) {
        session.markBroken();
        throw;
    }
}

void PostgresEngine::maintain(const std::function<void(SqlSession&)>& work) {
    longTransaction([&](PostgresSession& session) { work(session); });
}

void PostgresEngine::read(const std::function<void(SqlSession&)>& work) { readUntil(work, operationDeadline(options_.timeout)); }

void PostgresEngine::readUntil(const std::function<void(SqlSession&)>& work, SteadyTime deadline) {
    auto session = pool_.acquire(deadline);
    session->setDeadline(deadline);
    try {
        work(*session);
    } catch (...) {
        if (session->broken()) session.markBroken();
        throw;
    }
}

void PostgresEngine::readSnapshot(const std::function<void(SqlSession&)>& work) {
    transaction(kReadSnapshotBegin, work, operationDeadline(options_.timeout));
}

void PostgresEngine::write(std::function<void(SqlSession&)> work) {
    transaction("BEGIN", work, operationDeadline(options_.timeout));
}

namespace {

// Ends a failed transaction; false (and the session given up) when the connection cannot.
bool rolledBack(SessionPool<PostgresSession>::Lease& session) {
    if (!session->broken()) {
        try {
            session->exec("ROLLBACK");
            return true;
        } catch (const StorageError&) {
        }
    }
    session.markBroken();
    return false;
}

}  // namespace

void PostgresEngine::transaction(const char* begin, const std::function<void(SqlSession&)>& work, SteadyTime deadline) {
    auto session = pool_.acquire(deadline);
    session->setDeadline(deadline);
    for (int attempt = 1;; ++attempt) {
        try {
            session->exec(begin);
            work(*session);
            session->exec("COMMIT");
            return;
        } catch (const PostgresError& error) {
            const bool ended = rolledBack(session);
            if (error.isReadOnly()) refusedAsReadOnly(session);
            if (!ended || !error.isConflict() || attempt == kWriteAttempts) throw;
        } catch (...) {
            rolledBack(session);
            throw;
        }
    }
}

void PostgresEngine::refusedAsReadOnly(SessionPool<PostgresSession>::Lease& session) {
    session.markBroken();
    primaryReadOnly_.note([this](std::int64_t writes) {
        return "the database " + redactedDatabaseUrl(options_.url) + " is read-only (a standby, or a primary being " +
               "demoted): " + std::to_string(writes) + " write(s) refused since the last such line, none applied, " +
               "each answered 503 for the client to retry";
    });
}

bool PostgresEngine::readReplica(const std::function<void(SqlSession&)>& work) {
    return replicas_ && onReplica(work, ReplicaCheck::WithinBound, true);
}

void PostgresEngine::readAcknowledged(const std::function<void(SqlSession&)>& work) {
    if (!readsAcknowledgedOnReplicas()) return read(work);
    // One statement or reads that only need to be at least as new as the check: no snapshot.
    if (onReplica(work, ReplicaCheck::WithinBound, false)) return;
    const auto now = std::chrono::steady_clock::now();
    try {
        if (now - SteadyTime(primaryFailedAt_.load()) < kPrimaryRetryAfter)
            throw StorageError("PostgreSQL did not answer a moment ago");
        readUntil(work, std::min(operationDeadline(options_.timeout), now + kPrimaryBudgetBesideReplicas));
    } catch (const StorageError& primaryFailure) {
        primaryFailedAt_ = std::chrono::steady_clock::now().time_since_epoch();
        if (!onReplica(work, ReplicaCheck::ReplayedAll, false)) throw;
        metrics_.replicaRead("without_primary");
        primaryUnreachable_.note([this, reason = std::string(primaryFailure.what())](std::int64_t reads) {
            return "the primary " + redactedDatabaseUrl(options_.url) + " did not answer (" +
                   withoutPasswordOf(reason, options_.url) + "): " + std::to_string(reads) +
                   " read(s) since the last such line answered by a synchronous replica that has replayed all it received";
        });
    }
}

bool PostgresEngine::passes(PostgresSession& session, ReplicaCheck check) {
    if (check == ReplicaCheck::ReplayedAll) return session.query(kReplicaReplayedAllSql, {}).text(0, 0) == "t";
    const auto now = std::chrono::steady_clock::now();
    if (now < session.freshUntil()) return true;
    const bool fresh = session.query(kReplicaFreshSql, {std::int64_t{options_.replicaStaleness.count()}}).text(0, 0) == "t";
    if (fresh) session.setFreshUntil(now + std::min(kFreshCheckReuse, options_.replicaStaleness / 2));
    return fresh;
}

bool PostgresEngine::onReplica(const std::function<void(SqlSession&)>& work, ReplicaCheck check, bool snapshot) {
    const SteadyTime deadline = std::min(operationDeadline(options_.timeout), std::chrono::steady_clock::now() + kReplicaBudget);
    bool fresh = false;
    try {
        auto session = replicas_->acquire(deadline);
        session->setDeadline(deadline);
        try {
            if (snapshot) session->exec(kReadSnapshotBegin);
            fresh = passes(*session, check);
            if (fresh) work(*session);
            if (snapshot) session->exec("COMMIT");
        } catch (const StorageError&) {
            if (snapshot) {
                rolledBack(session);
            } else if (session->broken()) {
                session.markBroken();
            }
            throw;
        }
        if (!fresh) metrics_.replicaRead("stale");
    } catch (const StorageError&) {
        metrics_.replicaRead("failed");
    }
    if (!fresh && check == ReplicaCheck::WithinBound) {
        replicaBehind_.note([this](std::int64_t reads) {
            return "the read replica " + redactedDatabaseUrl(options_.replicaUrl) + " is behind or unreachable (staleness bound " +
                   std::to_string(options_.replicaStaleness.count()) + " ms): " + std::to_string(reads) +
                   " read(s) since the last such line left to the primary";
        });
    }
    return fresh;
}

SqlRows PostgresEngine::writeStatement(std::string sql, std::vector<SqlParam> params) {
    const SteadyTime deadline = operationDeadline(options_.timeout);
    auto session = pool_.acquire(deadline);
    session->setDeadline(deadline);
    for (int attempt = 1;; ++attempt) {
        try {
            return session->query(sql, params);
        } catch (const PostgresError& error) {
            if (session->broken()) session.markBroken();
            if (error.isReadOnly()) refusedAsReadOnly(session);
            if (session->broken() || !error.isConflict() || attempt == kWriteAttempts) throw;
        } catch (...) {
            if (session->broken()) session.markBroken();
            throw;
        }
    }
}

void PostgresEngine::beginBulkLoad() {
    longTransaction([](PostgresSession& session) { session.exec(kPostgresBulkLoadDrops); });
}

void PostgresEngine::endBulkLoad() {
    longTransaction([](PostgresSession& session) {
        // Index builds sort in memory when they may.
        session.exec("SET LOCAL maintenance_work_mem = '1GB'");
        createSchema(session);
        // Rows came with their ids: move the id sequence past them.
        session.exec("SELECT setval(pg_get_serial_sequence('players', 'id'), coalesce(max(id), 1), max(id) IS NOT NULL) FROM players");
    });
    // Without statistics the planner guesses row counts of a loaded table badly, and without the
    // visibility map index-only scans visit the heap: around-me took 40 ms instead of 1.
    auto session = pool_.acquire(operationDeadline(options_.timeout));
    session->setDeadline(std::chrono::steady_clock::now() + kMaintenanceBudget);
    try {
        // VACUUM runs outside a transaction, so on its own.
        session->exec("SET statement_timeout = 0");
        session->exec("VACUUM (ANALYZE) players, statistic_values, rank_counts");
        session->exec(("SET statement_timeout = " + std::to_string(options_.timeout.count())).c_str());
    } catch (...) {
        session.markBroken();
        throw;
    }
}

void PostgresEngine::bulkInsert(SqlSession& session, const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<SqlParam>& values) {
    std::string command = "COPY " + table + " (";
    for (std::size_t c = 0; c < columns.size(); ++c) command += (c ? ", " : "") + columns[c];
    command += ") FROM STDIN";
    std::string data;
    data.reserve(values.size() * 24);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (const auto* integer = std::get_if<std::int64_t>(&values[i])) {
            data += std::to_string(*integer);
        } else if (const auto* text = std::get_if<std::string>(&values[i])) {
            for (const char c : *text) {
                switch (c) {
                case '\\': data += "\\\\"; break;
                case '\t': data += "\\t"; break;
                case '\n': data += "\\n"; break;
                case '\r': data += "\\r"; break;
                default: data += c;
                }
            }
        } else {
            // bytea's hex form, its backslash escaped for COPY.
            data += "\\\\x" + toHex(std::get<Blob>(values[i]).bytes);
        }
        data += (i + 1) % columns.size() == 0 ? '\n' : '\t';
    }
    static_cast<PostgresSession&>(session).copyIn(command, data);
}

std::vector<std::int64_t> PostgresEngine::takeSequence(SqlSession& session, int count) {
    const auto rows = session.query("SELECT nextval('reached_seq') FROM generate_series(1, ?)", {std::int64_t{count}});
    std::vector<std::int64_t> values;
    values.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) values.push_back(rows.integer(r, 0));
    std::sort(values.begin(), values.end());
    return values;
}

void PostgresEngine::lockAgainstWrites(SqlSession& session, const std::string& table) {
    session.query("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE", {});
}

bool PostgresEngine::tryLockKey(SqlSession& session, std::int64_t key) {
    return session.query("SELECT pg_try_advisory_xact_lock(?)", {key}).text(0, 0) == "t";
}

bool PostgresEngine::reachable() {
    const SteadyTime deadline = operationDeadline(kHealthBudget);
    std::unique_lock lock(healthMutex_, std::defer_lock);
    if (!lock.try_lock_until(deadline)) return false;
    try {
        if (!health_ || !health_->stillOpen()) {
            health_.reset();
            health_ = connect(deadline);
        }
        health_->setDeadline(deadline);
        health_->query("SELECT 1", {});
        return true;
    } catch (const StorageError&) {
        health_.reset();
        return false;
    }
}

std::string PostgresEngine::integrityProblem() {
    // PostgreSQL checks its own pages; without the amcheck extension this only checks that the tables answer.
    std::string problem;
    read([&](SqlSession& session) {
        const auto rows = session.query("SELECT (SELECT count(*) FROM players) >= 0");
        if (rows.empty() || rows.text(0, 0) != "t") problem = "the players table does not answer";
    });
    return problem;
}

}  // namespace bp::server
