// Storage operations as short transactions of indexed statements.
#include "server/storage/sql_storage.h"

#include <cstring>
#include <set>

#include "server/core/crypto.h"

namespace bp::server {

namespace {

std::int64_t millis(UtcTime time) { return time.time_since_epoch().count(); }

std::int32_t int32At(const SqlRows& rows, std::size_t row, std::size_t column) {
    return static_cast<std::int32_t>(rows.integer(row, column));
}

struct RankedValue {
    std::int32_t value = 0;
    std::int64_t seq = 0;
};

// True when fewer than kCachedPlaces other players rank ahead of (value, seq). The ORDER BY
// keeps the planner on the ranking index, which stops after at most 100 entries.
bool withinCachedPlaces(SqlSession& session, const std::string& statistic, RankedValue ranked, std::int64_t playerId) {
    const auto rows = session.query(
        "SELECT count(*) FROM (SELECT 1 FROM statistic_values WHERE statistic = ? AND value >= ? "
        "AND (value > ? OR reached_seq < ?) AND player_id <> ? ORDER BY value DESC, reached_seq ASC LIMIT 100) AS better",
        {statistic, std::int64_t{ranked.value}, std::int64_t{ranked.value}, ranked.seq, playerId});
    return rows.integer(0, 0) < kCachedPlaces;
}

void bumpLeaderboardVersion(SqlSession& session, const std::string& statistic, std::set<std::string>& bumped) {
    bumped.insert(statistic);
    session.query(
        "INSERT INTO leaderboard_versions(statistic, version) VALUES(?, 1) "
        "ON CONFLICT(statistic) DO UPDATE SET version = leaderboard_versions.version + 1",
        {statistic});
}

// Advisory-lock number of one player's idempotency key.
std::int64_t keyLockNumber(std::int64_t playerId, const std::string& key) {
    const std::string digest = sha256(std::to_string(playerId) + ":" + key);
    std::int64_t number = 0;
    std::memcpy(&number, digest.data(), sizeof number);
    return number;
}

std::string joinedTuples(const char* tuple, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        out += tuple;
    }
    return out;
}

}  // namespace

std::optional<Account> SqlStorage::findAccount(const std::string& customIdHash) {
    std::optional<Account> account;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT id, public_id FROM players WHERE custom_id_hash = ?", {Blob{customIdHash}});
        if (!rows.empty()) account = Account{rows.integer(0, 0), rows.text(0, 1)};
    });
    return account;
}

AccountLogin SqlStorage::createAccount(const std::string& customIdHash, const std::string& publicId, UtcTime now) {
    AccountLogin login;
    engine_->write([&](SqlSession& session) {
        const auto inserted = session.query(
            "INSERT INTO players(public_id, custom_id_hash, created_ms) VALUES(?, ?, ?) "
            "ON CONFLICT(custom_id_hash) DO NOTHING RETURNING id",
            {publicId, Blob{customIdHash}, millis(now)});
        if (!inserted.empty()) {
            login = {Account{inserted.integer(0, 0), publicId}, true};
            return;
        }
        const auto rows = session.query("SELECT id, public_id FROM players WHERE custom_id_hash = ?", {Blob{customIdHash}});
        login = {Account{rows.integer(0, 0), rows.text(0, 1)}, false};
    });
    return login;
}

void SqlStorage::addSession(const std::string& ticketHash, std::int64_t playerId, UtcTime expires, UtcTime now) {
    engine_->write([&](SqlSession& session) {
        session.query("INSERT INTO sessions(token_hash, player_id, expires_ms) VALUES(?, ?, ?)",
                      {Blob{ticketHash}, playerId, millis(expires)});
        session.query(
            "DELETE FROM sessions WHERE token_hash IN "
            "(SELECT token_hash FROM sessions WHERE expires_ms <= ? LIMIT 16)",
            {millis(now)});
    });
}

std::optional<SessionRecord> SqlStorage::findSession(const std::string& ticketHash) {
    std::optional<SessionRecord> record;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query(
            "SELECT s.player_id, p.public_id, s.expires_ms FROM sessions s JOIN players p ON p.id = s.player_id "
            "WHERE s.token_hash = ?",
            {Blob{ticketHash}});
        if (rows.empty()) return;
        record = SessionRecord{Account{rows.integer(0, 0), rows.text(0, 1)},
                               UtcTime(std::chrono::milliseconds(rows.integer(0, 2)))};
    });
    return record;
}

