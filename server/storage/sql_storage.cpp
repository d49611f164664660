// Storage operations as short transactions of indexed statements. Writes own copies of their
// inputs (a write that times out may still commit after its caller has gone).
#include "server/storage/sql_storage.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

#include <nlohmann/json.hpp>

#include "server/core/crypto.h"
#include "server/storage/schema.h"

namespace bp::server {

namespace {

// Carries out the account, session, score, currency, secret and game operations as SQL on a
// `SqlEngine`. Request writes capture their inputs by value and hand results back through
// `writeReturning`; long maintenance work captures by reference, as it runs without a time-out.
// Scores enter through one upsert, and database triggers then keep the block counts and
// leaderboard versions that the place and page queries rely on. Writes with an idempotency key
// lock the key, look it up, make the change and record it, in that order and in one transaction.
// Where the engine sees every write, versions are also kept in memory until a commit clears them.
std::int64_t millis(UtcTime time) { return time.time_since_epoch().count(); }

// The cast does not check the range, so this is for columns that hold 32-bit values, such as
// scores and balances. Ids, sequence numbers and times in milliseconds must be read with
// `integer`.
std::int32_t int32At(const SqlRows& rows, std::size_t row, std::size_t column) {
    return static_cast<std::int32_t>(rows.integer(row, column));
}

// The ranking key of an entry: the higher value is ahead, and among equal values the lower seq.
// With 500 at seq 7 and 500 at seq 9, the entry with seq 7 has the better place.
struct RankedValue {
    std::int32_t value = 0;
    std::int64_t seq = 0;
};

// The new stored value of `s` (the row) when `excluded` (the post) meets it; sums saturate.
std::string aggregatedSql(Aggregation aggregation) {
    switch (aggregation) {
    case Aggregation::Max:
        return "CASE WHEN excluded.value > s.value THEN excluded.value ELSE s.value END";
    case Aggregation::Last:
        return "excluded.value";
    case Aggregation::Sum:
        // The sum is taken as BIGINT, because a 32-bit addition would fail before it could be
        // compared with the limits. 2147483000 plus a post of 1000 gives 2147484000, which is over
        // the limit, so 2147483647 is stored.
        return "CASE WHEN s.value + CAST(excluded.value AS BIGINT) > 2147483647 THEN 2147483647 "
               "WHEN s.value + CAST(excluded.value AS BIGINT) < -2147483648 THEN -2147483648 "
               "ELSE s.value + CAST(excluded.value AS BIGINT) END";
    }
    return "excluded.value";
}

// One atomic statement per post: the aggregation is applied to whatever row exists when the
// statement runs, including one another session inserted a moment before. An unchanged value
// keeps its reached-first place.
const std::string& upsertSql(Aggregation aggregation) {
    static const auto statement = [](Aggregation of) {
        // The expression is used twice, once to set the value and once to decide on the sequence
        // number; in both places `s.value` is still the row's old value. With 500 at seq 7 stored
        // and Max, a post of 400 leaves both as they are, while 600 is stored with a newly drawn
        // number. A number is drawn even when it is not used, so the sequence has gaps.
        const std::string value = aggregatedSql(of);
        return "INSERT INTO statistic_values AS s (player_id, statistic, value, reached_seq) "
               "VALUES (?, ?, ?, nextval('reached_seq')) ON CONFLICT (player_id, statistic) DO UPDATE SET value = " +
               value + ", reached_seq = CASE WHEN " + value +
               " = s.value THEN s.reached_seq ELSE excluded.reached_seq END RETURNING value";
    };
    // Built once, at the first call. The order Max, Sum, Last must match the indexes in the switch
    // below.
    static const std::string statements[] = {statement(Aggregation::Max), statement(Aggregation::Sum),
                                             statement(Aggregation::Last)};
    switch (aggregation) {
    case Aggregation::Max:
        return statements[0];
    case Aggregation::Sum:
        return statements[1];
    case Aggregation::Last:
        break;
    }
    return statements[2];
}

// The place of the entry `e` (a row of statistic_values): the counted blocks above it at each
// level, then the entries of its own block of 256 values that rank ahead of it. Two sub-plans,
// not one per level: setting up the executor for each was much of a place's cost on PostgreSQL.
std::string placeSql(const std::string& e) {
    const std::string u = "(" + e + ".value + 2147483648)";
    std::string blocks;
    for (int level = 1; level <= kRankLevels; ++level) {
        const std::string prefix = "(" + u + " >> " + std::to_string(rankShift(level)) + ")";
        if (level > 1) blocks += " UNION ALL ";
        blocks += "SELECT r.count FROM rank_counts r WHERE r.statistic = " + e + ".statistic AND r.level = " +
                  std::to_string(level) + " AND r.prefix > " + prefix;
        // Below the top level a block has 16 siblings under one parent.
        if (level > 1) blocks += " AND r.prefix <= (" + prefix + " | 15)";
    }
    const std::string blockEnd = "(((" + u + " >> 8) << 8) | 255) - 2147483648";
    return "((SELECT coalesce(sum(count), 0) FROM (" + blocks + ") AS blocks)" +
           " + (SELECT count(*) FROM statistic_values x WHERE x.statistic = " + e + ".statistic AND x.value >= " + e +
           ".value AND x.value <= " + blockEnd + " AND (x.value > " + e + ".value OR x.reached_seq < " + e +
           ".reached_seq)))";
}

// The verified game behind an entry (g.game_id, NULL when unverified).
std::string verifiedJoin(const std::string& player, const std::string& statistic) {
    // Both arguments go into the SQL as they stand, so they must be column names or a placeholder.
    // Passing `?` adds one more parameter, which the caller has to bind at that position. The LEFT
    // JOIN keeps entries that have no verified game.
    return "LEFT JOIN verified_values g ON g.player_id = " + player + " AND g.statistic = " + statistic;
}

// An entry from columns public_id, display_name, value at `first` on and game_id at `game`.
LeaderboardRow rowAt(const SqlRows& rows, std::size_t r, std::size_t first, std::size_t game) {
    // `text` throws on NULL, so the game column is tested first and an unverified entry gets an
    // empty id. The three columns from `first` on must be selected in exactly this order.
    return {rows.text(r, first), rows.text(r, first + 1), int32At(rows, r, first + 2),
            rows.isNull(r, game) ? "" : rows.text(r, game)};
}

// Rows of (side, public_id, display_name, value, reached_seq, place, game_id): the player's own entry
// (side 0, with its place), up to `span` entries ahead (side -1) and behind (side 1). Each side
// seeks the ranking index from the player's entry, ties first; the entry comes in as scalar
// subqueries so that each side is a scan of one table in index order. The span is written into
// the statement: with LIMIT as a parameter PostgreSQL's generic plan expects a large share of
// the table and joins it by sorting (seconds), so it planned the statement anew every time.
std::string aroundSql(int span) {
    const std::string limit = std::to_string(span);
    const auto side = [&](const char* number, const std::string& condition, const char* order) {
        return std::string("SELECT ") + number + ", t.* FROM (SELECT v.player_id, v.value, v.reached_seq FROM statistic_values v " +
               "WHERE v.statistic = ? AND " + condition + " ORDER BY " + order + " LIMIT " + limit + ") AS t";
    };
    const std::string own = "SELECT 0, p.public_id, p.display_name, o.value, o.reached_seq, " + placeSql("o") + ", g.game_id" +
                            " FROM statistic_values o JOIN players p ON p.id = o.player_id " +
                            verifiedJoin("o.player_id", "o.statistic") + " WHERE o.player_id = ? AND o.statistic = ?";
    // The own place alone (around-me with max=1) needs none of the four scans.
    if (span == 0) return own;
    const std::string tie = "v.value = (SELECT value FROM me) AND v.reached_seq ";
    return "WITH me AS (SELECT value, reached_seq FROM statistic_values WHERE player_id = ? AND statistic = ?), near AS (" +
           side("-1 AS side", tie + "< (SELECT reached_seq FROM me)", "v.reached_seq DESC") + " UNION ALL " +
           side("-1", "v.value > (SELECT value FROM me)", "v.value ASC, v.reached_seq DESC") + " UNION ALL " +
           side("1", tie + "> (SELECT reached_seq FROM me)", "v.reached_seq ASC") + " UNION ALL " +
           side("1", "v.value < (SELECT value FROM me)", "v.value DESC, v.reached_seq ASC") +
           ") " + own + " UNION ALL SELECT n.side, p.public_id, p.display_name, n.value, n.reached_seq, 0, g.game_id "
           "FROM near n JOIN players p ON p.id = n.player_id " + verifiedJoin("n.player_id", "?");
}

std::int64_t versionIn(SqlSession& session, const std::string& statistic) {
    const auto rows = session.query("SELECT version FROM leaderboard_versions WHERE statistic = ?", {statistic});
    return rows.empty() ? 0 : rows.integer(0, 0);
}

// Built once for the spans pages ask for: the statements are long, and building one anew cost
// a place read much of its time in the allocator.
const std::string& aroundStatement(int span, std::string& other) {
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> all;
        for (int s = 0; s < kCachedPlaces; ++s) all.push_back(aroundSql(s));
        return all;
    }();
    if (span >= 0 && span < kCachedPlaces) return statements[static_cast<std::size_t>(span)];
    return other = aroundSql(span);
}

// Rows from the entry (value, seq) on, in place order, at most `count`.
std::vector<LeaderboardRow> entriesFrom(SqlSession& session, const std::string& statistic, RankedValue from, int count) {
    // Two scans in ranking order: first the entries with the same value from `from.seq` on, then
    // the lower values. Each is limited to `count`, because either one alone may have to fill the
    // page.
    const auto rows = session.query(
        "SELECT p.public_id, p.display_name, t.value, t.reached_seq, g.game_id FROM ("
        "SELECT * FROM (SELECT player_id, value, reached_seq FROM statistic_values WHERE statistic = ? AND value = ? "
        "AND reached_seq >= ? ORDER BY reached_seq ASC LIMIT ?) AS ties "
        "UNION ALL SELECT * FROM (SELECT player_id, value, reached_seq FROM statistic_values WHERE statistic = ? "
        "AND value < ? ORDER BY value DESC, reached_seq ASC LIMIT ?) AS below) AS t JOIN players p ON p.id = t.player_id " +
            verifiedJoin("t.player_id", "?"),
        {statistic, std::int64_t{from.value}, from.seq, std::int64_t{count}, statistic, std::int64_t{from.value},
         std::int64_t{count}, statistic});
    std::vector<std::pair<RankedValue, LeaderboardRow>> found;
    for (std::size_t r = 0; r < rows.size(); ++r) found.push_back({{int32At(rows, r, 2), rows.integer(r, 3)}, rowAt(rows, r, 0, 4)});
    // UNION ALL and the join promise no order, so the ranking order is made again here before the
    // page is cut. With a count of 3, two ties and three lower entries give five rows, of which
    // the first three remain.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.value != b.first.value ? a.first.value > b.first.value : a.first.seq < b.first.seq;
    });
    std::vector<LeaderboardRow> entries;
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < count; ++i) entries.push_back(found[i].second);
    return entries;
}

