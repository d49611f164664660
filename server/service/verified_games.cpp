// A result is checked in the documented order: the game (its player, whether it is finished or
// expired), then the transcript replayed on the game's seed, then the claimed score; only then
// is one transaction written, which checks the game again.
#include "server/service/verified_games.h"

#include <cmath>
#include <cstring>

#include "board/rules/replay.h"
#include "server/core/crypto.h"

namespace bp::server {

namespace {

// Issues games with a seed and accepts their results only after replaying them. issue stores a
// game with its seed, rules version and expiry; record loads it, has refusalOf replay the
// transcript and compare the score, and passes the result to the storage, whose verdict becomes
// the answer. replay reads a recorded game back. The storage holds all state between these calls.
constexpr std::size_t kGameIdBytes = 16;

api::Error gameNotFound() { return {404, "game_not_found", "No such game for this player.", {}}; }
api::Error gameFinished() { return {409, "game_finished", "This game's result has already been recorded.", {}}; }
api::Error gameExpired() { return {410, "game_expired", "This game expired before its result arrived.", {}}; }
api::Error transcriptInvalid(std::string detail) {
    return {422, "transcript_invalid", "The transcript is not a game of these rules.", {std::move(detail)}};
}
api::Error statisticNotFound(const std::string& name) {
    return {404, "statistic_not_found", "No such statistic.", {"statistic: " + name}};
}

std::uint64_t randomSeed() {
    const std::string bytes = secureRandomBytes(sizeof(std::uint64_t));
    std::uint64_t seed = 0;
    std::memcpy(&seed, bytes.data(), sizeof seed);
    return seed;
}

}  // namespace

// Floors to the day and then to the second, so fractions are dropped and times before 1970 still
// fall on the right day. 90,061 seconds after the epoch gives 1970-01-02T01:01:01Z.
std::string rfc3339(UtcTime time) {
    using namespace std::chrono;
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(time - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::optional<api::Error> refusalOf(const GameRecord& game, const api::GameResult& result,
                                    std::optional<std::chrono::milliseconds> playedFor) {
    if (game.rulesVersion != rules::kRulesVersion)
        return transcriptInvalid("rules version " + std::to_string(game.rulesVersion) + " is not played here");
    const rules::ReplayCheck check = rules::replayTranscript(result.transcript, game.seed, game.largerStart);
    if (check.problem == rules::ReplayCheck::Problem::TooLong) {
        return api::Error{413, "payload_too_large", "The transcript is longer than 16,000 characters.", {check.detail}};
    }
    if (!check.ok()) return transcriptInvalid(check.detail);
    if (check.score != result.score) {
        return api::Error{422, "score_mismatch", "The claimed score differs from the replayed game's.",
                        {"claimed: " + std::to_string(result.score), "replayed: " + std::to_string(check.score)}};
    }
    const auto shortest = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(check.shortestSeconds * 1000)));
    if (playedFor && *playedFor < shortest) {
        return api::Error{422, "played_too_fast", "The result came sooner than the board can play its transcript.",
                          {"since issue: " + std::to_string(playedFor->count()) + " ms",
                           "shortest playing time: " + std::to_string(shortest.count()) + " ms"}};
    }
    return std::nullopt;
}

// Without a seed source from the caller, randomSeed is used, so seeds_ can be called in issue
// without a check.
VerifiedGames::VerifiedGames(Storage& storage, const ServiceSettings& settings, const Clock& clock, GameSeeds seeds)
    : storage_(storage), settings_(settings), clock_(clock), seeds_(seeds ? std::move(seeds) : GameSeeds(randomSeed)) {}

Result<api::IssuedGame> VerifiedGames::issue(std::int64_t playerId, const std::string& statistic, bool largerStart) {
    if (!settings_.statistic(statistic)) return statisticNotFound(statistic);
    const UtcTime now = clock_.nowUtc();
    GameRecord game;
    game.gameId = toHex(secureRandomBytes(kGameIdBytes));
    game.playerId = playerId;
    game.statistic = statistic;
    game.seed = seeds_();
    game.rulesVersion = rules::kRulesVersion;
    game.largerStart = largerStart;
    game.issued = now;
    game.expires = now + settings_.gameLifetime;
    storage_.addGame(game, now, settings_.verifiedGames.openGamesPerPlayer);
    return api::IssuedGame{game.gameId, game.seed, game.rulesVersion, rfc3339(game.expires)};
}

Result<api::VerifiedResult> VerifiedGames::record(std::int64_t playerId, const std::string& gameId,
                                                  const api::GameResult& result,
                                                  const std::optional<IdempotencyClaim>& idempotency) {
    const auto game = storage_.findGame(gameId);
    if (!game || game->playerId != playerId) return gameNotFound();
    const auto* statistic = settings_.statistic(game->statistic);
    if (!statistic) return statisticNotFound(game->statistic);
    // A repeat of a recorded result under its key is answered by the write, from its record.
    const bool repeat = game->finished.has_value() && idempotency.has_value();
    if (!repeat) {
        const UtcTime now = clock_.nowUtc();
        if (game->finished) return gameFinished();
        if (game->expires <= now || game->superseded) return gameExpired();
        const auto playedFor = settings_.verifiedGames.checkPlayingTime
                                   ? std::optional(std::chrono::duration_cast<std::chrono::milliseconds>(now - game->issued))
                                   : std::nullopt;
        if (auto refusal = refusalOf(*game, result, playedFor)) {
            // Each refusal costs a replay: a game takes only a few before it is finished.
            storage_.refuseResult(gameId, now, settings_.verifiedGames.refusedResultsPerGame);
            return std::move(*refusal);
        }
    }
    const GameResultWrite write{gameId, playerId, {statistic->name, statistic->aggregation, result.score},
                                result.transcript, clock_.nowUtc(), idempotency};
    const GameResultOutcome outcome = storage_.finishGame(write);
    switch (outcome.kind) {
    case GameResultOutcome::Kind::NotFound:
        return gameNotFound();
    case GameResultOutcome::Kind::Finished:
        return gameFinished();
    case GameResultOutcome::Kind::Expired:
        return gameExpired();
    case GameResultOutcome::Kind::KeyReused:
        return api::Error{422, "idempotency_key_reused", "This Idempotency-Key was used for a different request.", {}};
    case GameResultOutcome::Kind::InProgress:
        return api::Error{409, "in_progress", "A request with this Idempotency-Key is still running.", {}};
    case GameResultOutcome::Kind::Recorded:
    case GameResultOutcome::Kind::Replayed:
        break;
    }
    return api::VerifiedResult{outcome.score, true, {{statistic->name, outcome.stored}}};
}

// Depends on the game id alone, with no player to match, and names the player by public id and
// display name.
Result<api::GameReplay> VerifiedGames::replay(const std::string& gameId) {
    const auto record = storage_.gameReplay(gameId);
    if (!record) return api::Error{404, "game_not_found", "No finished, verified game has this id.", {}};
    const GameRecord& game = record->game;
    return api::GameReplay{game.gameId, game.seed,      game.rulesVersion, game.largerStart, game.transcript,
                           game.score,  record->publicId, record->displayName};
}

}  // namespace bp::server
