#include "ads/ad_controller.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "context/game_context.h"
#include "context/scene_hub.h"
#include "platform/core/log.h"

namespace bp {

AdController::AdController(GameContext& context, std::unique_ptr<AdClient> client)
    : context_(context), client_(std::move(client)) {
    client_->setListener([this](AdUnit unit, AdEvent event) { onEvent(unit, event); });
}

void AdController::Init(SceneHub& manager, const BoardProgress& board) {
    gameManager = &manager;
    tokyoManager = &board;
    client_->initialize([] {});
}

// The client runs on real seconds and the countdown on scaled ones: at a time scale of 0 the
// countdown stands still while the client goes on.
void AdController::frame(float scaledSeconds, float realSeconds) {
    client_->frame(realSeconds);
    // Delivery comes before the countdown test, so an event handled here can stop the countdown
    // before it expires in the same frame.
    client_->deliver();
    if (!timeCount) return;
    time += scaledSeconds;
    if (time >= MAX_TIME) TimeOver();
}

// Five seconds into a request this gives 15; the clamp keeps a frame that overshoots the limit
// from giving a negative time.
float AdController::secondsUntilTimeOut() const {
    return timeCount ? std::max(0.0f, MAX_TIME - time) : std::numeric_limits<float>::infinity();
}

// Clearing timeCount makes the time-out fire once per request, since frame() then returns early
// until the next request sets it.
void AdController::TimeOver() {
    Log::info("タイムオーバー");
    notice8();
    timeCount = false;
    time = 0;
}

void AdController::notice8() { gameManager->notice(gameManager->LocaliseOther(8)); }

void AdController::RewardStart() {
    Log::info("リワード広告再生");
    if (refuseWithoutAds()) return;
    timeCount = true;
    time = 0;
    client_->load(AdUnit::Retry);
}

void AdController::RewardStartKometubu() {
    if (refuseWithoutAds()) return;
    timeCount = true;
    time = 0;
    client_->load(AdUnit::Rice);
}

// With advertisements off there is nothing to wait for: the player hears so at once, instead of
// a time-out's thanks for waiting.
bool AdController::refuseWithoutAds() {
    if (client_->offersAds()) return false;
    gameManager->notice(context_.localiser.fixed(FixedText::AdUnavailable));
    return true;
}

// Goes straight to the retry without a call to the client. The retry flag is set before LoadScene
// so that it is in place when loading begins.
void AdController::IntShow() {
    gameManager->WaitStart(true, "Loading");
    gameManager->dataManager.retry = true;
    gameManager->WaitStart(false, "");
    gameManager->LoadScene();
}

// Rewarded units react to all five events listed here. The interstitial reacts to closing and
// failed loading, the banner to loading, and their other events are dropped.
void AdController::onEvent(AdUnit unit, AdEvent event) {
    switch (unit) {
        case AdUnit::Retry:
            switch (event) {
                case AdEvent::Loaded: return HandleRewardedAdLoaded();
                case AdEvent::FailedToLoad: return HandleRewardedAdFailedToLoad();
                case AdEvent::FailedToShow: return HandleRewardedAdFailedToShow();
                case AdEvent::Closed: return HandleRewardedAdClosed();
                case AdEvent::EarnedReward: return HandleUserEarnedReward();
            }
            return;
        case AdUnit::Rice:
            switch (event) {
                case AdEvent::Loaded: return HandleRewardedAdLoaded_Kome();
                case AdEvent::FailedToLoad: return HandleRewardedAdFailedToLoad_Kome();
                case AdEvent::FailedToShow: return HandleRewardedAdFailedToShow_Kome();
                case AdEvent::Closed: return HandleRewardedAdClosed_Kome();
                case AdEvent::EarnedReward: return HandleUserEarnedReward_Kome();
            }
            return;
        case AdUnit::Interstitial:
            if (event == AdEvent::Closed) return HandleOnAdClosed();
            if (event == AdEvent::FailedToLoad) return HandleOnAdFailedToLoad();
            return;
        case AdUnit::Banner:
            if (event == AdEvent::Loaded) HandleOnAdLoadedBunner();
            return;
    }
}

// A loaded advertisement is shown at once; the game's reaction to the event stays as it is.
void AdController::HandleRewardedAdLoaded() {
    Log::info("リワード再生開始");
    notice8();
    // Stopped before the show, so the time-out cannot fire while the player is watching.
    timeCount = false;
    client_->show(AdUnit::Retry);
}

void AdController::HandleRewardedAdFailedToLoad() {
    Log::info("リクエスト表示失敗");
    notice8();
    timeCount = false;
}

void AdController::HandleRewardedAdFailedToShow() {
    Log::info("リクエスト表示失敗");
    notice8();
    timeCount = false;
}

void AdController::HandlePrepareFailure_Reward() {
    Log::info("広告準備失敗");
    notice8();
    timeCount = false;
}

void AdController::HandleRewardedAdClosed() {
    Log::info("広告クローズ");
    gameManager->WaitStart(false, "Loading");
    timeCount = false;
    if (std::exchange(largerGameOnClose_, false)) {
        gameManager->dataManager.retry = true;
        gameManager->dataManager.retryLargerBoard = true;
        gameManager->LoadScene();
    }
}

// In a scene whose game has ended the board is gone: the larger game then starts in a fresh
// scene, as a retry does, so the reward always gives a playable board. The reload waits for
// the advertisement to close: earlier, it would take the advertisement off the screen.
void AdController::HandleUserEarnedReward() {
    if (tokyoManager->ended()) {
        largerGameOnClose_ = true;
        return;
    }
    gameManager->startPuzzleGame(true);
}

void AdController::HandleRewardedAdLoaded_Kome() {
    timeCount = false;
    RewardPlay_Kome();
}

// Stops the countdown itself, so it can also be called without going through the loaded event.
void AdController::RewardPlay_Kome() {
    notice8();
    timeCount = false;
    client_->show(AdUnit::Rice);
}

void AdController::HandleRewardedAdFailedToLoad_Kome() {
    notice8();
    timeCount = false;
}

void AdController::HandleRewardedAdFailedToShow_Kome() {
    notice8();
    timeCount = false;
}

void AdController::HandleRewardedAdClosed_Kome() {
    gameManager->WaitStart(false, "Loading");
    timeCount = false;
}

void AdController::HandleUserEarnedReward_Kome() {
    // Calling an empty std::function throws, so a reward that arrives with no scene callback set
    // does nothing.
    if (riceReward) riceReward();
}

// Both flags must be set before LoadScene for the new scene to start with them.
void AdController::HandleOnAdClosed() {
    gameManager->dataManager.retry = true;
    gameManager->dataManager.retryAdLook = true;
    gameManager->LoadScene();
}

// A failed interstitial is only logged; the scene and the retry flags stay as they are.
void AdController::HandleOnAdFailedToLoad() { Log::info("インタースティシャル広告の読み込みに失敗"); }

void AdController::HandleOnAdLoadedBunner() { Log::info("バナー表示完了"); }

void AdController::HandleFailedPlaying() {
    gameManager->WaitStart(false, "");
    gameManager->LoadScene();
}

// Differs from HandleOnAdClosed in leaving retry unchanged and in calling WaitStart before the
// reload.
void AdController::HandleCloseAd() {
    gameManager->dataManager.retryAdLook = true;
    gameManager->WaitStart(false, "");
    gameManager->LoadScene();
}

}  // namespace bp
