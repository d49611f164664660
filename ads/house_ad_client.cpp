#include "ads/house_ad_client.h"

#include "kit/ui_kit.h"
#include "context/game_context.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

// Decides both the length of the countdown and whether its end pays a reward.
bool rewarded(AdUnit unit) { return unit == AdUnit::Retry || unit == AdUnit::Rice; }

}  // namespace

HouseAdClient::HouseAdClient(GameContext& context) : context_(context) {}

void HouseAdClient::initialize(std::function<void()> done) {
    // Nothing has to be set up, so the callback runs before this returns; an empty one is skipped.
    if (done) done();
}

void HouseAdClient::build() {
    auto& localiser = context_.localiser;
    auto& buttons = context_.buttons;
    card_ = ui::Node::create("houseAd");
    card_->addChild(shade(buttons));
    // The countdown and Close keep a clear margin above the panel's rim.
    card_->addChild(panel("adPanel", 640, 1040));
    card_->addChild(localiser.bind(label("heading", "", 32, palette::kInk, {0, 440, 0}), FixedText::AdHeading));
    struct Game {
        const char* picture;
        FixedText tagline;
        float y;
    };
    for (const Game& game : {Game{"ui/game_skipdash", FixedText::AdSkipdash, 230},
                             Game{"ui/game_tumblebox", FixedText::AdTumblebox, -70}}) {
        auto icon = ui::Node::image("game", game.picture, 220, 220);
        icon->localPosition = {0, game.y, 0};
        card_->addChild(icon);
        auto tagline = label("tagline", "", 28, palette::kSoftInk, {0, game.y - 135, 0});
        card_->addChild(localiser.bind(tagline, game.tagline));
    }
    countdown_ = label("countdown", "", 30, palette::kGold, {0, -300, 0});
    card_->addChild(countdown_);
    close_ = textButton(buttons, localiser, "adClose", FixedText::Close, {.primary = true, .width = 240, .height = 80},
                        {0, -400, 0}, [this] { closeCard(showing_); });
    card_->addChild(close_);
    card_->active = false;
    context_.overlayLayer->addChild(card_);
}

void HouseAdClient::load(AdUnit unit) {
    context_.tweens.delayedCall(kLoadSeconds, [this, unit] { report(unit, AdEvent::Loaded); });
}

void HouseAdClient::show(AdUnit unit) {
    if (!card_) build();
    showing_ = unit;
    card_->active = true;
    card_->localScale = {0.9f, 0.9f, 1};
    context_.tweens.play(ui::scaleTo(card_, 1, 0.25f).ease(Ease::OutBack));
    close_->active = false;
    tick(unit, rewarded(unit) ? kRewardSeconds : kInterstitialSeconds);
}

// Counts down in whole seconds on the real clock: the game may be paused under the card.
void HouseAdClient::tick(AdUnit unit, int secondsLeft) {
    auto& localiser = context_.localiser;
    if (secondsLeft > 0) {
        const std::string text =
            rewarded(unit) ? localiser.fixed(FixedText::AdRewardIn) + std::to_string(secondsLeft) : std::to_string(secondsLeft);
        localiser.write(*countdown_, text);
        context_.tweens.delayedCall(1.0f, [this, unit, secondsLeft] { tick(unit, secondsLeft - 1); });
        return;
    }
    if (rewarded(unit)) {
        localiser.write(*countdown_, localiser.fixed(FixedText::AdRewardReady));
        report(unit, AdEvent::EarnedReward);
    } else {
        countdown_->txt().text.clear();
    }
    close_->active = true;
}

void HouseAdClient::closeCard(AdUnit unit) {
    // Hidden before the report, so a listener that opened another advertisement at once would not
    // have its card hidden again.
    card_->active = false;
    report(unit, AdEvent::Closed);
}

}  // namespace bp
