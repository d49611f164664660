// The game's reactions to advertisement events: the retry advertisement (a new game on the
// larger board), the rice advertisement (the pet room filled with grains), the interstitial
// (a scene reload), and the 20 s time-out of a request on scaled game time.
#pragma once

#include <functional>
#include <memory>

#include "context/peers.h"
#include "platform/ads/ad_client.h"

namespace bp {

class SceneHub;
struct GameContext;

class AdController : public AdRequests {
public:
    static constexpr float MAX_TIME = 20.0f;

    AdController(GameContext& context, std::unique_ptr<AdClient> client);

    void Init(SceneHub& gameManager, const BoardProgress& tokyoManager);
    // Per-frame handler: the time-out counts game time (scaled).
    void frame(float scaledSeconds, float realSeconds);
    void TimeOver();
    // Seconds of game time until the running request times out (infinity when none runs).
    float secondsUntilTimeOut() const;

    void RewardStart() override;
    void RewardStartKometubu() override;
    void IntShow();
    void RequestBanner() {}
    void BannerClear() {}
    void Int() {}

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad();
    void HandleRewardedAdFailedToShow();
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward();
    void HandleRewardedAdLoaded_Kome();
    void HandleRewardedAdFailedToLoad_Kome();
    void HandleRewardedAdFailedToShow_Kome();
    void HandleRewardedAdClosed_Kome();
    void HandleUserEarnedReward_Kome();
    void RewardPlay_Kome();
    void HandleOnAdClosed();
    void HandleOnAdFailedToLoad();
    void HandleOnAdLoadedBunner();
    void HandlePrepareFailure_Reward();
    void HandleFailedPlaying();
    void HandleCloseAd();

    bool timeCount = false;
    float time = 0;
    // What the rice advertisement's reward does (the pet room's grain reward), set by the scene.
    std::function<void()> riceReward;
    AdClient& client() { return *client_; }

private:
    void onEvent(AdUnit unit, AdEvent event);
    void notice8();
    bool refuseWithoutAds();

    GameContext& context_;
    std::unique_ptr<AdClient> client_;
    SceneHub* gameManager = nullptr;
    const BoardProgress* tokyoManager = nullptr;
    bool largerGameOnClose_ = false;  // the retry reward came after the game had ended
};

}  // namespace bp
