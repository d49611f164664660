// A scripted online service for scene tests: records every request and answers on deliver()
// with whatever the test queued, so each request still gets exactly one callback.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/http/backend_client.h"

namespace bp::testing {

class FakeBackend final : public BackendClient {
public:
    struct Call {
        std::string name;
        std::string argument;
        bool flag = false;
        std::string idempotencyKey = std::string();
    };

    // Answers used by the next logins (default: success, newly created when asked to create).
    std::deque<std::function<void(OnResult<LoginResult>&, OnError&)>> loginAnswers;
    bool failEverything = false;
    std::vector<LeaderboardEntry> leaderboard;
    std::vector<LeaderboardEntry> aroundMe;
    Inventory inventory;
    std::vector<Call> calls;
    bool hold = false;  // answers wait while true, as a slow service's would
    // Requests (by their call names) that get no answer: each ends in the transport's time-out.
    std::set<std::string> unanswered;
    // Verified games: issued with seeds 1001, 1002, ... unless refused; results answer with
    // the claimed score unless `refuseResults` names an error code; replays by game id.
    bool issueGames = true;
    std::string refuseResults;
    std::map<std::string, GameReplay> replays;
    struct PostedResult {
        std::string gameId, transcript;
        std::int32_t score = 0;
    };
    std::vector<PostedResult> results;

    void loginWithCustomId(const std::string& id, bool create, OnResult<LoginResult> onResult,
                           OnError onError) override {
        calls.push_back({"login", id, create});
        if (timedOut("login", "LoginWithCustomID", onError)) return;
        if (!loginAnswers.empty()) {
            auto answer = std::move(loginAnswers.front());
            loginAnswers.pop_front();
            return later([answer, onResult, onError]() mutable { answer(onResult, onError); });
        }
        if (failEverything) return fail("LoginWithCustomID", onError);
        later([onResult, create, this] {
            loggedIn_ = true;
            onResult({"player-1", create});
        });
    }
    void updateDisplayName(const std::string& name, OnResult<std::string> onResult, OnError onError) override {
        calls.push_back({"name", name});
        if (timedOut("name", "UpdateUserTitleDisplayName", onError)) return;
        if (!loggedIn_) return onError({{0, "not_logged_in", "", {}}, "UpdateUserTitleDisplayName"});
        answer<std::string>("UpdateUserTitleDisplayName", name, onResult, onError);
    }
    void setProfileLanguage(const std::string& code, OnResult<std::string> onResult, OnError onError) override {
        calls.push_back({"language", code});
        answer<std::string>("SetProfileLanguage", code, onResult, onError);
    }
    void updateStatistic(const std::string& name, std::int32_t value, const std::string& idempotencyKey,
                         OnResult<std::int32_t> onResult, OnError onError) override {
        calls.push_back({"statistic", name + "=" + std::to_string(value), false, idempotencyKey});
        if (timedOut("statistic", "UpdatePlayerStatistics", onError)) return;
        answer<std::int32_t>("UpdatePlayerStatistics", value, onResult, onError);
    }
    void getLeaderboard(const std::string& statistic, int, int, OnResult<std::vector<LeaderboardEntry>> onResult,
                        OnError onError) override {
        calls.push_back({"leaderboard", statistic});
        answer<std::vector<LeaderboardEntry>>("GetLeaderboard", leaderboard, onResult, onError);
    }
    void getLeaderboardAroundMe(const std::string& statistic, int, OnResult<std::vector<LeaderboardEntry>> onResult,
                                OnError onError) override {
        calls.push_back({"around-me", statistic});
        answer<std::vector<LeaderboardEntry>>("GetLeaderboardAroundPlayer", aroundMe, onResult, onError);
    }
    void getInventory(OnResult<Inventory> onResult, OnError onError) override {
        calls.push_back({"inventory", ""});
        answer<Inventory>("GetUserInventory", inventory, onResult, onError);
    }
    void addCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                     OnError onError) override {
        calls.push_back({"add", code + "=" + std::to_string(amount)});
        answer<CurrencyChange>("AddUserVirtualCurrency", {code, amount, amount}, onResult, onError);
    }
    void subtractCurrency(const std::string& code, std::int32_t amount, OnResult<CurrencyChange> onResult,
                          OnError onError) override {
        calls.push_back({"subtract", code + "=" + std::to_string(amount)});
        answer<CurrencyChange>("SubtractUserVirtualCurrency", {code, 0, amount}, onResult, onError);
    }

