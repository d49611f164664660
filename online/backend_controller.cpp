#include "online/backend_controller.h"

#include "context/game_context.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "kit/format.h"
#include "localisation/localise.h"
#include "board/rules/engine.h"
#include "context/scene_hub.h"
#include "online/ranking_view.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"

namespace bp {
namespace {

// True when the service did not take a request for a reason that passes: no answer or no
// session yet, an outage, a limit, an expired session, or a repeat of it still running.
bool worthRetrying(const BackendError& error) {
    return error.status == 0 || error.status >= 500 || error.status == 429 || error.status == 401 ||
           (error.status == 409 && error.code == "in_progress");
}

}  // namespace

BackendController::BackendController(GameContext& context, BackendClient& client,
                                     std::shared_ptr<OnlineSession> session)
    : unsent(context.store),
      context_(context),
      client_(client),
      preferences_(context.store.preferences()),
      session_(std::move(session)) {
    session_->listener = this;
}

BackendController::~BackendController() {
    if (session_->listener == this) session_->listener = nullptr;
}

template <class F>
auto BackendController::guarded(const char* what, F callback) {
    // The wrapped callbacks mostly capture a raw this, so the expiry test has to come before the
    // call. alive_ dies with the controller, which makes the weak pointer expire. The generic
    // parameter lets one wrapper serve results and errors alike. what is kept as a bare pointer,
    // so pass a string literal or something that lives as long.
    return [weak = std::weak_ptr<int>(alive_), what, callback = std::move(callback)](const auto& answer) {
        if (weak.expired()) {
            Log::info(std::string("シーンが再読み込みされたため応答を破棄しました：") + what);
            return;
        }
        callback(answer);
    };
}

// What the answer settles in the save runs whether or not the scene that sent it is still there.
template <class Record, class Show>
auto BackendController::recorded(const char* what, Record record, Show show) {
    return [record = std::move(record), shown = guarded(what, std::move(show))](const auto& answer) {
        record(answer);
        shown(answer);
    };
}

// A login still on its way from the scene before answers this one.
void BackendController::Init(SceneHub& manager, RankingView& leaderboard) {
    gameManager = &manager;
    ranking = &leaderboard;
    if (!session_->loginFailed) {
        loginOnScreen_ = true;
        if (!session_->loginInFlight) Login();
        return;
    }
    Log::info("オンラインサービスに届かないため、オフラインで始めます");
    logginErr = true;
    retryLoginWhenDue();
}

void BackendController::retryLoginWhenDue() {
    if (!session_->loginFailed || session_->loginInFlight) return;
    if (context_.clock.nowUtc() >= session_->nextLogin) {
        Log::info("ログインを再試行します");
        return Login();
    }
    context_.tweens.delayedCall(kLoginRetryCheckSeconds, [this] { retryLoginWhenDue(); });
}

std::string BackendController::GenerateCustomID() {
    // Rejection sampling keeps every character equally likely.
    constexpr unsigned kLimit = 256 - 256 % ID_CHARACTERS.size();
    std::string id;
    while (id.size() < kCustomIdLength) {
        unsigned char bytes[64];
        // getentropy, not getrandom: the browser's C library has only the former.
        if (getentropy(bytes, sizeof bytes) != 0) {
            // An interrupted call is simply repeated. Other failures throw, so an ID is never
            // built from bytes that were not filled in.
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source is unavailable");
        }
        const ssize_t got = sizeof bytes;
        // With 36 characters kLimit is 252, because 256 % 36 is 4. Bytes 252 to 255 are skipped,
        // as they would otherwise favour the characters 0 to 3. If skipping leaves the ID short,
        // the outer loop draws another 64 bytes.
        for (ssize_t i = 0; i < got && id.size() < kCustomIdLength; ++i)
            if (bytes[i] < kLimit) id += ID_CHARACTERS[bytes[i] % ID_CHARACTERS.size()];
    }
    return id;
}

std::string BackendController::maskedCustomId(std::string_view id) {
    constexpr std::size_t kShown = 4;
    // A generated ID starting with 7k2f is logged as "7k2f… (32)".
    return std::string(id.substr(0, kShown)) + "\u2026 (" + std::to_string(id.size()) + ")";
}

std::string BackendController::LoadCustomID() {
    const std::string stored = preferences_.get(CUSTOM_ID_SAVE_KEY);
    // Besides returning the ID, this tells Login whether to ask for a new account. A generated ID
    // is not stored yet: OnLoginSuccess does that once the service has created the account, so
    // after a failed first login the next attempt generates a fresh one.
    _shouldCreateAccount = stored.empty();
    return stored.empty() ? GenerateCustomID() : stored;
}

void BackendController::SaveCustomID() { preferences_.set(CUSTOM_ID_SAVE_KEY, _customID); }

// The answer goes to the scene on screen when it comes, with the ID it was sent with.
void BackendController::Login() {
    _customID = LoadCustomID();
    session_->loginInFlight = true;
    const auto answer = [session = session_, id = _customID, create = _shouldCreateAccount](auto handle) {
        session->loginInFlight = false;
        BackendController* current = session->listener;
        if (!current) return Log::info("シーンが再読み込みされたため応答を破棄しました：login");
        current->_customID = id;
        current->_shouldCreateAccount = create;
        handle(*current);
    };
    client_.loginWithCustomId(
        _customID, _shouldCreateAccount,
        [answer](const LoginResult& r) { answer([&r](BackendController& c) { c.OnLoginSuccess(r); }); },
        [answer](const BackendError& e) { answer([&e](BackendController& c) { c.OnLoginFailure(e); }); });
}

void BackendController::OnLoginSuccess(const LoginResult& result) {
    if (_shouldCreateAccount && !result.newlyCreated) {
        Log::warning("CustomId : " + maskedCustomId(_customID) + " は既に使われています。");
        Login();
        return;
    }
    if (result.newlyCreated) SaveCustomID();
    playerId_ = result.playerId;
    Log::info("Corvaneのログインに成功\nCorvaneId : " + result.playerId + ", CustomId : " + maskedCustomId(_customID) +
              "\nアカウントを作成したか : " + (result.newlyCreated ? "True" : "False"));
    logginErr = false;
    session_->succeeded();
    const std::string_view code = languageCode(gameManager->LANGUAGE);
    if (!code.empty()) SetProfileLanguage(std::string(code));
    if (std::exchange(loginOnScreen_, false)) gameManager->WaitStart(false, "Loading");
    sendUnsent();
}

void BackendController::OnLoginFailure(const BackendError& error) {
    Log::error("Corvaneのログインに失敗\n" + error.report());
    logginErr = true;
    session_->failed(context_.clock.nowUtc());
    if (std::exchange(loginOnScreen_, false)) gameManager->WaitStart(false, "Loading");
    tellOfflineOnce();
    retryLoginWhenDue();
}

void BackendController::tellOfflineOnce() {
    if (!std::exchange(session_->offlineNoticeShown, true)) LogginErr();
}

// What waited for a login, oldest first: the name, so the rows that follow carry it.
void BackendController::sendUnsent() {
    if (unsent.displayName()) UpdateUserName();
    if (const auto result = unsent.result()) {
        if (context_.clock.nowUtc() < result->expiresAt) {
            sendResult(*result, true);
        } else {
            Log::warning("ゲームの期限が切れたため検証付きのスコアを送りません : " + result->gameId);
            unsent.forgetResult(result->gameId);
        }
    }
    if (const auto best = unsent.bestScore()) sendBestScore(*best, true);
}

void BackendController::SetProfileLanguage(const std::string& language) {
    // Neither callback touches the controller or the screen: a failed language update is logged
    // and the player is not told.
    client_.setProfileLanguage(
        language, guarded("language", [](const std::string&) { Log::info("エンティティのプロファイルの言語が更新されました"); }),
        guarded("language", [](const BackendError& error) {
            Log::warning("API呼び出しで問題が発生しました。ここにいくつかのデバッグ情報があります:");
            Log::error(error.report());
        }));
}

// The notice that ends a display-name answer (or a failed score post): hide the waiting view,
// then, once the first run is done, copy the confirmed name into the name texts.
void BackendController::noticeThenFirstNameEnd(const std::string& text) {
    SceneHub& manager = *gameManager;
    manager.notice(text, [&manager] {
        manager.WaitStart(false, "");
        if (manager.isFirstName) manager.FirstNameEnd();
    });
}

// The name is kept as unsent until the service has taken it: a name confirmed while the login is
// on its way goes once it succeeds (the latest one: the request reads USER_NAME when it is
// sent), one confirmed offline after the next login.
void BackendController::UpdateUserName() {
    unsent.keepDisplayName();
    if (logginErr) {
        Log::info("ユーザ名はオンラインに戻ってから送ります");
        return LogginErr();
    }
    if (session_->loginInFlight) return Log::info("ユーザ名はログインの後で送ります");
    Log::info("ユーザ名の更新開始");
    // Without a login the client refuses at once: nothing is shown then.
    const bool sent = client_.loggedIn();
    // The saved name with the two spaces: a later scene holds it without them.
    const std::string name = gameManager->savedUserName() + std::string(SceneHub::kNameSuffix);
    client_.updateDisplayName(
        name,
        recorded("display name", [unsent = unsent, name](const std::string&) { unsent.forgetDisplayName(name); },
                 [this](const std::string& answer) {
                     Log::info("ユーザ名の更新が成功しました : " + answer);
                     noticeThenFirstNameEnd(gameManager->LocaliseOther(4));
                 }),
        recorded(
            "display name",
            [unsent = unsent, name](const BackendError& error) {
                if (!worthRetrying(error)) unsent.forgetDisplayName(name);
            },
            [this, sent](const BackendError& error) {
                Log::error("ユーザ名の更新に失敗しました\n" + error.report());
                if (sent) noticeThenFirstNameEnd(failedPostText(error));
            }));
    if (sent) gameManager->WaitStart(true, gameManager->LocaliseOther(3));
}

void BackendController::LogginErr() {
    Log::info("オフラインで利用できません");
    gameManager->notice(offlineText());
}

std::string BackendController::offlineText() const {
    std::string text = gameManager->LocaliseOther(30);
    if (unsent.any()) text += "\n" + context_.localiser.fixed(FixedText::SentWhenOnline);
    return text;
}

void BackendController::UpdatePlayerStatistics(int point) {
    const UnsentPosts::BestScore best = unsent.keepBestScore(point, "score-" + GenerateCustomID());
    if (logginErr) return LogginErr();
    sendBestScore(best, false);
}

// A refusal is final (the post is forgotten); a post that did not get through stays for later.
// Sent again after a login, it is `quietly` sent: the player was told when it was kept.
std::string BackendController::failedPostText(const BackendError& error) const {
    return worthRetrying(error) ? offlineText() : gameManager->LocaliseOther(5);
}

void BackendController::scorePostFailed(const BackendError& error, bool quietly) {
    Log::error("スコア(統計情報)更新に失敗しました\n" + error.report());
    if (!quietly) noticeThenFirstNameEnd(failedPostText(error));
}

void BackendController::sendBestScore(const UnsentPosts::BestScore& best, bool quietly) {
    const std::string& key = best.idempotencyKey;
    client_.updateStatistic(
        kStatistic, best.value, key,
        recorded("statistic", [unsent = unsent, key](std::int32_t) { unsent.forgetBestScore(key); },
                 [](std::int32_t) { Log::info("スコア(統計情報)の更新が成功しました"); }),
        recorded(
            "statistic",
            [unsent = unsent, key](const BackendError& error) {
                if (!worthRetrying(error)) unsent.forgetBestScore(key);
            },
            [this, quietly](const BackendError& error) { scorePostFailed(error, quietly); }));
    Log::info("スコア(統計情報)の更新開始");
}

void BackendController::GetRankign() {
    if (logginErr) {
        ranking->showNote(FixedText::RankingUnavailable);
        return LogginErr();
    }
    client_.getLeaderboard(
        kStatistic, 0, 100,
        guarded("leaderboard",
                [this](const std::vector<LeaderboardEntry>& entries) {
                    RankingView& view = *ranking;
                    bool playerListed = false;
                    for (const LeaderboardEntry& entry : entries) {
                        Log::info(std::to_string(entry.position + 1) + "位: " + entry.displayName + "さん - " +
                                  std::to_string(entry.value) + "ポイント");
                        view.RankingNode(entry.position + 1, entry.displayName, entry.value,
                                         entry.verified ? entry.gameId : "");
                        playerListed = playerListed || entry.playerId == playerId_;
                    }
                    if (entries.empty()) view.showNote(FixedText::RankingEmpty);
                    gameManager->WaitStart(false, "Loading");
                    if (!playerListed) {
                        // The player's own place under the list, never among the first 100 rows.
                        client_.getLeaderboardAroundMe(
                            kStatistic, 1,
                            guarded("around me",
                                    [this](const std::vector<LeaderboardEntry>& around) {
                                        for (const LeaderboardEntry& entry : around)
                                            if (entry.playerId == playerId_)
                                                ranking->ownPlace(entry.position + 1, entry.displayName, entry.value);
                                    }),
                            guarded("around me", [](const BackendError& error) { Log::warning(error.report()); }));
                    }
                }),
        guarded("leaderboard", [this](const BackendError& error) {
            Log::info(error.code);
            ranking->showNote(FixedText::RankingUnavailable);
            gameManager->WaitStart(false, "Loading");
        }));
}

void BackendController::RequestGame(bool largerStart, std::function<void(std::optional<IssuedGame>)> then) {
    if (logginErr || !client_.loggedIn()) {
        Log::info("オフラインのため検証なしのゲームを始めます");
        return then(std::nullopt);
    }
    SceneHub& manager = *gameManager;
    auto waiting = std::make_shared<GameWait>(
        GameWait{std::move(then),
                 context_.clock.nowUtc() + std::chrono::milliseconds(static_cast<int>(kGameWaitSeconds * 1000))});
    auto settle = [this, waiting](std::optional<IssuedGame> game) { settleGameWait(*waiting, std::move(game)); };
    client_.requestGame(
        kStatistic, largerStart, guarded("game", [this, settle](const IssuedGame& game) {
            gameExpiry_[game.gameId] = game.expiresAt;
            if (game.rulesVersion != rules::kRulesVersion) {
                Log::warning("ルールのバージョンが違うため検証なしのゲームを始めます : " + std::to_string(game.rulesVersion));
                return settle(std::nullopt);
            }
            Log::info("検証付きのゲームを受け取りました : " + game.gameId);
            settle(game);
        }),
        guarded("game", [settle](const BackendError& error) {
            Log::warning("検証付きのゲームを受け取れませんでした\n" + error.report());
            settle(std::nullopt);
        }));
    context_.tweens.delayedCall(kGameWaitShownAfterSeconds, [waiting, &manager] {
        if (waiting->settled) return;
        waiting->shown = true;
        manager.WaitStart(true, "Loading");
    });
    giveUpWhenLate(waiting);
}

// The answer, the wait's end or a refusal settles the request, whichever comes first.
void BackendController::settleGameWait(GameWait& waiting, std::optional<IssuedGame> game) {
    // Lets then run once at most. If the deadline passes at 3 s and the answer comes at 3.5 s, the
    // late answer finds settled already true and is ignored.
    if (std::exchange(waiting.settled, true)) return;
    // A wait that never opened the view leaves it alone. Closing comes before then, so whatever
    // then shows is not hidden again.
    if (waiting.shown) gameManager->WaitStart(false, "Loading");
    waiting.then(std::move(game));
}

// The wait is measured on the clock, not in frames: a headless run's frames pass far faster
// than the network answers.
void BackendController::giveUpWhenLate(const std::shared_ptr<GameWait>& waiting) {
    if (waiting->settled) return;
    if (context_.clock.nowUtc() >= waiting->deadline) {
        Log::warning("検証付きのゲームが間に合わないため検証なしのゲームを始めます");
        return settleGameWait(*waiting, std::nullopt);
    }
    context_.tweens.delayedCall(kGameWaitCheckSeconds, [this, waiting] { giveUpWhenLate(waiting); });
}

// Kept before it is sent, so that a result lost on its way (or with the game closed) is sent
// after the next login, as long as the service still takes the game's result.
void BackendController::PostGameResult(const std::string& gameId, const std::string& transcript, int score) {
    const std::optional<UtcTime> expiresAt = parseUtcTime(gameExpiry_[gameId]);
    const UnsentPosts::Result result{gameId, transcript, score, expiresAt.value_or(UtcTime{})};
    if (expiresAt) unsent.keepResult(result);
    if (logginErr) return LogginErr();
    sendResult(result, false);
}

void BackendController::sendResult(const UnsentPosts::Result& result, bool quietly) {
    const std::string& id = result.gameId;
    client_.postGameResult(
        id, result.transcript, result.score,
        recorded("game result", [unsent = unsent, id](const VerifiedResult&) { unsent.forgetResult(id); },
                 [](const VerifiedResult& answer) {
                     Log::info("スコア(検証済み)の更新が成功しました : " + std::to_string(answer.score));
                 }),
        recorded(
            "game result",
            [unsent = unsent, id](const BackendError& error) {
                if (!worthRetrying(error)) unsent.forgetResult(id);
            },
            [this, quietly](const BackendError& error) { scorePostFailed(error, quietly); }));
    Log::info("スコア(検証済み)の更新開始 : " + result.gameId);
}

void BackendController::GetGameReplay(const std::string& gameId, std::function<void(const GameReplay&)> then) {
    if (logginErr) return LogginErr();
    gameManager->WaitStart(true, "Loading");
    client_.getGameReplay(gameId, guarded("replay", [this, then = std::move(then)](const GameReplay& replay) {
                              gameManager->WaitStart(false, "Loading");
                              then(replay);
                          }),
                          guarded("replay", [this](const BackendError& error) {
                              Log::warning("リプレイを取得できませんでした\n" + error.report());
                              gameManager->notice(context_.localiser.fixed(FixedText::ReplayUnavailable));
                          }));
}

void BackendController::GetUserInventory() {
    Log::info("インベントリの情報の取得開始");
    client_.getInventory(guarded("inventory",
                                 [this](const Inventory& inventory) {
                                     // MONEY changes here alone in this class. It keeps its old
                                     // value when the request fails or the answer has no entry for
                                     // VC_GD.
                                     for (const auto& [code, balance] : inventory.currencies) {
                                         Log::info("仮想通貨 " + code + " : " + std::to_string(balance));
                                         // Only the game's own currency is the balance shown.
                                         if (code == VC_GD) gameManager->MONEY = balance;
                                     }
                                 }),
                         guarded("inventory", [](const BackendError& error) {
                             Log::error("インベントリの情報の取得に失敗\n" + error.report());
                         }));
}

void BackendController::AddUserVirtualCurrency(int add) {
    // The new balance is logged but not copied to MONEY, so the amount the game holds follows at
    // the next GetUserInventory.
    client_.addCurrency(std::string(VC_GD), add, guarded("add currency", [](const CurrencyChange& change) {
                            Log::info("仮想通貨の追加に成功");
                            Log::info("変更した仮想通貨のコード : " + change.currency);
                            Log::info("変更後の残高 : " + std::to_string(change.balance));
                            Log::info("加算額 : " + std::to_string(change.change));
                        }),
                        guarded("add currency", [](const BackendError& error) {
                            Log::error("仮想通貨の追加に失敗\n" + error.report());
                        }));
    Log::info("仮想通貨の追加開始");
}

void BackendController::SubtractUserVirtualCurrency(int amount) {
    // As with adding, MONEY is left as it was. The amount is passed on unchecked by this method,
    // so a refusal arrives through the error callback.
    client_.subtractCurrency(std::string(VC_GD), amount, guarded("subtract currency", [](const CurrencyChange& change) {
                                 Log::info("仮想通貨の減額に成功");
                                 Log::info("変更した仮想通貨のコード : " + change.currency);
                                 Log::info("変更後の残高 : " + std::to_string(change.balance));
                                 Log::info("減額した額 : " + std::to_string(change.change));
                             }),
                             guarded("subtract currency", [](const BackendError& error) {
                                 Log::error("仮想通貨の減額に失敗\n" + error.report());
                             }));
}

}  // namespace bp