// The entry at a 0-based place: down the block levels by their counts, then within the block of
// 256 values. nullopt past the last place.
std::optional<RankedValue> entryAt(SqlSession& session, const std::string& statistic, std::int64_t place) {
    // Number of entries still to be skipped. It shrinks with every block passed over and at the
    // end is the offset within one block of 256 values. `place` must not be negative.
    std::int64_t remaining = place;
    std::int64_t low = 0;
    // At the top level the prefix is 8 bits wide, so the search starts with all blocks from 0 to
    // 255.
    std::int64_t high = 255;
    std::int64_t prefix = 0;
    for (int level = 1; level <= kRankLevels; ++level) {
        const auto blocks = session.query(
            "SELECT prefix, count FROM rank_counts WHERE statistic = ? AND level = ? AND prefix >= ? AND prefix <= ? "
            "AND count > 0 ORDER BY prefix DESC",
            {statistic, std::int64_t{level}, low, high});
        std::size_t b = 0;
        // Blocks come highest first. For place 5 and counts of 3 and 4, the first block is skipped
        // and leaves 2; 2 is less than 4, so the entry lies in the second block with two entries
        // ahead of it there.
        for (; b < blocks.size() && remaining >= blocks.integer(b, 1); ++b) remaining -= blocks.integer(b, 1);
        // The counts are used up before the place is reached, so the leaderboard has no such
        // entry.
        if (b == blocks.size()) return std::nullopt;
        prefix = blocks.integer(b, 0);
        // The sixteen blocks one level down that share this prefix. After the last level these
        // bounds are replaced by values.
        low = prefix << 4;
        high = low | 15;
    }
    // The last level's prefix names a block of 256 values.
    const std::int64_t bias = std::int64_t{1} << 31;
    // Removes the bias again: prefix 8388611 becomes the values 768 to 1023. The counts and this
    // query must see the same snapshot, or a change in between could make the remaining offset
    // point to another entry or to none; `leaderboard` calls this inside `readSnapshot` for that
    // reason.
    low = (prefix << 8) - bias;
    high = (prefix << 8 | 255) - bias;
    const auto rows = session.query(
        "SELECT value, reached_seq FROM statistic_values WHERE statistic = ? AND value >= ? AND value <= ? "
        "ORDER BY value DESC, reached_seq ASC LIMIT 1 OFFSET ?",
        {statistic, low, high, remaining});
    if (rows.empty()) return std::nullopt;
    return RankedValue{int32At(rows, 0, 0), rows.integer(0, 1)};
}

// True when fewer than kCachedPlaces other players rank ahead of (value, seq). The ORDER BY
// keeps the planner on the ranking index, which stops after at most 100 entries.
bool withinCachedPlaces(SqlSession& session, const std::string& statistic, RankedValue ranked, std::int64_t playerId) {
    // The condition on value >= ? gives the index a range to seek, and the part in brackets then
    // removes the equal values reached at the same time or later. Since the inner query stops at
    // 100, `kCachedPlaces` must not be greater than 100, or the answer would be true for every
    // entry.
    const auto rows = session.query(
        "SELECT count(*) FROM (SELECT 1 FROM statistic_values WHERE statistic = ? AND value >= ? "
        "AND (value > ? OR reached_seq < ?) AND player_id <> ? ORDER BY value DESC, reached_seq ASC LIMIT 100) AS better",
        {statistic, std::int64_t{ranked.value}, std::int64_t{ranked.value}, ranked.seq, playerId});
    return rows.integer(0, 0) < kCachedPlaces;
}

