#include "app/shell/waiting_view.h"

#include "app/game_manager.h"
#include "app/kit/ui_kit.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr float kSpinSecondsPerTurn = 1.2f;
// 600 turns at 1.2 seconds each make one tween of 720 seconds; a view still up after that has a
// spinner standing still.
constexpr int kSpinTurns = 600;  // a long spin, killed when the view hides

ui::NodePtr buildRoot(GameManager& gameManager, ui::NodePtr& text, ui::NodePtr& spinner) {
    auto root = ui::Node::create("waiting");
    root->addChild(shade(gameManager.buttons));
    spinner = ui::Node::image("spinner", "ui/spinner", 110, 110);
    spinner->localPosition = {0, 40, 0};
    root->addChild(spinner);
    text = label("waitingText", "", 34, {1, 1, 1, 1}, {0, -60, 0});
    root->addChild(text);
    root->active = false;
    return root;
}

}  // namespace

WaitingView::WaitingView(GameManager& gameManager)
    : gameManager_(gameManager),
      root_(buildRoot(gameManager, waitingText_, spinner_)),
      view_(gameManager.tweens, root_) {
    gameManager.overlayLayer->addChild(root_);
}

const std::string& WaitingView::text() const { return waitingText_->txt().text; }

void WaitingView::WaitStart(bool start, const std::string& text) {
    gameManager_.localiser.write(*waitingText_, text);
    auto& tweens = gameManager_.tweens;
    if (start) {
        view_.show();
        // Ends the spin of an earlier start, so that two starts in a row do not leave two tweens
        // turning one node.
        tweens.kill(spin_);
        // The progress `t` covers the whole run, so one turn is 1/600 of it. The callback holds a
        // raw node pointer, which is why the tween is bound to the spinner's lifetime.
        spin_ = tweens.play(Tween::custom(kSpinSecondsPerTurn * kSpinTurns, [] {},
                                          [node = spinner_.get()](float t) {
                                              node->localRotation = -360.0f * kSpinTurns * t;
                                          })
                                .ease(Ease::Linear)
                                .unscaled()
                                .bindTo(spinner_->lifetime()));
    } else {
        tweens.kill(spin_);
        view_.hide();
    }
}

void WaitingView::hideAtOnce() {
    gameManager_.tweens.kill(spin_);
    view_.hide(true);
}

void WaitingView::notice(const std::string& text) {
    WaitStart(true, text);
    gameManager_.tweens.delayedCall(kNoticeSeconds, [this] { WaitStart(false, ""); });
}

}  // namespace bp
