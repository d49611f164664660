// Posts that could not reach the online service (the display name, the best score, a verified
// game's result), kept in the save store until a later login sends them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/clock.h"

namespace bp {

class SaveStore;

class UnsentPosts {
public:
    struct BestScore {
        std::int32_t value = 0;
        std::string idempotencyKey;
    };
    struct Result {
        std::string gameId;
        std::string transcript;
        std::int32_t score = 0;
        UtcTime expiresAt;
    };

    explicit UnsentPosts(SaveStore& store) : store_(store) {}

    bool displayName() const;
    void keepDisplayName();
    // The service took (or refused for good) `sentName`: nothing waits unless the player has
    // confirmed another name since.
    void forgetDisplayName(const std::string& sentName) const;

    std::optional<BestScore> bestScore() const;
    // Keeps `value` as the best waiting to be sent and returns it with its key: the waiting
    // post's own key when it is the same score, `freshKey` otherwise.
    BestScore keepBestScore(std::int32_t value, const std::string& freshKey);
    // Forgets the best score posted under `key`, unless another has taken its place since.
    void forgetBestScore(const std::string& key) const;

    std::optional<Result> result() const;
    // Keeps the result unless one of a higher score waits (the leaderboard keeps the best).
    void keepResult(const Result& result);
    void forgetResult(const std::string& gameId) const;

    bool any() const { return displayName() || bestScore() || result(); }

private:
    SaveStore& store_;
};

// A time as the service writes it, "2027-01-03T12:00:00Z" (fractions of a second allowed).
std::optional<UtcTime> parseUtcTime(const std::string& text);

}  // namespace bp