void SqlStorage::removeSession(const std::string& ticketHash) {
    engine_->write([&](SqlSession& session) {
        session.query("DELETE FROM sessions WHERE token_hash = ?", {Blob{ticketHash}});
    });
}

void SqlStorage::setDisplayName(std::int64_t playerId, const std::string& name) {
    std::set<std::string> bumped;
    engine_->write([&](SqlSession& session) {
        bumped.clear();
        session.query("UPDATE players SET display_name = ? WHERE id = ?", {name, playerId});
        // Cached places show names, so a player among them invalidates them.
        const auto rows = session.query(
            "SELECT statistic, value, reached_seq FROM statistic_values WHERE player_id = ? ORDER BY statistic", {playerId});
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const RankedValue ranked{int32At(rows, r, 1), rows.integer(r, 2)};
            if (withinCachedPlaces(session, rows.text(r, 0), ranked, playerId))
                bumpLeaderboardVersion(session, rows.text(r, 0), bumped);
        }
    });
    forgetVersions(bumped);
}

void SqlStorage::setLanguage(std::int64_t playerId, const std::string& language) {
    engine_->write([&](SqlSession& session) {
        session.query("UPDATE players SET language = ? WHERE id = ?", {language, playerId});
    });
}

std::map<std::string, std::int32_t> SqlStorage::statistics(std::int64_t playerId) {
    std::map<std::string, std::int32_t> values;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT statistic, value FROM statistic_values WHERE player_id = ?", {playerId});
        for (std::size_t r = 0; r < rows.size(); ++r) values[rows.text(r, 0)] = int32At(rows, r, 1);
    });
    return values;
}

std::vector<std::int32_t> SqlStorage::updateStatistics(std::int64_t playerId, const std::vector<StatisticUpdate>& updates) {
    std::vector<std::int32_t> stored;
    std::set<std::string> bumped;
    engine_->write([&](SqlSession& session) {
        stored.clear();
        bumped.clear();
        std::set<std::string> touched;
        for (const auto& update : updates) stored.push_back(applyStatistic(session, playerId, update, nullptr, touched));
        // In name order, so concurrent transactions lock version rows in the same order.
        for (const auto& statistic : touched) bumpLeaderboardVersion(session, statistic, bumped);
    });
    forgetVersions(bumped);
    return stored;
}

std::int32_t SqlStorage::applyStatistic(SqlSession& session, std::int64_t playerId, const StatisticUpdate& update,
                                        const std::string* verifiedGame, std::set<std::string>& touched) {
    const auto rows = session.query(
        "SELECT value, reached_seq FROM statistic_values WHERE player_id = ? AND statistic = ?" + std::string(engine_->forUpdate()),
        {playerId, update.name});
    std::optional<RankedValue> old;
    if (!rows.empty()) old = RankedValue{int32At(rows, 0, 0), rows.integer(0, 1)};
    const std::int32_t value = aggregate(update.aggregation, old ? std::optional(old->value) : std::nullopt, update.value);
    // An unchanged value keeps its reached-first place; a verified game that scored exactly it
    // makes the entry verified.
    if (old && old->value == value) {
        if (verifiedGame && value == update.value) {
            setVerifiedGame(session, playerId, update.name, verifiedGame);
            if (withinCachedPlaces(session, update.name, *old, playerId)) touched.insert(update.name);
        }
        return value;
    }
    const RankedValue now{value, engine_->takeSequence(session, 1).front()};
    // A higher value ranks above the old one, so only a lower one needs the old place checked.
    if (withinCachedPlaces(session, update.name, now, playerId) ||
        (old && value < old->value && withinCachedPlaces(session, update.name, *old, playerId))) {
        touched.insert(update.name);
    }
    session.query(
        "INSERT INTO statistic_values(player_id, statistic, value, reached_seq) VALUES(?, ?, ?, ?) "
        "ON CONFLICT(player_id, statistic) DO UPDATE SET value = excluded.value, reached_seq = excluded.reached_seq",
        {playerId, update.name, std::int64_t{now.value}, now.seq});
    setVerifiedGame(session, playerId, update.name, verifiedGame);
    return value;
}

