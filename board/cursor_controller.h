// The touch cursor: a soft ring that follows the pointer and lights up while pressed.
#pragma once

#include "platform/core/input.h"
#include "platform/ui/scene.h"

namespace bp {

class CursorController {
public:
    explicit CursorController(ui::Scene& scene);
    void frame(const InputFrame& input);

private:
    ui::Scene& scene_;
    ui::NodePtr sprite_;
    ui::NodePtr particle_;
};

}  // namespace bp
