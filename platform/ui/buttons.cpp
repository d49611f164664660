#include "platform/ui/buttons.h"

#include <cmath>

namespace bp::ui {
namespace {

constexpr float kPressedScale = 0.92f;

}  // namespace

void Buttons::add(const NodePtr& node, float width, float height, std::function<void()> onClick) {
    buttons_.push_back({node, width, height, std::move(onClick), node->localScale});
}

Buttons::Button* Buttons::hit(const Vec3& canvasPoint) {
    // Later buttons are drawn on top, so they win.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        const auto node = it->node.lock();
        if (!node || !node->activeInHierarchy()) continue;
        const Vec3 local = node->worldTransform().inverse().apply(canvasPoint);
        if (std::fabs(local.x) <= it->width / 2 && std::fabs(local.y) <= it->height / 2) return &*it;
    }
    return nullptr;
}

bool Buttons::handle(const InputFrame& input, const Scene& scene) {
    const Vec3 point = scene.screenToCanvas(input.pointerX, input.pointerY);
    bool used = false;
    if (input.pointerPressed) {
        if (Button* button = hit(point)) {
            pressed_ = button->node;
            if (auto node = button->node.lock()) {
                button->restScale = node->localScale;
                node->localScale = button->restScale * kPressedScale;
            }
            used = true;
        }
    }
    if (input.pointerReleased) {
        const auto pressedNode = pressed_.lock();
        pressed_.reset();
        for (auto& button : buttons_)
            if (auto node = button.node.lock(); node && node == pressedNode) node->localScale = button.restScale;
        Button* button = hit(point);
        if (button && pressedNode && button->node.lock() == pressedNode) {
            auto onClick = button->onClick;  // the handler may clear the buttons
            onClick();
            used = true;
        }
    }
    return used;
}

}  // namespace bp::ui
