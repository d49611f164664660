#include "shell/turn_upright_view.h"

#include "kit/ui_kit.h"
#include "context/game_context.h"

namespace bp {
namespace {

// On a phone held sideways the design area is about 390 points high: these sizes still read
// at some 20 points.
constexpr float kTextSize = 64;
constexpr float kMascotSize = 360;

}  // namespace

TurnUprightView::TurnUprightView(GameContext& context) : root_(ui::Node::create("turnUpright")) {
    auto backdrop = ui::Node::backdrop("backdrop", "ui/background");
    context.buttons.addBlocker(backdrop, ui::kDesignWidth, ui::kDesignHeight);
    root_->addChild(backdrop);
    auto mascot = ui::Node::image("mascot", "pieces/piece_1_3", kMascotSize, kMascotSize);
    mascot->localPosition = {0, 170, 0};
    mascot->localRotation = 90;  // lying on its side, as the phone is
    root_->addChild(mascot);
    auto text = label("text", "", kTextSize, palette::kInk, {0, -170, 0});
    text->txt().wrapWidth = text->txt().maxWidth = 2 * ui::kDesignWidth;
    root_->addChild(context.localiser.bind(text, FixedText::TurnUpright));
    root_->active = false;
    // Over every layer, popups and notices included.
    context.scene.uiRoot->addChild(root_);
}

void TurnUprightView::follow(const ui::CanvasSize& canvas) { root_->active = canvas.turnUpright; }

}  // namespace bp