// The entry's game (none for a plain post): the game shown is kept, the one it replaces may go.
void SqlStorage::setVerifiedGame(SqlSession& session, std::int64_t playerId, const std::string& statistic,
                                 const std::string* gameId) {
    const auto previous = session.query(
        "SELECT game_id FROM verified_values WHERE player_id = ? AND statistic = ?" + std::string(engine_->forUpdate()),
        {playerId, statistic});
    if (previous.empty() && !gameId) return;
    if (!previous.empty()) session.query("UPDATE games SET kept = 0 WHERE game_id = ?", {previous.text(0, 0)});
    if (!gameId) {
        session.query("DELETE FROM verified_values WHERE player_id = ? AND statistic = ?", {playerId, statistic});
        return;
    }
    session.query(
        "INSERT INTO verified_values(player_id, statistic, game_id) VALUES(?, ?, ?) "
        "ON CONFLICT(player_id, statistic) DO UPDATE SET game_id = excluded.game_id",
        {playerId, statistic, *gameId});
    session.query("UPDATE games SET kept = 1 WHERE game_id = ?", {*gameId});
}

void SqlStorage::forgetVersions(const std::set<std::string>& statistics) {
    if (statistics.empty()) return;
    std::lock_guard lock(versionsMutex_);
    for (const auto& statistic : statistics) knownVersions_.erase(statistic);
    ++forgetCount_;
}

std::int64_t SqlStorage::leaderboardVersion(const std::string& statistic) {
    const bool remember = engine_->seesEveryWrite();
    std::uint64_t forgetsBefore = 0;
    if (remember) {
        std::lock_guard lock(versionsMutex_);
        const auto it = knownVersions_.find(statistic);
        if (it != knownVersions_.end()) return it->second;
        forgetsBefore = forgetCount_;
    }
    std::int64_t version = 0;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT version FROM leaderboard_versions WHERE statistic = ?", {statistic});
        if (!rows.empty()) version = rows.integer(0, 0);
    });
    if (remember) {
        std::lock_guard lock(versionsMutex_);
        if (forgetCount_ == forgetsBefore) knownVersions_.emplace(statistic, version);
    }
    return version;
}

std::vector<LeaderboardRow> SqlStorage::leaderboard(const std::string& statistic, std::int64_t start, int count) {
    std::vector<LeaderboardRow> entries;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query(
            "SELECT p.public_id, p.display_name, s.value, v.game_id FROM statistic_values s "
            "JOIN players p ON p.id = s.player_id "
            "LEFT JOIN verified_values v ON v.player_id = s.player_id AND v.statistic = s.statistic "
            "WHERE s.statistic = ? ORDER BY s.value DESC, s.reached_seq ASC LIMIT ? OFFSET ?",
            {statistic, std::int64_t{count}, start});
        entries.reserve(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            entries.push_back({rows.text(r, 0), rows.text(r, 1), int32At(rows, r, 2), rows.isNull(r, 3) ? "" : rows.text(r, 3)});
    });
    return entries;
}

std::optional<std::int64_t> SqlStorage::position(const std::string& statistic, std::int64_t playerId) {
    std::optional<std::int64_t> place;
    engine_->read([&](SqlSession& session) {
        const auto own = session.query(
            "SELECT value, reached_seq FROM statistic_values WHERE player_id = ? AND statistic = ?", {playerId, statistic});
        if (own.empty()) return;
        const std::int64_t value = own.integer(0, 0);
        const auto rows = session.query(
            "SELECT (SELECT count(*) FROM statistic_values WHERE statistic = ? AND value > ?) + "
            "(SELECT count(*) FROM statistic_values WHERE statistic = ? AND value = ? AND reached_seq < ?)",
            {statistic, value, statistic, value, own.integer(0, 1)});
        place = rows.integer(0, 0);
    });
    return place;
}

std::map<std::string, std::int32_t> SqlStorage::balances(std::int64_t playerId) {
    std::map<std::string, std::int32_t> values;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT currency, balance FROM balances WHERE player_id = ?", {playerId});
        for (std::size_t r = 0; r < rows.size(); ++r) values[rows.text(r, 0)] = int32At(rows, r, 1);
    });
    return values;
}

