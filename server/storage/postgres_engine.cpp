// PostgreSQL engine: libpq sessions, schema set-up under an advisory lock so that several
// instances may start at once.
#include "server/storage/postgres_engine.h"

#include <libpq-fe.h>

#include <algorithm>
#include <unordered_map>

#include "server/storage/games_schema.h"

namespace bp::server {

namespace {

constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(7172632);
CREATE TABLE IF NOT EXISTS players(
  id BIGSERIAL PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  custom_id_hash BYTEA NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  language TEXT,
  created_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash BYTEA PRIMARY KEY,
  player_id BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_ms);
CREATE TABLE IF NOT EXISTS statistic_values(
  player_id BIGINT NOT NULL,
  statistic TEXT NOT NULL,
  value INTEGER NOT NULL,
  reached_seq BIGINT NOT NULL,
  PRIMARY KEY(player_id, statistic));
CREATE INDEX IF NOT EXISTS statistic_ranking ON statistic_values(statistic, value DESC, reached_seq ASC);
CREATE TABLE IF NOT EXISTS leaderboard_versions(
  statistic TEXT PRIMARY KEY,
  version BIGINT NOT NULL);
CREATE SEQUENCE IF NOT EXISTS reached_seq;
CREATE TABLE IF NOT EXISTS balances(
  player_id BIGINT NOT NULL,
  currency TEXT NOT NULL,
  balance INTEGER NOT NULL,
  PRIMARY KEY(player_id, currency));
CREATE TABLE IF NOT EXISTS currency_ledger(
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL,
  currency TEXT NOT NULL,
  change INTEGER NOT NULL,
  balance_after INTEGER NOT NULL,
  reason TEXT NOT NULL,
  created_ms BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_by_player ON currency_ledger(player_id, currency);
CREATE TABLE IF NOT EXISTS idempotency_keys(
  player_id BIGINT NOT NULL,
  key TEXT NOT NULL,
  request_hash BYTEA NOT NULL,
  outcome INTEGER NOT NULL,
  balance INTEGER NOT NULL,
  change INTEGER NOT NULL,
  created_ms BIGINT NOT NULL,
  PRIMARY KEY(player_id, key));
CREATE INDEX IF NOT EXISTS idempotency_by_age ON idempotency_keys(created_ms);
)sql";

constexpr int kWriteAttempts = 3;

// A failure with its SQLSTATE, so conflicts can be told from real errors.
class PostgresError : public StorageError {
public:
    PostgresError(const std::string& message, std::string sqlState)
        : StorageError(message), sqlState_(std::move(sqlState)) {}
    // Serialization failure and deadlock: the server has undone the work, and the same work may
    // succeed when run again. Other states are not retried.
    bool isConflict() const { return sqlState_ == "40001" || sqlState_ == "40P01"; }

private:
    std::string sqlState_;
};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

}  // namespace

class PostgresSession final : public SqlSession {
public:
    PostgresSession(const std::string& url, std::chrono::milliseconds statementTimeout) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string reason = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            // The URL may carry a password: name only the failure.
            throw StorageError("cannot connect to PostgreSQL: " + reason);
        }
        exec(("SET statement_timeout = " + std::to_string(statementTimeout.count())).c_str());
    }
    ~PostgresSession() override { PQfinish(conn_); }
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

    void exec(const char* sql) { check(ResultPtr(PQexec(conn_, sql))); }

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
        ResultPtr result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(),
                                        lengths.data(), formats.data(), 0));
        check(result);
        const int columns = PQnfields(result.get());
        const int count = PQntuples(result.get());
        SqlRows rows(static_cast<std::size_t>(columns));
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    rows.append(std::nullopt);
                } else {
                    rows.append(std::string(PQgetvalue(result.get(), r, c),
                                            static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
                }
            }
        }
        return rows;
    }

private:
    const std::string& prepared(std::string_view sql, std::size_t paramCount) {
        auto it = statements_.find(std::string(sql));
        if (it != statements_.end()) return it->second;
        std::string name = "s" + std::to_string(statements_.size());
        check(ResultPtr(PQprepare(conn_, name.c_str(), numberedPlaceholders(sql).c_str(), static_cast<int>(paramCount),
                                  nullptr)));
        return statements_.emplace(std::string(sql), std::move(name)).first->second;
    }

    void check(const ResultPtr& result) const {
        const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        throw PostgresError(std::string("PostgreSQL: ") + PQerrorMessage(conn_), state ? state : "");
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> statements_;
};

PostgresEngine::PostgresEngine(PostgresOptions options)
    : options_(std::move(options)), pool_(options_.poolSize, [this] {
          return std::make_unique<PostgresSession>(options_.url, options_.statementTimeout);
      }) {
    auto session = pool_.acquire();
    session->exec("BEGIN");
    try {
        session->exec(kSchema);
        session->exec(kPostgresGamesSchema);
        session->exec("COMMIT");
    } catch (...) {
        session.markBroken();
        throw;
    }
}

PostgresEngine::~PostgresEngine() = default;

void PostgresEngine::read(const std::function<void(SqlSession&)>& work) {
    auto session = pool_.acquire();
    try {
        work(*session);
    } catch (...) {
        if (session->broken()) session.markBroken();
        throw;
    }
}

void PostgresEngine::write(const std::function<void(SqlSession&)>& work) {
    auto session = pool_.acquire();
    for (int attempt = 1;; ++attempt) {
        try {
            session->exec("BEGIN");
            work(*session);
            session->exec("COMMIT");
            return;
        } catch (const PostgresError& error) {
            if (session->broken()) {
                session.markBroken();
                throw;
            }
            session->exec("ROLLBACK");
            if (!error.isConflict() || attempt == kWriteAttempts) throw;
        } catch (...) {
            if (session->broken()) {
                session.markBroken();
            } else {
                session->exec("ROLLBACK");
            }
            throw;
        }
    }
}

// Drawn numbers are not given back on rollback and other sessions draw too, so gaps are possible.
// Sorting gives ascending order however the rows arrive.
std::vector<std::int64_t> PostgresEngine::takeSequence(SqlSession& session, int count) {
    const auto rows = session.query("SELECT nextval('reached_seq') FROM generate_series(1, ?)", {std::int64_t{count}});
    std::vector<std::int64_t> values;
    values.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) values.push_back(rows.integer(r, 0));
    std::sort(values.begin(), values.end());
    return values;
}

// Returns at once, with false when another session holds the key. The lock ends with the
// transaction; outside one it would be gone as soon as this statement finished.
bool PostgresEngine::tryLockKey(SqlSession& session, std::int64_t key) {
    return session.query("SELECT pg_try_advisory_xact_lock(?)", {key}).text(0, 0) == "t";
}

std::string PostgresEngine::integrityProblem() {
    // PostgreSQL checks its own pages; without the amcheck extension this only checks that the tables answer.
    std::string problem;
    read([&](SqlSession& session) {
        // The comparison holds for any count; the point is to make the server read the table. A
        // query that fails throws out of read() instead of setting problem.
        const auto rows = session.query("SELECT (SELECT count(*) FROM players) >= 0");
        if (rows.empty() || rows.text(0, 0) != "t") problem = "the players table does not answer";
    });
    return problem;
}

}  // namespace bp::server
