// Verified games: issuing a seed to one player, checking a posted result by replaying its
// transcript on the rules engine, and serving finished games' replays. Only the replayed score
// reaches the statistic; every refusal changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/model.h"
#include "platform/clock.h"
#include "server/core/api_error.h"
#include "server/core/config.h"
#include "server/storage/storage.h"

namespace bp::server {

class VerifiedGames {
public:
    VerifiedGames(Storage& storage, const ServiceSettings& settings, const Clock& clock);

    Result<api::IssuedGame> issue(std::int64_t playerId, const std::string& statistic, bool largerStart);
    Result<api::VerifiedResult> record(std::int64_t playerId, const std::string& gameId, const api::GameResult& result,
                                       const std::optional<IdempotencyClaim>& idempotency);
    Result<api::GameReplay> replay(const std::string& gameId);

private:
    Storage& storage_;
    const ServiceSettings& settings_;
    const Clock& clock_;
};

// "2027-01-01T00:00:00Z"
std::string rfc3339(UtcTime time);

}  // namespace bp::server