// A statistic without a row is read as version 0 by `leaderboardVersion`, so the first bump, which
// stores 1, is already a visible change. Adding within the upsert means that two bumps at once
// raise the version by two.
void bumpLeaderboardVersion(SqlSession& session, const std::string& statistic) {
    session.query(
        "INSERT INTO leaderboard_versions(statistic, version) VALUES(?, 1) "
        "ON CONFLICT(statistic) DO UPDATE SET version = leaderboard_versions.version + 1",
        {statistic});
}

// Advisory-lock number of one player's idempotency key.
std::int64_t keyLockNumber(std::int64_t playerId, const std::string& key) {
    // The colon keeps player 1 with key "23" apart from player 12 with key "3", which would
    // otherwise both be hashed as "123". Should two keys still share the first eight bytes, one of
    // two simultaneous requests is reported as in progress; records are looked up by the full key,
    // so their results do not mix.
    const std::string digest = sha256(std::to_string(playerId) + ":" + key);
    std::int64_t number = 0;
    std::memcpy(&number, digest.data(), sizeof number);
    return number;
}

// Builds the VALUES list of a multi-row insert: "(?, ?)" with a count of 3 gives "(?, ?),(?,
// ?),(?, ?)". A count of 0 gives an empty text, which is no valid list, so callers need at least
// one row.
std::string joinedTuples(const char* tuple, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        out += tuple;
    }
    return out;
}

constexpr const char* kSecretRecordName = "secret";
// Players re-keyed per statement while the secret rotates.
constexpr std::size_t kRekeyChunk = 500;

// The sealed key may contain any bytes, while `dump` throws on text that is not valid UTF-8, hence
// the base64 form. The field names must stay the same as in `readSecretRecord`, which reads
// records stored earlier.
std::string encodedSecretRecord(const SecretRecord& record) {
    return nlohmann::json({{"fingerprint", record.fingerprint},
                           {"generation", record.generation},
                           {"sealed_id_key", base64UrlEncode(record.sealedIdKey)},
                           {"previous_fingerprint", record.previousFingerprint},
                           {"previous_accepted_until_ms", millis(record.previousAcceptedUntil)}})
        .dump();
}

// `forUpdate` is appended to the query: a caller that will replace the record passes the engine's
// lock clause, one that just reads it passes an empty text. nullopt means that no record was
// stored yet.
std::optional<SecretRecord> readSecretRecord(SqlSession& session, std::string_view forUpdate) {
    const auto rows = session.query("SELECT value FROM deployment WHERE name = ?" + std::string(forUpdate),
                                    {std::string(kSecretRecordName)});
    if (rows.empty()) return std::nullopt;
    // With exceptions turned off, damaged JSON yields a value that is not an object, so it ends in
    // the StorageError below like a key that cannot be decoded. Other fields that are absent take
    // their defaults.
    const auto json = nlohmann::json::parse(rows.text(0, 0), nullptr, false);
    const auto sealed = json.is_object() ? base64UrlDecode(json.value("sealed_id_key", "")) : std::nullopt;
    if (!sealed) throw StorageError("the deployment's secret record is damaged");
    return SecretRecord{json.value("fingerprint", ""), json.value("generation", 0), *sealed,
                        json.value("previous_fingerprint", ""),
                        UtcTime(std::chrono::milliseconds(json.value("previous_accepted_until_ms", std::int64_t{0})))};
}

// Runs `work` as one write transaction and returns what it produced; the result lives in
// shared state because the transaction may finish after a caller that timed out.
template <class Result, class Work>
Result writeReturning(SqlEngine& engine, Work work) {
    // If `write` throws at the deadline, this function leaves but the lambda still holds the
    // result, so a late commit writes to live memory. An engine may run the work again after a
    // deadlock; each run assigns the whole result, so the last one counts. `work` must be copyable
    // for std::function and should change nothing outside the transaction. Moving the result out
    // is possible because a normal return means that the commit is done.
    auto result = std::make_shared<Result>();
    engine.write([result, work = std::move(work)](SqlSession& session) { *result = work(session); });
    return std::move(*result);
}

// The idempotency records of a game result and of a statistics post, among the currency
// changes' (one key space per player).
constexpr std::int64_t kGameResultRecord = 100;
constexpr std::int64_t kStatisticsRecord = 101;

// What an idempotency key recorded: the outcome's kind and two figures (a currency change's
// balance and change; a game result's stored value and score), or for a statistics post the
// stored values of its answer as text.
struct KeyUse {
    bool sameRequest = true;
    std::int64_t outcome = 0;
    std::int32_t balance = 0;
    std::int32_t change = 0;
    std::string answer = std::string();
};

// A statistics answer's stored values as the idempotency record keeps them: "12,7".
std::string storedValuesText(const std::vector<std::int32_t>& values) {
    std::string text;
    for (const std::int32_t value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

std::vector<std::int32_t> storedValuesOf(const std::string& text) {
    std::vector<std::int32_t> values;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        values.push_back(static_cast<std::int32_t>(std::stol(text.substr(start, end - start))));
        start = end + 1;
    }
    return values;
}

// Applies the updates in statistic order (updates of one statistic keep theirs), so concurrent
// posts lock the rows of each statistic in the same order; the stored values in post order.
std::vector<std::int32_t> applyUpdates(SqlSession& session, std::int64_t playerId, const std::vector<StatisticUpdate>& updates) {
    std::vector<std::size_t> order(updates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return updates[a].name < updates[b].name; });
    std::vector<std::int32_t> stored(updates.size());
    for (const std::size_t i : order) {
        const auto rows =
            session.query(upsertSql(updates[i].aggregation), {playerId, updates[i].name, std::int64_t{updates[i].value}});
        stored[i] = int32At(rows, 0, 0);
    }
    return stored;
}

// The key's record within its window, nullopt when it is unused there. Clears a few expired
// records of any player on the way, so they never pile up.
std::optional<KeyUse> previousUse(SqlSession& session, std::int64_t playerId, const IdempotencyClaim& claim, UtcTime now) {
    const std::int64_t windowStart = millis(now) - std::chrono::milliseconds(claim.window).count();
    session.query(
        "DELETE FROM idempotency_keys WHERE (player_id, key) IN "
        "(SELECT player_id, key FROM idempotency_keys WHERE created_ms <= ? LIMIT 16)",
        {windowStart});
    const auto previous = session.query(
        "SELECT CASE WHEN request_hash = ? THEN 1 ELSE 0 END, outcome, balance, change, created_ms, answer "
        "FROM idempotency_keys WHERE player_id = ? AND key = ?",
        {Blob{claim.requestHash}, playerId, claim.key});
    if (previous.empty()) return std::nullopt;
    if (previous.integer(0, 4) <= windowStart) {
        session.query("DELETE FROM idempotency_keys WHERE player_id = ? AND key = ?", {playerId, claim.key});
        return std::nullopt;
    }
    return KeyUse{previous.integer(0, 0) != 0, previous.integer(0, 1), int32At(previous, 0, 2), int32At(previous, 0, 3),
                  previous.text(0, 5)};
}

