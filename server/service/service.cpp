// Service operations: each checks what only the service knows (accounts, sessions,
// configured statistics and currencies), then runs one storage operation.
#include "server/service/service.h"

#include <algorithm>

#include "server/core/crypto.h"
#include "server/service/leaderboard_page.h"
#include "server/storage/sql.h"

namespace bp::server {

namespace {

// Sessions kept in memory at most; past that a few are dropped and asked for again.
constexpr std::size_t kCachedSessions = 200'000;

api::Error statisticNotFound(const std::string& name) {
    return {404, "statistic_not_found", "No such statistic.", {"statistic: " + name}};
}

api::Error inProgressError() { return {409, "in_progress", "A request with this Idempotency-Key is still running.", {}}; }
api::Error keyReusedError() {
    return {422, "idempotency_key_reused", "This Idempotency-Key was used for a different request.", {}};
}

}  // namespace

// Members initialise in the order the class declares them, and some need earlier ones: the
// fingerprint reads credentials_, and the caches and games_ read settings_. The parameters
// settings and keys are moved from in the first lines, so anything added later must read the
// members instead.
Service::Service(Storage& storage, ServiceSettings settings, SecretKeys keys, const Clock& clock, GameSeeds gameSeeds)
    : storage_(storage),
      settings_(std::move(settings)),
      credentials_(std::move(keys)),
      secretFingerprint_(Credentials::fingerprint(credentials_.keys().secret)),
      clock_(clock),
      cache_(storage, clock, settings_.leaderboardCacheTtl),
      sessions_(settings_.sessionCacheTtl, kCachedSessions),
      games_(storage, settings_, clock, std::move(gameSeeds)) {
    // Without rate limiting both pointers stay null, which allowClient and allowPlayer take as
    // permission.
    if (settings_.rateLimit.enabled) {
        clientLimiter_ = std::make_unique<RateLimiter>(clock, settings_.rateLimit.perClientPerMinute);
        playerLimiter_ = std::make_unique<RateLimiter>(clock, settings_.rateLimit.perPlayerPerMinute);
    }
}

// Finds the account by the hash of the custom ID, or creates it when asked to, and then opens a
// new session in either case. Logging in twice therefore gives two tickets, and the first is not
// ended by the second.
Result<LoginAnswer> Service::login(const std::string& customId, bool createAccount) {
    const std::string hash = credentials_.customIdHash(customId);
    const UtcTime now = clock_.nowUtc();
    AccountLogin login;
    if (auto existing = storage_.findAccount(hash)) {
        login = {*existing, false};
    } else if (secretRotatedAway()) {
        // Hashes under an outdated secret find no one: neither "not found" nor a second account.
        throw StorageError("the deployment's secret was rotated; this instance needs the new one");
    } else if (!createAccount) {
        return api::Error{404, "account_not_found", "No account has this custom ID.", {}};
    } else {
        // Whether the account is new is taken from the storage's answer, not assumed from the
        // failed lookup above. The fingerprint goes along so the storage knows which secret the
        // hash was made under.
        login = storage_.createAccount(hash, toHex(secureRandomBytes(16)), now, secretFingerprint_);
    }
    // The ticket itself goes only to the client; the storage is given the derived storageKey,
    // which authenticate computes again from the ticket.
    const auto ticket = credentials_.issueTicket();
    storage_.addSession(ticket.storageKey, login.account.id, now + settings_.ticketLifetime, now);
    return LoginAnswer{login.account.publicId, ticket.ticket, login.created};
}

// Goes from the cheapest check to the dearest: the session cache, then the ticket's own
// verification, then the database. A missing, unverifiable, unknown or expired ticket gets the
// same unauthorized answer, so the client does not learn which check failed.
Result<PlayerSession> Service::authenticate(std::string_view authorizationHeader) {
    const auto ticket = Credentials::bearerTicket(authorizationHeader);
    if (!ticket) return unauthorized();
    const UtcTime now = clock_.nowUtc();
    if (auto known = sessions_.find(*ticket, now)) return std::move(*known);
    auto verified = credentials_.verifyTicket(*ticket, now);
    if (!verified) return unauthorized();
    // Must be read before findSession. Say the count is 5, the database still returns the session,
    // and a logout then removes it and raises the count to 6: remember sees 6 instead of 5 and
    // stores nothing. Read after the lookup, the count would already be 6 and the ended session
    // would be cached.
    const auto forgets = sessions_.forgetsSoFar(*ticket);
    const auto record = storage_.findSession(verified->storageKey);
    if (!record || record->expires <= now) return unauthorized();
    PlayerSession session{record->account, std::move(verified->storageKey), std::string(*ticket)};
    // The entry ends at the earlier of the session's expiry and the time until which the ticket is
    // accepted. A ticket without such a limit counts as UtcTime::max(), which leaves the session's
    // expiry to decide.
    sessions_.remember(session, std::min(record->expires, verified->acceptedUntil.value_or(UtcTime::max())), now, forgets);
    return session;
}

// An empty result is no refusal: it also covers a valid ticket that is not cached or no longer
// fresh. Only authenticate can tell that a ticket is bad.
std::optional<PlayerSession> Service::sessionInMemory(std::string_view authorizationHeader) const {
    const auto ticket = Credentials::bearerTicket(authorizationHeader);
    if (!ticket) return std::nullopt;
    return sessions_.find(*ticket, clock_.nowUtc());
}

void Service::logout(const PlayerSession& session) {
    // The database goes first. In the other order, a request between the two steps could read the
    // new forget count, still find the session in the database and cache it after the logout. If
    // the removal throws, the cache keeps its entry, in line with a session that was not removed.
    storage_.removeSession(session.ticketKey);
    sessions_.forget(session.ticket);
}

void Service::setDisplayName(const PlayerSession& session, const std::string& name) {
    storage_.setDisplayName(session.account.id, name);
}

void Service::setLanguage(const PlayerSession& session, const std::string& language) {
    storage_.setLanguage(session.account.id, language);
}

Result<std::vector<StatisticValue>> Service::updateStatistics(const PlayerSession& session,
                                                              const std::vector<StatisticValue>& updates,
                                                              const std::optional<IdempotencyUse>& idempotency) {
    std::vector<StatisticUpdate> changes;
    for (const auto& update : updates) {
        const auto* statistic = settings_.statistic(update.name);
        if (!statistic) return statisticNotFound(update.name);
        if (statistic->requireVerified) {
            return api::Error{403, "verification_required", "This statistic takes only results of verified games.",
                            {"statistic: " + update.name}};
        }
        changes.push_back({update.name, statistic->aggregation, update.value});
    }
    std::optional<InFlightKeys::Claim> claim;
    auto key = claimKey(session, idempotency, claim);
    if (!key.ok()) return key.error();
    std::vector<std::int32_t> stored;
    if (key.value()) {
        auto result = storage_.updateStatistics(session.account.id, changes, *key.value(), clock_.nowUtc());
        if (result.kind == StatisticsResult::Kind::InProgress) return inProgressError();
        if (result.kind == StatisticsResult::Kind::KeyReused) return keyReusedError();
        stored = std::move(result.stored);
    } else {
        stored = storage_.updateStatistics(session.account.id, changes);
    }
    std::vector<StatisticValue> answer;
    for (std::size_t i = 0; i < changes.size(); ++i) answer.push_back({changes[i].name, stored[i]});
    return answer;
}

// The cached rows begin at place 0, so start serves both as the index of the first row and as its
// place. Both callers ensure that start + max stays within kCachedPlaces before they come here.
std::shared_ptr<const std::string> Service::cachedAnswer(const TopPlaces& top, std::int32_t start, std::int32_t max) {
    // The whole cached range is handed out as the shared, already encoded text; a smaller page is
    // encoded anew on each call.
    if (start == 0 && max >= kCachedPlaces) return top.page;
    return std::make_shared<const std::string>(
        leaderboardPageJson(top.rows, start, static_cast<std::size_t>(start), static_cast<std::size_t>(max)));
}

Result<std::shared_ptr<const std::string>> Service::leaderboardAnswer(const std::string& statistic, std::int32_t start,
                                                                      std::int32_t max) {
    if (!settings_.statistic(statistic)) return statisticNotFound(statistic);
    // A page that ends exactly at the last cached place still comes from the cache. One that
    // reaches a single place further is read whole from the storage, never pieced together from
    // both.
    if (start + max <= kCachedPlaces) return cachedAnswer(*cache_.top(statistic), start, max);
    // These rows already begin at place start, so the slice begins at index 0, unlike in
    // cachedAnswer, where it begins at start.
    return std::make_shared<const std::string>(
        leaderboardPageJson(storage_.leaderboard(statistic, start, max), start, 0, static_cast<std::size_t>(max)));
}

// Null does not say why, and an unknown statistic gives null as well, not an error.
// leaderboardAnswer has to be asked for the real answer or the 404.
std::shared_ptr<const std::string> Service::leaderboardAnswerInMemory(const std::string& statistic, std::int32_t start,
                                                                      std::int32_t max) {
    if (!settings_.statistic(statistic) || start + max > kCachedPlaces) return nullptr;
    const auto top = cache_.topInMemory(statistic);
    return top ? cachedAnswer(*top, start, max) : nullptr;
}

Result<std::vector<LeaderboardEntry>> Service::aroundMe(const PlayerSession& session, const std::string& statistic,
                                                        std::int32_t max) {
    if (!settings_.statistic(statistic)) return statisticNotFound(statistic);
    // Asks for max - 1 neighbours because one side may have to fill the page alone, with one entry
    // kept for the player. When the storage finds no place for the player, the answer is an empty
    // list, not an error.
    const auto around = storage_.around(statistic, session.account.id, max - 1);
    if (!around) return std::vector<LeaderboardEntry>{};
    // Centred on the player; near the end of the board, where fewer places follow, more precede.
    const auto ahead = static_cast<std::int32_t>(around->ahead.size());
    const auto behind = static_cast<std::int32_t>(around->behind.size());
    // With max 10, 9 rows ahead and 2 behind: before starts as 4, after becomes 2, and before then
    // grows to 7, so 7 + 1 + 2 fill the page. With plenty on both sides it stays at 4 before and 5
    // after, the odd one following the player.
    std::int32_t before = std::min(ahead, (max - 1) / 2);
    const std::int32_t after = std::min(behind, max - 1 - before);
    before = std::min(ahead, max - 1 - after);
    std::vector<LeaderboardEntry> entries;
    const auto add = [&](const LeaderboardRow& row) {
        // The place follows from how many entries are already in the list, so rows must be added
        // from the top down. At place 50 with 4 before, the first gets 46 and the player's own row
        // 50.
        entries.push_back(leaderboardEntry(row, around->place - before + static_cast<std::int64_t>(entries.size())));
    };
    // ahead holds the nearest row first, so it is walked backwards to put the farthest chosen row
    // on top.
    for (std::int32_t i = before - 1; i >= 0; --i) add(around->ahead[static_cast<std::size_t>(i)]);
    add(around->own);
    for (std::int32_t i = 0; i < after; ++i) add(around->behind[static_cast<std::size_t>(i)]);
    return entries;
}

// Goes by the configured currencies, so a stored balance whose code is no longer configured is
// left out. A start balance is filled in for the answer only; nothing is written.
std::map<std::string, std::int32_t> Service::inventory(const PlayerSession& session) {
    const auto stored = storage_.balances(session.account.id);
    std::map<std::string, std::int32_t> balances;
    for (const auto& currency : settings_.currencies) {
        const auto it = stored.find(currency.code);
        balances[currency.code] = it == stored.end() ? currency.start : it->second;
    }
    return balances;
}

Result<api::CurrencyChange> Service::changeCurrency(const PlayerSession& session, const std::string& code,
                                               CurrencyDirection direction, std::int32_t amount,
                                               const std::optional<IdempotencyUse>& idempotency) {
    const auto* currency = settings_.currency(code);
    if (!currency) return api::Error{404, "currency_not_found", "No such currency.", {"currency: " + code}};
    std::optional<InFlightKeys::Claim> claim;
    auto key = claimKey(session, idempotency, claim);
    if (!key.ok()) return key.error();
    const CurrencyRequest request{session.account.id, *currency, direction, amount, clock_.nowUtc(), key.value()};
    const CurrencyResult result = storage_.changeCurrency(request);
    switch (result.kind) {
    case CurrencyResult::Kind::InProgress:
        return inProgressError();
    case CurrencyResult::Kind::KeyReused:
        return keyReusedError();
    case CurrencyResult::Kind::Done:
    case CurrencyResult::Kind::Replayed:
        break;
    }
    switch (result.outcome.kind) {
    case CurrencyOutcomeKind::BalanceLimit:
        return api::Error{409, "balance_limit", "The balance would pass its maximum.", {"currency: " + code}};
    case CurrencyOutcomeKind::InsufficientFunds:
        return api::Error{409, "insufficient_funds", "The balance is too low.", {"currency: " + code}};
    case CurrencyOutcomeKind::Applied:
        break;
    }
    return api::CurrencyChange{code, result.outcome.balance, result.outcome.change};
}

// Without a key it succeeds with an empty claim, and the operation runs with no protection against
// repeats. The caller must keep claim alive for as long as the operation runs.
Result<std::optional<IdempotencyClaim>> Service::claimKey(const PlayerSession& session,
                                                         const std::optional<IdempotencyUse>& idempotency,
                                                         std::optional<InFlightKeys::Claim>& claim) {
    if (!idempotency) return std::optional<IdempotencyClaim>();
    // The account id keeps equal keys of different players apart: key abc of accounts 7 and 8
    // becomes 7:abc and 8:abc. emplace is needed because a Claim cannot be assigned.
    claim.emplace(inFlight_.claim(std::to_string(session.account.id) + ":" + idempotency->key));
    // A claim that is not held has no owner, so destroying it does not release the key of the
    // request that is still running.
    if (!claim->held()) return inProgressError();
    return std::optional<IdempotencyClaim>(
        IdempotencyClaim{idempotency->key, idempotency->requestHash, settings_.idempotencyWindow});
}

Result<api::IssuedGame> Service::issueGame(const PlayerSession& session, const std::string& statistic,
                                           bool largerStart) {
    return games_.issue(session.account.id, statistic, largerStart);
}

// Keeps the claim across the replay of the transcript as well as the write, so a repeat under the
// same key does not replay the game a second time alongside the first.
Result<api::VerifiedResult> Service::recordGameResult(const PlayerSession& session, const std::string& gameId,
                                                      const api::GameResult& result,
                                                      const std::optional<IdempotencyUse>& idempotency) {
    std::optional<InFlightKeys::Claim> claim;
    auto key = claimKey(session, idempotency, claim);
    if (!key.ok()) return key.error();
    return games_.record(session.account.id, gameId, result, key.value());
}

Result<api::GameReplay> Service::gameReplay(const std::string& gameId) { return games_.replay(gameId); }

// Compares the fingerprint taken at construction with the one now in the storage; no record counts
// as not rotated. login asks only after a hash found no account, so known players do not pay for
// this read.
bool Service::secretRotatedAway() {
    const auto record = storage_.secretRecord();
    return record && record->fingerprint != secretFingerprint_;
}

bool Service::databaseReachable() { return storage_.reachable(); }

bool Service::allowClient(const std::string& address) { return !clientLimiter_ || clientLimiter_->allow(address); }

bool Service::allowPlayer(const PlayerSession& session) {
    // Counts by public id, so all sessions of one player share a single allowance, whatever
    // address they come from.
    return !playerLimiter_ || playerLimiter_->allow(session.account.publicId);
}

}  // namespace bp::server
