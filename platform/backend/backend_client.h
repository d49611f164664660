// The online service as the game sees it: typed requests, each answered later by exactly one
// callback (result or error, time-outs included) delivered on the main thread by deliver().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/error.h"
#include "api/model.h"

namespace bp {

// A request that failed: the service's error answer, or, when no answer arrived, status 0
// with the transfer status as the code ("timeout", "connection") and no message.
struct BackendError : api::Error {
    std::string call;  // the request that failed, e.g. "LoginWithCustomID"
    // Multi-line report: the failed call, the message (or transfer status and code), one line
    // per detail.
    std::string report() const;
};

// The login answer without its ticket, which the client keeps for the requests that follow.
struct LoginResult {
    std::string playerId;
    bool newlyCreated = false;
};

// The answers as the API model defines them.
using LeaderboardEntry = api::LeaderboardEntry;
using CurrencyChange = api::CurrencyChange;
using Inventory = api::Inventory;
using IssuedGame = api::IssuedGame;
using VerifiedResult = api::VerifiedResult;
using GameReplay = api::GameReplay;

template <class T>
using OnResult = std::function<void(const T&)>;
using OnError = std::function<void(const BackendError&)>;

class BackendClient {
public:
    virtual ~BackendClient() = default;

    virtual void loginWithCustomId(const std::string& customId, bool createAccount, OnResult<LoginResult> onResult,
                                   OnError onError) = 0;
    virtual void updateDisplayName(const std::string& name, OnResult<std::string> onResult, OnError onError) = 0;
    virtual void setProfileLanguage(const std::string& code, OnResult<std::string> onResult, OnError onError) = 0;
    // `idempotencyKey`: the same post sent again under it is applied once.
    virtual void updateStatistic(const std::string& name, std::int32_t value, const std::string& idempotencyKey,
                                 OnResult<std::int32_t> onResult, OnError onError) = 0;
    virtual void getLeaderboard(const std::string& statistic, int start, int max,
                                OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) = 0;
    virtual void getLeaderboardAroundMe(const std::string& statistic, int max,
                                        OnResult<std::vector<LeaderboardEntry>> onResult, OnError onError) = 0;
    virtual void getInventory(OnResult<Inventory> onResult, OnError onError) = 0;
    virtual void addCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                             OnError onError) = 0;
    virtual void subtractCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                                  OnError onError) = 0;
    // Verified games: a seed to play, the transcript that proves the score, a finished game's replay.
    virtual void requestGame(const std::string& statistic, bool largerStart, OnResult<IssuedGame> onResult,
                             OnError onError) = 0;
    virtual void postGameResult(const std::string& gameId, const std::string& transcript, std::int32_t score,
                                OnResult<VerifiedResult> onResult, OnError onError) = 0;
    virtual void getGameReplay(const std::string& gameId, OnResult<GameReplay> onResult, OnError onError) = 0;

    // Runs the callbacks of the answers that have arrived; called by the frame loop between frames.
    virtual void deliver() = 0;
    virtual bool loggedIn() const = 0;
    // Requests sent and not yet delivered.
    virtual std::size_t pending() const = 0;
};

}  // namespace bp