void recordUse(SqlSession& session, std::int64_t playerId, const IdempotencyClaim& claim, const KeyUse& use, UtcTime now) {
    session.query(
        "INSERT INTO idempotency_keys(player_id, key, request_hash, outcome, balance, change, created_ms, answer) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
        {playerId, claim.key, Blob{claim.requestHash}, use.outcome, std::int64_t{use.balance}, std::int64_t{use.change},
         millis(now), use.answer});
}

CurrencyOutcome applyChange(SqlSession& session, std::string_view forUpdate, const CurrencyRequest& request) {
    const std::string select = "SELECT balance FROM balances WHERE player_id = ? AND currency = ?" + std::string(forUpdate);
    auto rows = session.query(select, {request.playerId, request.currency.code});
    // First use of this currency by the player. If another transaction creates the row at the same
    // moment, DO NOTHING returns no row and the start entry below is left to that transaction, so
    // the ledger gets it once.
    if (rows.empty()) {
        const auto created = session.query(
            "INSERT INTO balances(player_id, currency, balance) VALUES(?, ?, ?) "
            "ON CONFLICT(player_id, currency) DO NOTHING RETURNING balance",
            {request.playerId, request.currency.code, std::int64_t{request.currency.start}});
        // The starting amount has to be in the ledger as well, since `audit` compares each balance
        // with the sum of its changes. A start of 0 adds nothing to that sum.
        if (!created.empty() && request.currency.start != 0) {
            session.query(
                "INSERT INTO currency_ledger(player_id, currency, change, balance_after, reason, created_ms) "
                "VALUES(?, ?, ?, ?, 'start', ?)",
                {request.playerId, request.currency.code, std::int64_t{request.currency.start},
                 std::int64_t{request.currency.start}, millis(request.now)});
        }
        // Reads the balance again, whoever created the row, this time with the engine's row lock,
        // so that the change is computed from a value that nobody else can alter before the
        // commit.
        rows = session.query(select, {request.playerId, request.currency.code});
    }
    const CurrencyOutcome outcome =
        applyCurrencyChange(int32At(rows, 0, 0), request.direction, request.amount, request.currency.maximum);
    // A refused change is a normal result, not an exception: the transaction still commits, and a
    // balance created above stays with its start entry.
    if (outcome.kind != CurrencyOutcomeKind::Applied) return outcome;
    const bool adding = request.direction == CurrencyDirection::Add;
    session.query("UPDATE balances SET balance = ? WHERE player_id = ? AND currency = ?",
                  {std::int64_t{outcome.balance}, request.playerId, request.currency.code});
    // The ledger takes the change that was applied, not the amount asked for, and negates it for a
    // subtraction. With a balance of 100 and an applied change of 30, it records -30 with 70 as
    // the balance after.
    session.query(
        "INSERT INTO currency_ledger(player_id, currency, change, balance_after, reason, created_ms) "
        "VALUES(?, ?, ?, ?, ?, ?)",
        {request.playerId, request.currency.code, std::int64_t{adding ? outcome.change : -outcome.change},
         std::int64_t{outcome.balance}, std::string(adding ? "add" : "subtract"), millis(request.now)});
    return outcome;
}

}  // namespace

// Two reads may run at once: one round trip of waiting, not up to two, for a request that comes
// while a read runs.
constexpr int kParkedVersionReaders = 2;

SqlStorage::SqlStorage(std::unique_ptr<SqlEngine> engine, std::unique_ptr<StorageMetrics> metrics)
    : metrics_(std::move(metrics)), engine_(std::move(engine)) {
    // Triggers bump versions in the database; with one writer the commit is the moment to forget.
    engine_->onCommittedChange("leaderboard_versions", [this] {
        std::lock_guard lock(versionsMutex_);
        knownVersions_.clear();
        ++forgetCount_;
    });
    if (!engine_->seesEveryWrite())
        parkedVersionRead_ = std::make_unique<SharedVersionRead>([this] {
            LeaderboardVersions versions;
            // Where acknowledged writes are read (a synchronous standby, when there are some), so
            // the primary takes no part in a cached read.
            engine_->readAcknowledged([&](SqlSession& session) {
                const auto rows = session.query("SELECT statistic, version FROM leaderboard_versions", {});
                versions.clear();
                for (std::size_t r = 0; r < rows.size(); ++r) versions.emplace(rows.text(r, 0), rows.integer(r, 1));
            });
            return versions;
        }, kParkedVersionReaders);
}

// The writer may still commit queued work that calls back into this object, and the parked
// reads use the engine: stop both first.
SqlStorage::~SqlStorage() {
    parkedVersionRead_.reset();
    engine_.reset();
}

// The hash is bound as a Blob because its column holds bytes; a plain string would be bound as
// text.
std::optional<Account> SqlStorage::findAccount(const std::string& customIdHash) {
    std::optional<Account> account;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT id, public_id FROM players WHERE custom_id_hash = ?", {Blob{customIdHash}});
        if (!rows.empty()) account = Account{rows.integer(0, 0), rows.text(0, 1)};
    });
    return account;
}

AccountLogin SqlStorage::createAccount(const std::string& customIdHash, const std::string& publicId, UtcTime now,
                                      const std::string& secretFingerprint) {
    return writeReturning<AccountLogin>(*engine_, [customIdHash, publicId, now, secretFingerprint](SqlSession& session) {
        // Two first logins with the same custom id can run at once: one inserts, the other gets no
        // row back and reads the account that exists, with false for "created". The conflict
        // clause names custom_id_hash alone, so a public id that is already taken raises an error
        // instead.
        const auto inserted = session.query(
            "INSERT INTO players(public_id, custom_id_hash, created_ms) VALUES(?, ?, ?) "
            "ON CONFLICT(custom_id_hash) DO NOTHING RETURNING id",
            {publicId, Blob{customIdHash}, millis(now)});
        // Read after the insert: an insert that waited for a rotation's lock sees its new record.
        const auto record = readSecretRecord(session, "");
        // Throwing rolls back the insert above, so no account remains whose hash was made with a
        // replaced secret. When no record is stored, nothing is compared.
        if (record && record->fingerprint != secretFingerprint)
            throw StorageError("the deployment's secret was rotated; this instance needs the new one");
        if (!inserted.empty()) return AccountLogin{Account{inserted.integer(0, 0), publicId}, true};
        const auto rows = session.query("SELECT id, public_id FROM players WHERE custom_id_hash = ?", {Blob{customIdHash}});
        return AccountLogin{Account{rows.integer(0, 0), rows.text(0, 1)}, false};
    });
}

void SqlStorage::addSession(const std::string& ticketHash, std::int64_t playerId, UtcTime expires, UtcTime now) {
    engine_->write([ticketHash, playerId, expires, now](SqlSession& session) {
        session.query("INSERT INTO sessions(token_hash, player_id, expires_ms) VALUES(?, ?, ?)",
                      {Blob{ticketHash}, playerId, millis(expires)});
        // Each new session removes up to 16 expired ones, so they are cleared faster than they are
        // added while a single login stays short.
        session.query(
            "DELETE FROM sessions WHERE token_hash IN "
            "(SELECT token_hash FROM sessions WHERE expires_ms <= ? LIMIT 16)",
            {millis(now)});
    });
}

