// On a phone held sideways the portrait game would be a narrow strip of tiny text: a view over
// everything asks the player to turn the phone upright, and goes when it is. Nothing of the game
// changes meanwhile; taps and flicks stop at the view.
#pragma once

#include "platform/ui/node.h"
#include "platform/ui/scene.h"

namespace bp {

struct GameContext;

class TurnUprightView {
public:
    explicit TurnUprightView(GameContext& context);

    // Shown while the canvas asks for it (a phone held sideways).
    void follow(const ui::CanvasSize& canvas);
    bool shown() const { return root_->active; }

private:
    ui::NodePtr root_;
};

}  // namespace bp
