// Verified games: issuing a seed to one player, checking a posted result by replaying its
// transcript on the rules engine, and serving finished games' replays. Only the replayed score
// reaches the statistic; every refusal changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "api/model.h"
#include "platform/core/clock.h"
#include "server/core/api_error.h"
#include "server/core/config.h"
#include "server/storage/storage.h"

namespace bp::server {

// Where the seeds of issued games come from: the system's secure random source unless a test
// injects its own (a seed must be unguessable, or a player could play it ahead).
using GameSeeds = std::function<std::uint64_t()>;

// The check of a posted result against its game: nullopt when the transcript replays on the
// game's seed to the claimed score and, when `playedFor` is given, the board could have played
// it in that time since the game's issue; the refusal otherwise.
std::optional<api::Error> refusalOf(const GameRecord& game, const api::GameResult& result,
                                    std::optional<std::chrono::milliseconds> playedFor = std::nullopt);

class VerifiedGames {
public:
    VerifiedGames(Storage& storage, const ServiceSettings& settings, const Clock& clock, GameSeeds seeds);

    Result<api::IssuedGame> issue(std::int64_t playerId, const std::string& statistic, bool largerStart);
    Result<api::VerifiedResult> record(std::int64_t playerId, const std::string& gameId, const api::GameResult& result,
                                       const std::optional<IdempotencyClaim>& idempotency);
    Result<api::GameReplay> replay(const std::string& gameId);

private:
    Storage& storage_;
    const ServiceSettings& settings_;
    const Clock& clock_;
    GameSeeds seeds_;
};

// "2027-01-01T00:00:00Z"
std::string rfc3339(UtcTime time);

}  // namespace bp::server