std::optional<SessionRecord> SqlStorage::findSession(const std::string& ticketHash) {
    std::optional<SessionRecord> record;
    engine_->readAcknowledged([&](SqlSession& session) {
        const auto rows = session.query(
            "SELECT s.player_id, p.public_id, s.expires_ms FROM sessions s JOIN players p ON p.id = s.player_id "
            "WHERE s.token_hash = ?",
            {Blob{ticketHash}});
        record.reset();
        if (rows.empty()) return;
        record = SessionRecord{Account{rows.integer(0, 0), rows.text(0, 1)},
                               UtcTime(std::chrono::milliseconds(rows.integer(0, 2)))};
    });
    return record;
}

// An unknown ticket deletes no row and is not an error, so a repeated log-out has no effect.
void SqlStorage::removeSession(const std::string& ticketHash) {
    engine_->writeStatement("DELETE FROM sessions WHERE token_hash = ?", {Blob{ticketHash}});
}

void SqlStorage::setDisplayName(std::int64_t playerId, const std::string& name) {
    engine_->write([playerId, name](SqlSession& session) {
        session.query("UPDATE players SET display_name = ? WHERE id = ?", {name, playerId});
        // Cached places show names, so a player among them invalidates them.
        const auto rows = session.query(
            "SELECT statistic, value, reached_seq FROM statistic_values WHERE player_id = ? ORDER BY statistic", {playerId});
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const RankedValue ranked{int32At(rows, r, 1), rows.integer(r, 2)};
            // The triggers watch `statistic_values` and do not notice a new name, so the version
            // is bumped here. The rows come in statistic order, the order in which the triggers
            // bump versions too, so that two transactions do not wait for each other in a circle.
            if (withinCachedPlaces(session, rows.text(r, 0), ranked, playerId)) bumpLeaderboardVersion(session, rows.text(r, 0));
        }
    });
}

void SqlStorage::setLanguage(std::int64_t playerId, const std::string& language) {
    engine_->writeStatement("UPDATE players SET language = ? WHERE id = ?", {language, playerId});
}

// Statistics the player has never posted are absent from the map, not 0.
std::map<std::string, std::int32_t> SqlStorage::statistics(std::int64_t playerId) {
    std::map<std::string, std::int32_t> values;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT statistic, value FROM statistic_values WHERE player_id = ?", {playerId});
        for (std::size_t r = 0; r < rows.size(); ++r) values[rows.text(r, 0)] = int32At(rows, r, 1);
    });
    return values;
}

std::vector<std::int32_t> SqlStorage::updateStatistics(std::int64_t playerId, const std::vector<StatisticUpdate>& updates) {
    // With one writer in this process a read is cheap and spares the writer the many posts that
    // do not beat the stored best. Elsewhere the upsert itself is the one round trip.
    if (engine_->seesEveryWrite()) {
        auto current = statistics(playerId);
        std::vector<std::int32_t> predicted;
        bool changes = false;
        for (const auto& update : updates) {
            const auto it = current.find(update.name);
            const auto old = it == current.end() ? std::nullopt : std::optional(it->second);
            const std::int32_t value = aggregate(update.aggregation, old, update.value);
            changes = changes || old != value;
            current[update.name] = value;
            predicted.push_back(value);
        }
        if (!changes) return predicted;
    }
    if (updates.size() == 1) {
        const auto& update = updates.front();
        const auto rows = engine_->writeStatement(upsertSql(update.aggregation),
                                                  {playerId, update.name, std::int64_t{update.value}});
        return {int32At(rows, 0, 0)};
    }
    return writeReturning<std::vector<std::int32_t>>(
        *engine_, [playerId, updates](SqlSession& session) { return applyUpdates(session, playerId, updates); });
}

StatisticsResult SqlStorage::updateStatisticsOnce(const StatisticsRequest& request) {
    using Kind = StatisticsResult::Kind;
    SqlEngine& engine = *engine_;
    const auto result = writeReturning<StatisticsResult>(engine, [&engine, request](SqlSession& session) {
        const IdempotencyClaim& claim = request.idempotency;
        if (!engine.tryLockKey(session, keyLockNumber(request.playerId, claim.key))) return StatisticsResult{Kind::InProgress, {}};
        if (const auto previous = previousUse(session, request.playerId, claim, request.now)) {
            if (!previous->sameRequest || previous->outcome != kStatisticsRecord) return StatisticsResult{Kind::KeyReused, {}};
            return StatisticsResult{Kind::Replayed, storedValuesOf(previous->answer)};
        }
        StatisticsResult applied{Kind::Done, applyUpdates(session, request.playerId, request.updates)};
        recordUse(session, request.playerId, claim, {true, kStatisticsRecord, 0, 0, storedValuesText(applied.stored)},
                  request.now);
        return applied;
    });
    if (result.kind == Kind::Replayed) metrics_->idempotencyReplayed();
    return result;
}

std::int64_t SqlStorage::leaderboardVersion(const std::string& statistic) {
    const auto readVersion = [&] {
        std::int64_t version = 0;
        engine_->readAcknowledged([&](SqlSession& session) { version = versionIn(session, statistic); });
        return version;
    };
    if (!engine_->seesEveryWrite()) return versionReadOf(statistic).get(readVersion);
    std::uint64_t forgetsBefore = 0;
    {
        std::lock_guard lock(versionsMutex_);
        const auto it = knownVersions_.find(statistic);
        if (it != knownVersions_.end()) return it->second;
        forgetsBefore = forgetCount_;
    }
    const std::int64_t version = readVersion();
    std::lock_guard lock(versionsMutex_);
    if (forgetCount_ == forgetsBefore) knownVersions_.emplace(statistic, version);
    return version;
}

// The mutex guards the lookup, but the reference is used after it is released. Entries must
// therefore stay where they are while the object lives, and must not be erased.
CoalescedRead& SqlStorage::versionReadOf(const std::string& statistic) {
    std::lock_guard lock(versionsMutex_);
    return versionReads_[statistic];
}

std::optional<std::int64_t> SqlStorage::leaderboardVersionInMemory(const std::string& statistic) {
    if (!engine_->seesEveryWrite()) {
        const LeaderboardVersions* fresh = FreshVersions::current();
        if (!fresh) return std::nullopt;
        const auto it = fresh->find(statistic);
        return it == fresh->end() ? 0 : it->second;
    }
    std::lock_guard lock(versionsMutex_);
    const auto it = knownVersions_.find(statistic);
    if (it == knownVersions_.end()) return std::nullopt;
    return it->second;
}

bool SqlStorage::readVersionsLater(SteadyTime deadline, VersionsThen then) {
    if (!parkedVersionRead_) return false;
    parkedVersionRead_->later(deadline, std::move(then));
    return true;
}

