// The game's side of the online service: the anonymous custom-ID login, the profile language,
// the display name, the score statistic, the leaderboard and the "GG" currency. Answers that
// arrive after this scene's controller is gone are logged and dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "context/online_session.h"
#include "context/peers.h"
#include "online/unsent_posts.h"
#include "platform/core/clock.h"
#include "platform/backend/backend_client.h"

namespace bp {

class SceneHub;
class RankingView;
struct GameContext;
class PreferenceStore;
class SaveStore;

class BackendController : public ScorePosts {
public:
    static constexpr std::string_view VC_GD = "GG";
    static constexpr std::string_view CUSTOM_ID_SAVE_KEY = "CUSTOM_ID_SAVE_KEY";
    static constexpr std::string_view ID_CHARACTERS = "0123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr std::size_t kCustomIdLength = 32;
    static constexpr const char* kStatistic = "Mobile_Ranking";

    // Background logins after a failed one check the clock this often.
    static constexpr float kLoginRetryCheckSeconds = 1.0f;

    BackendController(GameContext& context, BackendClient& client, std::shared_ptr<OnlineSession> session);
    ~BackendController();

    // False once a login has failed: the scenes after it do not wait for the service (their
    // logins run in the background, with back-off).
    bool waitsForLogin() const { return !session_->loginFailed; }
    void Init(SceneHub& gameManager, RankingView& ranking);
    void Login();
    std::string LoadCustomID();
    void SaveCustomID();
    // 32 characters from the operating system's secure random source.
    static std::string GenerateCustomID();
    // The custom ID is an anonymous account's only credential: logs show its first four
    // characters and its length, never the whole of it.
    static std::string maskedCustomId(std::string_view id);
    void OnLoginSuccess(const LoginResult& result);
    void OnLoginFailure(const BackendError& error);
    void SetProfileLanguage(const std::string& language);
    void UpdateUserName();
    void LogginErr();

    // The best score goes with an Idempotency-Key and is kept, key and all, until the service
    // has taken it: a post that could not be sent is sent again after the next login.
    void UpdatePlayerStatistics(int point) override;
    void GetRankign();

    // Verified games. A game is asked for before each puzzle; `then` gets it, or nullopt when
    // offline, refused, of another rules version or not answered within kGameWaitSeconds (the
    // puzzle is then played on a local seed and its best posted as UpdatePlayerStatistics does).
    static constexpr float kGameWaitSeconds = 3.0f;
    static constexpr float kGameWaitShownAfterSeconds = 0.3f;
    static constexpr float kGameWaitCheckSeconds = 0.1f;
    void RequestGame(bool largerStart, std::function<void(std::optional<IssuedGame>)> then);
    // The game's transcript at its end; a refusal is reported like a failed score post. One
    // that could not be sent is kept and sent after the next login while its game lasts.
    void PostGameResult(const std::string& gameId, const std::string& transcript, int score) override;
    // A finished, verified game to watch; a failure shows a brief notice.
    void GetGameReplay(const std::string& gameId, std::function<void(const GameReplay&)> then);

    void GetUserInventory();
    void AddUserVirtualCurrency(int add);
    void SubtractUserVirtualCurrency(int amount);

    bool logginErr = false;
    UnsentPosts unsent;
    const std::string& customId() const { return _customID; }
    const std::string& playerId() const { return playerId_; }

private:
    // Wraps a callback so it runs only while this controller exists.
    template <class F>
    auto guarded(const char* what, F callback);
    // `record` always, then `show` while this controller exists.
    template <class Record, class Show>
    auto recorded(const char* what, Record record, Show show);
    void noticeThenFirstNameEnd(const std::string& text);
    // The offline notice, with a line on what waits to be sent when anything does.
    std::string offlineText() const;
    // What a post that failed tells the player: that it waits to be sent, or that it failed.
    std::string failedPostText(const BackendError& error) const;
    // A best score's or a verified result's post failed: logged, and told unless sent quietly.
    void scorePostFailed(const BackendError& error, bool quietly);
    // Logins in the background, once the back-off after a failed one has passed.
    void retryLoginWhenDue();
    void sendUnsent();
    void sendBestScore(const UnsentPosts::BestScore& best, bool quietly);
    void sendResult(const UnsentPosts::Result& result, bool quietly);
    // Tells the player, once per failed login at most, that they are offline (and that what
    // could not be sent is kept for later).
    void tellOfflineOnce();
    struct GameWait {
        std::function<void(std::optional<IssuedGame>)> then;
        UtcTime deadline;
        bool settled = false;
        bool shown = false;
    };
    void settleGameWait(GameWait& waiting, std::optional<IssuedGame> game);
    void giveUpWhenLate(const std::shared_ptr<GameWait>& waiting);

    GameContext& context_;
    BackendClient& client_;
    PreferenceStore& preferences_;
    std::shared_ptr<OnlineSession> session_;
    SceneHub* gameManager = nullptr;
    RankingView* ranking = nullptr;
    bool _shouldCreateAccount = false;
    bool loginOnScreen_ = false;  // this scene's waiting view waits for the login
    std::map<std::string, std::string> gameExpiry_;  // the games issued in this scene: id, expires_at
    std::string _customID;
    std::string playerId_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace bp