CurrencyOutcome SqlStorage::applyChange(SqlSession& session, const CurrencyRequest& request) {
    const std::string select =
        "SELECT balance FROM balances WHERE player_id = ? AND currency = ?" + std::string(engine_->forUpdate());
    auto rows = session.query(select, {request.playerId, request.currency.code});
    if (rows.empty()) {
        const auto created = session.query(
            "INSERT INTO balances(player_id, currency, balance) VALUES(?, ?, ?) "
            "ON CONFLICT(player_id, currency) DO NOTHING RETURNING balance",
            {request.playerId, request.currency.code, std::int64_t{request.currency.start}});
        if (!created.empty() && request.currency.start != 0) {
            session.query(
                "INSERT INTO currency_ledger(player_id, currency, change, balance_after, reason, created_ms) "
                "VALUES(?, ?, ?, ?, 'start', ?)",
                {request.playerId, request.currency.code, std::int64_t{request.currency.start},
                 std::int64_t{request.currency.start}, millis(request.now)});
        }
        rows = session.query(select, {request.playerId, request.currency.code});
    }
    const CurrencyOutcome outcome =
        applyCurrencyChange(int32At(rows, 0, 0), request.direction, request.amount, request.currency.maximum);
    if (outcome.kind != CurrencyOutcomeKind::Applied) return outcome;
    const bool adding = request.direction == CurrencyDirection::Add;
    session.query("UPDATE balances SET balance = ? WHERE player_id = ? AND currency = ?",
                  {std::int64_t{outcome.balance}, request.playerId, request.currency.code});
    session.query(
        "INSERT INTO currency_ledger(player_id, currency, change, balance_after, reason, created_ms) "
        "VALUES(?, ?, ?, ?, ?, ?)",
        {request.playerId, request.currency.code, std::int64_t{adding ? outcome.change : -outcome.change},
         std::int64_t{outcome.balance}, std::string(adding ? "add" : "subtract"), millis(request.now)});
    return outcome;
}

CurrencyResult SqlStorage::changeCurrency(const CurrencyRequest& request) {
    CurrencyResult result;
    engine_->write([&](SqlSession& session) {
        result = {};
        const auto& claim = request.idempotency;
        if (!claim) {
            result.outcome = applyChange(session, request);
            return;
        }
        if (!engine_->tryLockKey(session, keyLockNumber(request.playerId, claim->key))) {
            result.kind = CurrencyResult::Kind::InProgress;
            return;
        }
        const std::int64_t windowStart = millis(request.now) - std::chrono::milliseconds(claim->window).count();
        session.query(
            "DELETE FROM idempotency_keys WHERE (player_id, key) IN "
            "(SELECT player_id, key FROM idempotency_keys WHERE created_ms <= ? LIMIT 16)",
            {windowStart});
        const auto previous = session.query(
            "SELECT CASE WHEN request_hash = ? THEN 1 ELSE 0 END, outcome, balance, change, created_ms "
            "FROM idempotency_keys WHERE player_id = ? AND key = ?",
            {Blob{claim->requestHash}, request.playerId, claim->key});
        if (!previous.empty() && previous.integer(0, 4) > windowStart) {
            if (previous.integer(0, 0) == 0) {
                result.kind = CurrencyResult::Kind::KeyReused;
                return;
            }
            result.kind = CurrencyResult::Kind::Replayed;
            result.outcome = {static_cast<CurrencyOutcomeKind>(previous.integer(0, 1)), int32At(previous, 0, 2),
                              int32At(previous, 0, 3)};
            return;
        }
        if (!previous.empty()) {
            session.query("DELETE FROM idempotency_keys WHERE player_id = ? AND key = ?", {request.playerId, claim->key});
        }
        result.outcome = applyChange(session, request);
        session.query(
            "INSERT INTO idempotency_keys(player_id, key, request_hash, outcome, balance, change, created_ms) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)",
            {request.playerId, claim->key, Blob{claim->requestHash}, std::int64_t{static_cast<int>(result.outcome.kind)},
             std::int64_t{result.outcome.balance}, std::int64_t{result.outcome.change}, millis(request.now)});
    });
    return result;
}