std::vector<LeaderboardRow> SqlStorage::leaderboard(const std::string& statistic, std::int64_t start, int count,
                                                std::optional<std::int64_t> atLeastVersion) {
    std::vector<LeaderboardRow> entries;
    const auto readPage = [&](SqlSession& session) {
        if (start == 0) {
            // The limit is written in, as in aroundSql, so PostgreSQL keeps one plan for it.
            const auto rows = session.query(
                "SELECT p.public_id, p.display_name, s.value, g.game_id FROM statistic_values s "
                "JOIN players p ON p.id = s.player_id " + verifiedJoin("s.player_id", "s.statistic") +
                    " WHERE s.statistic = ? ORDER BY s.value DESC, s.reached_seq ASC LIMIT " + std::to_string(count),
                {statistic});
            for (std::size_t r = 0; r < rows.size(); ++r) entries.push_back(rowAt(rows, r, 0, 3));
            return;
        }
        // Deeper pages start at the entry the block counts lead to, not after skipping `start` rows.
        if (const auto first = entryAt(session, statistic, start)) entries = entriesFrom(session, statistic, *first, count);
    };
    // Rows of a snapshot that has the version read before hold every write to these places
    // acknowledged before it: the cached page stays exact.
    if (atLeastVersion && engine_->readsAcknowledgedOnReplicas()) {
        // Each replica holds every acknowledged write, but one may not have applied yet a commit
        // the other showed in the version: another read may find one that has.
        constexpr int kAttempts = 3;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            bool behind = false;
            engine_->readAcknowledged([&](SqlSession& session) {
                entries.clear();
                behind = versionIn(session, statistic) < *atLeastVersion;
                if (!behind) readPage(session);
            });
            if (!behind) return entries;
            metrics_->replicaRead("behind");
        }
        entries.clear();
        engine_->read(readPage);
        return entries;
    }
    bool fromReplica = false;
    engine_->readReplica([&](SqlSession& session) {
        if (atLeastVersion && versionIn(session, statistic) < *atLeastVersion) {
            metrics_->replicaRead("behind");
            return;
        }
        readPage(session);
        fromReplica = true;
        metrics_->replicaRead("served");
    });
    if (fromReplica) return entries;
    entries.clear();
    if (start == 0) {
        engine_->read(readPage);
    } else {
        engine_->readSnapshot(readPage);
    }
    return entries;
}

std::optional<std::int64_t> SqlStorage::position(const std::string& statistic, std::int64_t playerId) {
    static const std::string sql = "SELECT " + placeSql("o") + " FROM statistic_values o WHERE o.player_id = ? AND o.statistic = ?";
    std::optional<std::int64_t> place;
    engine_->readAcknowledged([&](SqlSession& session) {
        const auto rows = session.query(sql, {playerId, statistic});
        place.reset();
        if (!rows.empty()) place = rows.integer(0, 0);
    });
    return place;
}

std::optional<AroundPage> SqlStorage::around(const std::string& statistic, std::int64_t playerId, int span) {
    SqlRows rows;
    std::string other;
    const std::string& sql = aroundStatement(span, other);
    engine_->readAcknowledged([&](SqlSession& session) {
        rows = span == 0 ? session.query(sql, {playerId, statistic})
                         : session.query(sql, {playerId, statistic, statistic, statistic, statistic, statistic, playerId,
                                               statistic, statistic});
    });
    struct Found {
        RankedValue ranked;
        LeaderboardRow row;
    };
    std::optional<AroundPage> page;
    std::vector<Found> ahead;
    std::vector<Found> behind;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Found found{{int32At(rows, r, 3), rows.integer(r, 4)}, rowAt(rows, r, 1, 6)};
        const std::int64_t side = rows.integer(r, 0);
        if (side == 0) {
            page = AroundPage{rows.integer(r, 5), {}, found.row, {}};
        } else {
            (side < 0 ? ahead : behind).push_back(found);
        }
    }
    if (!page) return std::nullopt;
    // Nearest first: ahead from the lowest value up, behind from the highest down.
    std::sort(ahead.begin(), ahead.end(), [](const Found& a, const Found& b) {
        return a.ranked.value != b.ranked.value ? a.ranked.value < b.ranked.value : a.ranked.seq > b.ranked.seq;
    });
    std::sort(behind.begin(), behind.end(), [](const Found& a, const Found& b) {
        return a.ranked.value != b.ranked.value ? a.ranked.value > b.ranked.value : a.ranked.seq < b.ranked.seq;
    });
    for (std::size_t i = 0; i < ahead.size() && static_cast<int>(i) < span; ++i) page->ahead.push_back(ahead[i].row);
    for (std::size_t i = 0; i < behind.size() && static_cast<int>(i) < span; ++i) page->behind.push_back(behind[i].row);
    return page;
}

// A currency the player has not used yet has no row and is absent here, even if it starts above 0;
// `applyChange` creates the row at the first change.
std::map<std::string, std::int32_t> SqlStorage::balances(std::int64_t playerId) {
    std::map<std::string, std::int32_t> values;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query("SELECT currency, balance FROM balances WHERE player_id = ?", {playerId});
        for (std::size_t r = 0; r < rows.size(); ++r) values[rows.text(r, 0)] = int32At(rows, r, 1);
    });
    return values;
}

CurrencyResult SqlStorage::changeCurrency(const CurrencyRequest& request) {
    SqlEngine& engine = *engine_;
    // The work may still run after this call has timed out, so it holds a copy of the request and
    // refers to the engine itself, which the destructor stops first.
    const auto result = writeReturning<CurrencyResult>(engine, [&engine, request](SqlSession& session) {
        CurrencyResult result;
        const auto& claim = request.idempotency;
        if (!claim) {
            result.outcome = applyChange(session, engine.forUpdate(), request);
            return result;
        }
        // The lock comes before the look-up. Otherwise two requests with the same key could both
        // find no record and both change the balance. The second one does not wait but is told
        // that the first is still in progress.
        if (!engine.tryLockKey(session, keyLockNumber(request.playerId, claim->key))) {
            result.kind = CurrencyResult::Kind::InProgress;
            return result;
        }
        if (const auto previous = previousUse(session, request.playerId, *claim, request.now)) {
            if (!previous->sameRequest) {
                result.kind = CurrencyResult::Kind::KeyReused;
                return result;
            }
            // The recorded outcome is given back without touching the balance. Refused changes are
            // recorded as well, so a repeated request gets the same refusal even if the balance
            // would now allow it.
            result.kind = CurrencyResult::Kind::Replayed;
            result.outcome = {static_cast<CurrencyOutcomeKind>(previous->outcome), previous->balance, previous->change};
            return result;
        }
        result.outcome = applyChange(session, engine.forUpdate(), request);
        // The change and its record commit together, so there is never one without the other. The
        // outcome's kind is stored as a number: existing numbers must keep their meaning, and 100
        // is taken by game results in the same key space.
        recordUse(session, request.playerId, *claim,
                  {true, static_cast<int>(result.outcome.kind), result.outcome.balance, result.outcome.change}, request.now);
        return result;
    });
    // Counted after the commit, so a transaction that had to be repeated is counted once.
    if (result.kind == CurrencyResult::Kind::Replayed) metrics_->idempotencyReplayed();
    return result;
}

std::optional<SecretRecord> SqlStorage::secretRecord() {
    std::optional<SecretRecord> record;
    engine_->read([&](SqlSession& session) { record = readSecretRecord(session, ""); });
    return record;
}

SecretRecord SqlStorage::claimSecret(const SecretRecord& proposed) {
    SecretRecord held;
    engine_->maintain([&](SqlSession& session) {
        session.query("INSERT INTO deployment(name, value) VALUES(?, ?) ON CONFLICT(name) DO NOTHING",
                      {std::string(kSecretRecordName), Blob{encodedSecretRecord(proposed)}});
        // Whoever stored a record first wins: a later caller's insert does nothing, and it
        // receives the stored record instead of its own proposal. After the insert the row exists,
        // so the optional holds a value.
        held = *readSecretRecord(session, "");
    });
    return held;
}

