// The one object that outlives scene reloads: the retry flags, a replay to show, the login's
// state and the piece pictures.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "api/model.h"
#include "context/online_session.h"
#include "context/sushi_content.h"

namespace bp {

// Picture names of the pieces, per kind and rank.
class GameSpriteSrc {
public:
    std::string peace(int kind, int rank) const {
        return content::SushiContent::piecePicture(kind * rules::kRankCount + rank);
    }
};

struct Data {
    bool retry = false;
    bool retryAdLook = false;
    // The retried game starts on the larger board (the retry advertisement's reward).
    bool retryLargerBoard = false;
    // The next scene plays this verified game back; the one after it reopens the leaderboard.
    std::optional<api::GameReplay> replay;
    bool reopenRanking = false;
    // Shared with the login's callbacks, which may outlive the scene that sent it.
    std::shared_ptr<OnlineSession> online = std::make_shared<OnlineSession>();
    GameSpriteSrc gameSpriteSrc;
};

}  // namespace bp
