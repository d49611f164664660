// The default ad client of this desktop game: our own full-screen card for the maker's other
// games, with a countdown to the reward and a close control, reporting the events an ad
// network would.
#pragma once

#include "platform/ads/ad_client.h"
#include "platform/ui/node.h"

namespace bp {

struct GameContext;

class HouseAdClient final : public AdClient {
public:
    static constexpr float kLoadSeconds = 0.6f;
    static constexpr int kRewardSeconds = 5;
    static constexpr int kInterstitialSeconds = 3;

    explicit HouseAdClient(GameContext& context);

    void initialize(std::function<void()> done) override;
    void load(AdUnit unit) override;
    void show(AdUnit unit) override;

private:
    void build();
    void tick(AdUnit unit, int secondsLeft);
    void closeCard(AdUnit unit);

    GameContext& context_;
    ui::NodePtr card_, countdown_, close_;
    AdUnit showing_ = AdUnit::Retry;
};

}  // namespace bp