bool SqlStorage::rotateSecret(const std::string& from, const SecretRecord& next,
                              const std::function<std::string(const std::string&)>& rekey) {
    bool rotated = false;
    engine_->maintain([&](SqlSession& session) {
        // The row stays locked until the transaction ends, so two rotations run one after the
        // other. The second then finds a fingerprint other than `from`, changes nothing and
        // returns false, as it does when there is no record.
        const auto current = readSecretRecord(session, engine_->forUpdate());
        rotated = current && current->fingerprint == from;
        if (!rotated) return;
        // No account may be created or changed meanwhile under the old keys.
        engine_->lockAgainstWrites(session, "players");
        // New hashes gather in a table first: a hash changed in place could meet one not yet changed.
        session.query("CREATE TEMP TABLE rekeyed(id BIGINT PRIMARY KEY, hash BYTEA NOT NULL)");
        // Pages through the players by id: each round starts after the last id seen, so no rows
        // are skipped by counting and none comes twice.
        for (std::int64_t after = 0;;) {
            const auto players = session.query("SELECT id, custom_id_hash FROM players WHERE id > ? ORDER BY id LIMIT ?",
                                                {after, static_cast<std::int64_t>(kRekeyChunk)});
            if (players.empty()) break;
            std::vector<SqlParam> params;
            for (std::size_t r = 0; r < players.size(); ++r)
                params.insert(params.end(), {players.integer(r, 0), Blob{rekey(players.text(r, 1))}});
            // Two parameters per player, so at most 1000 for a full chunk of 500. The chunk is not
            // empty here, which the VALUES list requires.
            session.query("INSERT INTO rekeyed(id, hash) VALUES " + joinedTuples("(?, ?)", players.size()), params);
            after = players.integer(players.size() - 1, 0);
        }
        // The WHERE clause limits the update to gathered ids. For any other player the subquery
        // would give NULL, which the column does not allow.
        session.query(
            "UPDATE players SET custom_id_hash = (SELECT hash FROM rekeyed WHERE rekeyed.id = players.id) "
            "WHERE id IN (SELECT id FROM rekeyed)");
        // A temporary table lives as long as the database session, and sessions are used again.
        // Left in place, it would make the CREATE of a later rotation on the same session fail.
        session.query("DROP TABLE rekeyed");
        // Stored in the same transaction as the new hashes, so other sessions see both or neither.
        // The fingerprint check in `createAccount` depends on this.
        session.query("UPDATE deployment SET value = ? WHERE name = ?",
                      {Blob{encodedSecretRecord(next)}, std::string(kSecretRecordName)});
    });
    return rotated;
}

void SqlStorage::importPlayers(const std::function<std::vector<ImportedPlayer>()>& nextBatch, const std::string& statistic,
                               UtcTime now) {
    engine_->beginBulkLoad();
    std::int64_t nextId = 0;
    // The first free id is read once and then counted on in memory, so nobody else may add players
    // while the import runs.
    engine_->read([&](SqlSession& session) {
        nextId = session.query("SELECT coalesce(max(id), 0) + 1 FROM players").integer(0, 0);
    });
    for (auto players = nextBatch(); !players.empty(); players = nextBatch()) {
        // Each batch is a transaction of its own, so batches already finished stay in the database
        // if a later one fails.
        engine_->maintain([&](SqlSession& session) {
            // The numbers are ascending, so among equal values the player who comes earlier in the
            // import gets the better place.
            const auto seqs = engine_->takeSequence(session, static_cast<int>(players.size()));
            std::vector<SqlParam> accounts;
            std::vector<SqlParam> values;
            accounts.reserve(players.size() * 5);
            values.reserve(players.size() * 4);
            for (std::size_t i = 0; i < players.size(); ++i) {
                const std::int64_t id = nextId + static_cast<std::int64_t>(i);
                const auto& p = players[i];
                // Five values per account and four per score, in the order of the column lists
                // below; two players give 10 and 8. The same id goes into both tables and links
                // them.
                accounts.insert(accounts.end(), {id, p.publicId, Blob{p.customIdHash}, p.displayName, millis(now)});
                values.insert(values.end(), {id, statistic, std::int64_t{p.value}, seqs[i]});
            }
            engine_->bulkInsert(session, "players", {"id", "public_id", "custom_id_hash", "display_name", "created_ms"},
                                accounts);
            engine_->bulkInsert(session, "statistic_values", {"player_id", "statistic", "value", "reached_seq"}, values);
        });
        nextId += static_cast<std::int64_t>(players.size());
    }
    engine_->endBulkLoad();
    // The triggers were away during the load and could not bump the version. This runs after the
    // rebuild, so a reader that sees the new version finds the index and the counts complete.
    engine_->maintain([&](SqlSession& session) { bumpLeaderboardVersion(session, statistic); });
}

namespace {

// A uint64 seed in a signed 64-bit column, bit for bit.
std::int64_t seedColumn(std::uint64_t seed) { return static_cast<std::int64_t>(seed); }
// The largest seed, 18446744073709551615, is stored as -1 and comes back unchanged. The sign in
// the column has no meaning, so seeds must not be compared or sorted in SQL.
std::uint64_t seedOf(std::int64_t column) { return static_cast<std::uint64_t>(column); }

constexpr const char* kGameColumns =
    "g.game_id, g.player_id, g.statistic, g.seed, g.rules_version, g.larger_start, g.issued_ms, g.expires_ms, "
    "g.finished_ms, g.score, g.transcript, g.refused_results, g.superseded";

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
    if (!rows.isNull(r, 8)) game.finished = UtcTime(std::chrono::milliseconds(rows.integer(r, 8)));
    // A game finished by its refused results has no score.
    if (!rows.isNull(r, 9)) {
        game.score = int32At(rows, r, 9);
        game.transcript = rows.text(r, 10);
    }
    game.refusedResults = static_cast<int>(rows.integer(r, 11));
    game.superseded = rows.integer(r, 12) != 0;
    return game;
}

}  // namespace