    void requestGame(const std::string& statistic, bool largerStart, OnResult<IssuedGame> onResult,
                     OnError onError) override {
        calls.push_back({"game", statistic, largerStart});
        if (!loggedIn_) return onError({{0, "not_logged_in", "", {}}, "StartVerifiedGame"});
        if (!issueGames) return fail("StartVerifiedGame", onError);
        const int n = static_cast<int>(count("game"));
        answer<IssuedGame>("StartVerifiedGame",
                           {"game-" + std::to_string(n), static_cast<std::uint64_t>(1000 + n), 1, "2027-01-01T00:00:00Z"},
                           onResult, onError);
    }
    void postGameResult(const std::string& gameId, const std::string& transcript, std::int32_t score,
                        OnResult<VerifiedResult> onResult, OnError onError) override {
        calls.push_back({"result", gameId});
        results.push_back({gameId, transcript, score});
        if (timedOut("result", "PostVerifiedResult", onError)) return;
        if (!refuseResults.empty()) {
            return later([onError, code = refuseResults] { onError({{422, code, "Refused.", {}}, "PostVerifiedResult"}); });
        }
        answer<VerifiedResult>("PostVerifiedResult", {score, true, {{"Mobile_Ranking", score}}}, onResult, onError);
    }
    void getGameReplay(const std::string& gameId, OnResult<GameReplay> onResult, OnError onError) override {
        calls.push_back({"replay", gameId});
        const auto found = replays.find(gameId);
        if (found == replays.end()) {
            return later([onError] { onError({{404, "game_not_found", "No such game.", {}}, "GetGameReplay"}); });
        }
        answer<GameReplay>("GetGameReplay", found->second, onResult, onError);
    }

    // The queue is moved out before the callbacks run. A callback may make a new request, which
    // would otherwise grow the vector being walked and invalidate the loop; that request's answer
    // waits for the next deliver(). While `hold` is true the queue is left as it is.
    void deliver() override {
        if (hold) return;
        auto ready = std::move(queue_);
        queue_.clear();
        for (auto& callback : ready) callback();
    }
    bool loggedIn() const override { return loggedIn_; }
    std::size_t pending() const override { return queue_.size(); }

    // Searches from the newest call back. With no match it returns a blank Call, held in a static
    // so that the reference stays valid; a reference into `calls` is good only until the next
    // request is recorded.
    const Call& last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name) return *it;
        static const Call none;
        return none;
    }
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& call : calls) n += call.name == name;
        return n;
    }

private:
    void later(std::function<void()> callback) { queue_.push_back(std::move(callback)); }
    bool timedOut(const std::string& name, const std::string& call, OnError onError) {
        if (!unanswered.contains(name)) return false;
        later([call, onError] { onError({{0, "timeout", "", {}}, call}); });
        return true;
    }
    void fail(const std::string& call, OnError onError) {
        later([call, onError] { onError({{500, "internal", "The service failed.", {"detail one"}}, call}); });
    }
    template <class T>
    void answer(const std::string& call, T value, OnResult<T> onResult, OnError onError) {
        if (failEverything) return fail(call, onError);
        later([value, onResult] { onResult(value); });
    }

    bool loggedIn_ = false;
    std::vector<std::function<void()>> queue_;
};

}  // namespace bp::testing
