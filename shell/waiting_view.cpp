#include "shell/waiting_view.h"

#include "kit/ui_kit.h"
#include "context/game_context.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr float kSpinSecondsPerTurn = 1.2f;
constexpr int kSpinTurns = 600;  // a long spin, killed when the view hides
// Waiting: the spinner above the text. A notice: the text alone. Either wraps within the rim.
constexpr float kPlateWidth = 640;
constexpr float kWaitingPlateHeight = 330, kNoticePlateHeight = 240;
constexpr float kTextWidth = kPlateWidth - 2 * 40;
constexpr float kWaitingTextY = -70;

ui::NodePtr buildRoot(GameContext& context, ui::NodePtr& text, ui::NodePtr& spinner, ui::NodePtr& plate) {
    auto root = ui::Node::create("waiting");
    root->addChild(shade(context.buttons));
    plate = panel("plate", kPlateWidth, kWaitingPlateHeight);
    root->addChild(plate);
    spinner = ui::Node::image("spinner", "ui/spinner", 110, 110);
    spinner->localPosition = {0, 50, 0};
    plate->addChild(spinner);
    text = label("waitingText", "", 34, palette::kInk, {0, kWaitingTextY, 0});
    plate->addChild(text);
    root->active = false;
    return root;
}

}  // namespace

WaitingView::WaitingView(GameContext& context)
    : context_(context), root_(buildRoot(context, waitingText_, spinner_, plate_)), view_(context_.tweens, root_) {
    context_.overlayLayer->addChild(root_);
}

const std::string& WaitingView::text() const { return waitingText_->txt().text; }

void WaitingView::showPlate(bool waiting) {
    spinner_->active = waiting;
    plate_->img().height = waiting ? kWaitingPlateHeight : kNoticePlateHeight;
    waitingText_->localPosition.y = waiting ? kWaitingTextY : 0;
    waitingText_->txt().wrapWidth = waitingText_->txt().maxWidth = kTextWidth;
}

void WaitingView::WaitStart(bool start, const std::string& text) {
    context_.localiser.write(*waitingText_, text);
    auto& tweens = context_.tweens;
    ++shownSerial_;
    if (start) {
        showPlate(true);
        view_.show();
        tweens.kill(spin_);
        spin_ = tweens.play(Tween::custom(
                                kSpinSecondsPerTurn * kSpinTurns, [] {},
                                [node = spinner_.get()](float t) { node->localRotation = -360.0f * kSpinTurns * t; })
                                .ease(Ease::Linear)
                                .unscaled()
                                .bindTo(spinner_->lifetime()));
    } else {
        tweens.kill(spin_);
        view_.hide();
    }
}

void WaitingView::hideAtOnce() {
    context_.tweens.kill(spin_);
    view_.hide(true);
}

void WaitingView::notice(const std::string& text, std::function<void()> onEnd) {
    auto& tweens = context_.tweens;
    tweens.kill(spin_);
    context_.localiser.write(*waitingText_, text);
    showPlate(false);
    view_.show();
    const long serial = ++shownSerial_;
    // A plain notice ends only itself: what was shown after it stays.
    if (!onEnd)
        onEnd = [this, serial] {
            if (shownSerial_ == serial) WaitStart(false, "");
        };
    tweens.delayedCall(kNoticeSeconds, std::move(onEnd));
}

}  // namespace bp