void SqlStorage::addGame(const GameRecord& game, UtcTime now, int openGamesAtMost) {
    engine_->write([game, now, openGamesAtMost](SqlSession& session) {
        // The oldest open games beyond the bound, the new one never among them.
        const auto older = session.query(
            "SELECT game_id FROM games WHERE player_id = ? AND finished_ms IS NULL AND superseded = 0 AND expires_ms > ? "
            "ORDER BY issued_ms, game_id",
            {game.playerId, millis(now)});
        for (std::size_t r = 0; r + static_cast<std::size_t>(openGamesAtMost) <= older.size(); ++r)
            session.query("UPDATE games SET superseded = 1 WHERE game_id = ?", {older.text(r, 0)});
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

void SqlStorage::refuseResult(const std::string& gameId, UtcTime now, int refusalsAtMost) {
    engine_->write([gameId, now, refusalsAtMost](SqlSession& session) {
        session.query(
            "UPDATE games SET refused_results = refused_results + 1, "
            "finished_ms = CASE WHEN refused_results + 1 >= ? THEN ? ELSE finished_ms END "
            "WHERE game_id = ? AND finished_ms IS NULL",
            {std::int64_t{refusalsAtMost}, millis(now), gameId});
    });
}

// Finds a game in any state, also finished or expired, so the caller has to look at the times in
// the record.
std::optional<GameRecord> SqlStorage::findGame(const std::string& gameId) {
    std::optional<GameRecord> game;
    engine_->read([&](SqlSession& session) {
        const auto rows = session.query(std::string("SELECT ") + kGameColumns + " FROM games g WHERE g.game_id = ?", {gameId});
        if (!rows.empty()) game = gameAt(rows, 0);
    });
    return game;
}

GameResultOutcome SqlStorage::finishGame(const GameResultWrite& write) {
    using Kind = GameResultOutcome::Kind;
    SqlEngine& engine = *engine_;
    const auto outcome = writeReturning<GameResultOutcome>(engine, [&engine, write](SqlSession& session) {
        const auto& claim = write.idempotency;
        if (claim) {
            if (!engine.tryLockKey(session, keyLockNumber(write.playerId, claim->key))) return GameResultOutcome{Kind::InProgress};
            if (const auto previous = previousUse(session, write.playerId, *claim, write.now)) {
                if (!previous->sameRequest || previous->outcome != kGameResultRecord) return GameResultOutcome{Kind::KeyReused};
                return GameResultOutcome{Kind::Replayed, previous->change, previous->balance};
            }
        }
        const auto game = session.query(
            "SELECT player_id, finished_ms, expires_ms, superseded FROM games WHERE game_id = ?" + std::string(engine.forUpdate()),
            {write.gameId});
        if (game.empty() || game.integer(0, 0) != write.playerId) return GameResultOutcome{Kind::NotFound};
        if (!game.isNull(0, 1)) return GameResultOutcome{Kind::Finished};
        if (game.integer(0, 2) <= millis(write.now) || game.integer(0, 3) != 0) return GameResultOutcome{Kind::Expired};

        const auto& update = write.update;
        const auto old = session.query(
            "SELECT value, reached_seq FROM statistic_values WHERE player_id = ? AND statistic = ?" + std::string(engine.forUpdate()),
            {write.playerId, update.name});
        const auto stored = session.query(upsertSql(update.aggregation), {write.playerId, update.name, std::int64_t{update.value}});
        const GameResultOutcome outcome{Kind::Recorded, update.value, int32At(stored, 0, 0)};
        // The entry is this game's when its value is the game's score. A changed value has lost
        // its old game to the trigger already; an unchanged one changes only its seal, which
        // the cached places show.
        const bool verifies = outcome.stored == outcome.score;
        if (verifies) {
            session.query(
                "UPDATE games SET kept = 0 WHERE game_id = (SELECT game_id FROM verified_values WHERE player_id = ? "
                "AND statistic = ?)",
                {write.playerId, update.name});
            session.query(
                "INSERT INTO verified_values(player_id, statistic, game_id) VALUES(?, ?, ?) "
                "ON CONFLICT(player_id, statistic) DO UPDATE SET game_id = excluded.game_id",
                {write.playerId, update.name, write.gameId});
            const bool unchanged = !old.empty() && int32At(old, 0, 0) == outcome.stored;
            if (unchanged && withinCachedPlaces(session, update.name, {outcome.stored, old.integer(0, 1)}, write.playerId))
                bumpLeaderboardVersion(session, update.name);
        }
        session.query("UPDATE games SET finished_ms = ?, score = ?, transcript = ?, kept = ? WHERE game_id = ?",
                      {millis(write.now), std::int64_t{outcome.score}, write.transcript, std::int64_t{verifies ? 1 : 0},
                       write.gameId});
        if (claim) recordUse(session, write.playerId, *claim, {true, kGameResultRecord, outcome.stored, outcome.score}, write.now);
        return outcome;
    });
    if (outcome.kind == Kind::Replayed) metrics_->idempotencyReplayed();
    return outcome;
}

std::optional<GameReplayRecord> SqlStorage::gameReplay(const std::string& gameId) {
    std::optional<GameReplayRecord> replay;
    const auto readReplay = [&](SqlSession& session) {
        const auto rows = session.query(std::string("SELECT ") + kGameColumns +
                                            ", p.public_id, p.display_name FROM games g JOIN players p ON p.id = g.player_id "
                                            "WHERE g.game_id = ? AND g.finished_ms IS NOT NULL AND g.score IS NOT NULL",
                                        {gameId});
        if (!rows.empty()) replay = GameReplayRecord{gameAt(rows, 0), rows.text(0, 13), rows.text(0, 14)};
    };
    // A game finished a moment ago may not be on the replica yet: the primary has it.
    if (engine_->readReplica(readReplay) && replay) {
        metrics_->replicaRead("served");
        return replay;
    }
    engine_->read(readReplay);
    return replay;
}

StorageAudit SqlStorage::audit() {
    StorageAudit report;
    report.databaseProblem = engine_->integrityProblem();
    // Balances, ledger, values and counts are compared within one snapshot; with separate ones,
    // writes that commit in between would look like differences.
    engine_->readSnapshot([&](SqlSession& session) {
        // A start of 100, then +50 and -30 must leave a balance of 120. Without ledger rows the
        // sum is taken as 0, which fits a currency that starts at 0 and has not changed yet.
        report.balancesOffLedger =
            session
                .query("SELECT count(*) FROM balances b WHERE b.balance <> (SELECT COALESCE(SUM(l.change), 0) "
                       "FROM currency_ledger l WHERE l.player_id = b.player_id AND l.currency = b.currency)")
                .integer(0, 0);
        report.balancesNegative = session.query("SELECT count(*) FROM balances WHERE balance < 0").integer(0, 0);
        // Blocks whose count differs from a fresh count of the values, in either direction.
        std::string levels = "SELECT 1 AS level";
        for (int level = 2; level <= kRankLevels; ++level) levels += " UNION ALL SELECT " + std::to_string(level);
        const std::string counted = "SELECT statistic, level, (value + 2147483648) >> (28 - 4 * level), count(*) FROM "
                                    "statistic_values, (" + levels + ") AS levels "
                                    "GROUP BY statistic, level, (value + 2147483648) >> (28 - 4 * level)";
        // The triggers leave a row with count 0 when a block becomes empty, while a fresh count
        // has no row for it, so these rows are left out of the comparison.
        const std::string kept = "SELECT statistic, level, prefix, count FROM rank_counts WHERE count <> 0";
        // EXCEPT works in one direction, so both are added up. A block that is kept as 7 but
        // counted as 8 shows up once on each side and adds 2, while a block missing on one side
        // adds 1. The result is therefore 0 exactly when all counts agree, but is not the number
        // of differing blocks.
        report.rankBlocksOff = session
                                   .query("SELECT (SELECT count(*) FROM (" + kept + " EXCEPT " + counted +
                                          ") AS extra) + (SELECT count(*) FROM (" + counted + " EXCEPT " + kept +
                                          ") AS missing)")
                                   .integer(0, 0);
    });
    return report;
}

bool SqlStorage::reachable() {
    metrics_->healthChecked();
    return engine_->reachable();
}

}  // namespace bp::server