void SqlStorage::importPlayers(const std::vector<ImportedPlayer>& players, const std::string& statistic, UtcTime now) {
    constexpr std::size_t kChunk = 500;
    std::set<std::string> bumped;
    engine_->write([&](SqlSession& session) {
        const auto seqs = engine_->takeSequence(session, static_cast<int>(players.size()));
        for (std::size_t begin = 0; begin < players.size(); begin += kChunk) {
            const std::size_t count = std::min(kChunk, players.size() - begin);
            std::vector<SqlParam> accountParams;
            std::map<std::string, std::size_t> indexOf;
            for (std::size_t i = begin; i < begin + count; ++i) {
                const auto& p = players[i];
                accountParams.insert(accountParams.end(), {p.publicId, Blob{p.customIdHash}, p.displayName, millis(now)});
                indexOf[p.publicId] = i;
            }
            const auto ids = session.query("INSERT INTO players(public_id, custom_id_hash, display_name, created_ms) VALUES " +
                                               joinedTuples("(?, ?, ?, ?)", count) + " RETURNING id, public_id",
                                           accountParams);
            std::vector<SqlParam> valueParams;
            for (std::size_t r = 0; r < ids.size(); ++r) {
                const std::size_t i = indexOf.at(ids.text(r, 1));
                valueParams.insert(valueParams.end(), {ids.integer(r, 0), statistic, std::int64_t{players[i].value}, seqs[i]});
            }
            session.query("INSERT INTO statistic_values(player_id, statistic, value, reached_seq) VALUES " +
                              joinedTuples("(?, ?, ?, ?)", ids.size()),
                          valueParams);
        }
        bumpLeaderboardVersion(session, statistic, bumped);
    });
    forgetVersions(bumped);
}

namespace {

// A uint64 seed in a signed 64-bit column, bit for bit.
std::int64_t seedColumn(std::uint64_t seed) { return static_cast<std::int64_t>(seed); }
std::uint64_t seedOf(std::int64_t column) { return static_cast<std::uint64_t>(column); }

constexpr const char* kGameColumns =
    "g.game_id, g.player_id, g.statistic, g.seed, g.rules_version, g.larger_start, g.issued_ms, g.expires_ms, "
    "g.finished_ms, g.score, g.transcript";

GameRecord gameAt(const SqlRows& rows, std::size_t r) {
    GameRecord game;
    game.gameId = rows.text(r, 0);
    game.playerId = rows.integer(r, 1);
    game.statistic = rows.text(r, 2);
    game.seed = seedOf(rows.integer(r, 3));
    game.rulesVersion = static_cast<int>(rows.integer(r, 4));
    game.largerStart = rows.integer(r, 5) != 0;
    game.issued = UtcTime(std::chrono::milliseconds(rows.integer(r, 6)));
    game.expires = UtcTime(std::chrono::milliseconds(rows.integer(r, 7)));
    if (!rows.isNull(r, 8)) {
        game.finished = UtcTime(std::chrono::milliseconds(rows.integer(r, 8)));
        game.score = int32At(rows, r, 9);
        game.transcript = rows.text(r, 10);
    }
    return game;
}

// The idempotency record of a game result, among the currency changes' (one key space per player).
constexpr std::int64_t kGameResultRecord = 100;

}  // namespace

void SqlStorage::addGame(const GameRecord& game, UtcTime now) {
    engine_->write([&](SqlSession& session) {
        session.query(
            "INSERT INTO games(game_id, player_id, statistic, seed, rules_version, larger_start, issued_ms, expires_ms) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
            {game.gameId, game.playerId, game.statistic, seedColumn(game.seed), std::int64_t{game.rulesVersion},
             std::int64_t{game.largerStart ? 1 : 0}, millis(game.issued), millis(game.expires)});
        session.query(
            "DELETE FROM games WHERE game_id IN "
            "(SELECT game_id FROM games WHERE kept = 0 AND expires_ms <= ? LIMIT 16)",
            {millis(now)});
    });
}

std::optional<GameRecord> SqlStorage::findGame(const std::string& gameId) {
    std::optional<GameRecord> game;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query(std::string("SELECT ") + kGameColumns + " FROM games g WHERE g.game_id = ?", {gameId});
        if (!rows.empty()) game = gameAt(rows, 0);
    });
    return game;
}

GameResultOutcome SqlStorage::finishGame(const GameResultWrite& write) {
    GameResultOutcome outcome;
    std::set<std::string> bumped;
    engine_->write([&](SqlSession& session) {
        outcome = {};
        bumped.clear();
        using Kind = GameResultOutcome::Kind;
        const auto& claim = write.idempotency;
        const std::int64_t windowStart =
            claim ? millis(write.now) - std::chrono::milliseconds(claim->window).count() : 0;
        if (claim) {
            if (!engine_->tryLockKey(session, keyLockNumber(write.playerId, claim->key))) {
                outcome.kind = Kind::InProgress;
                return;
            }
            const auto previous = session.query(
                "SELECT CASE WHEN request_hash = ? THEN 1 ELSE 0 END, outcome, balance, change, created_ms "
                "FROM idempotency_keys WHERE player_id = ? AND key = ?",
                {Blob{claim->requestHash}, write.playerId, claim->key});
            if (!previous.empty() && previous.integer(0, 4) > windowStart) {
                if (previous.integer(0, 0) == 0 || previous.integer(0, 1) != kGameResultRecord) {
                    outcome.kind = Kind::KeyReused;
                    return;
                }
                outcome = {Kind::Replayed, int32At(previous, 0, 3), int32At(previous, 0, 2)};
                return;
            }
            if (!previous.empty())
                session.query("DELETE FROM idempotency_keys WHERE player_id = ? AND key = ?", {write.playerId, claim->key});
        }
        const auto rows = session.query(
            "SELECT player_id, finished_ms, expires_ms FROM games WHERE game_id = ?" + std::string(engine_->forUpdate()),
            {write.gameId});
        if (rows.empty() || rows.integer(0, 0) != write.playerId) {
            outcome.kind = Kind::NotFound;
            return;
        }
        if (!rows.isNull(0, 1)) {
            outcome.kind = Kind::Finished;
            return;
        }
        if (rows.integer(0, 2) <= millis(write.now)) {
            outcome.kind = Kind::Expired;
            return;
        }
        std::set<std::string> touched;
        outcome.kind = Kind::Recorded;
        outcome.score = write.update.value;
        outcome.stored = applyStatistic(session, write.playerId, write.update, &write.gameId, touched);
        session.query("UPDATE games SET finished_ms = ?, score = ?, transcript = ? WHERE game_id = ?",
                      {millis(write.now), std::int64_t{outcome.score}, write.transcript, write.gameId});
        for (const auto& statistic : touched) bumpLeaderboardVersion(session, statistic, bumped);
        if (claim) {
            session.query(
                "INSERT INTO idempotency_keys(player_id, key, request_hash, outcome, balance, change, created_ms) "
                "VALUES(?, ?, ?, ?, ?, ?, ?)",
                {write.playerId, claim->key, Blob{claim->requestHash}, kGameResultRecord, std::int64_t{outcome.stored},
                 std::int64_t{outcome.score}, millis(write.now)});
        }
    });
    forgetVersions(bumped);
    return outcome;
}

std::optional<GameReplayRecord> SqlStorage::gameReplay(const std::string& gameId) {
    std::optional<GameReplayRecord> replay;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query(std::string("SELECT ") + kGameColumns +
                                            ", p.public_id, p.display_name FROM games g JOIN players p ON p.id = g.player_id "
                                            "WHERE g.game_id = ? AND g.finished_ms IS NOT NULL",
                                        {gameId});
        if (!rows.empty()) replay = GameReplayRecord{gameAt(rows, 0), rows.text(0, 11), rows.text(0, 12)};
    });
    return replay;
}

StorageAudit SqlStorage::audit() {
    StorageAudit report;
    report.databaseProblem = engine_->integrityProblem();
    engine_->read([&](SqlSession& session) {
        report.balancesOffLedger =
            session
                .query("SELECT count(*) FROM balances b WHERE b.balance <> (SELECT COALESCE(SUM(l.change), 0) "
                       "FROM currency_ledger l WHERE l.player_id = b.player_id AND l.currency = b.currency)")
                .integer(0, 0);
        report.balancesNegative = session.query("SELECT count(*) FROM balances WHERE balance < 0").integer(0, 0);
    });
    return report;
}

}  // namespace bp::server
