#include "platform/ui/buttons.h"

#include <cmath>

namespace bp::ui {
namespace {

constexpr float kPressedScale = 0.92f;

}  // namespace

// A shade or a page covers what its image covers, whatever the canvas's size.
Buttons::Extent Buttons::extentOf(const Button& button, const Node& node) {
    if (node.fill != Fill::None && node.imageVisual) return {node.imageVisual->width, node.imageVisual->height};
    return {button.width, button.height};
}

// The node must not be null, as its scale is read here. Entries with dead nodes are purged first,
// so the list does not grow as screens come and go.
void Buttons::add(const NodePtr& node, float width, float height, std::function<void()> onClick) {
    std::erase_if(buttons_, [](const Button& button) { return button.node.expired(); });
    buttons_.push_back({node, width, height, std::move(onClick), node->localScale});
}

// The button drawn on top at the point: the last one met in drawing order.
Buttons::Button* Buttons::hit(const Vec3& canvasPoint, const Scene& scene) {
    std::unordered_map<const Node*, Button*> byNode;
    for (auto& button : buttons_)
        if (auto node = button.node.lock()) byNode[node.get()] = &button;
    Button* top = nullptr;
    auto visit = [&](auto&& self, const Node& node) -> void {
        if (!node.active) return;
        if (auto found = byNode.find(&node); found != byNode.end()) {
            const Vec3 local = node.worldTransform().inverse().apply(canvasPoint);
            const Extent extent = extentOf(*found->second, node);
            if (std::fabs(local.x) <= extent.width / 2 && std::fabs(local.y) <= extent.height / 2) top = found->second;
        }
        for (const auto& child : node.children()) self(self, *child);
    };
    visit(visit, *scene.uiRoot);
    return top;
}

std::vector<Buttons::Area> Buttons::areas() const {
    std::vector<Area> out;
    for (const auto& button : buttons_)
        if (auto node = button.node.lock()) {
            const Extent extent = extentOf(button, *node);
            out.push_back({node.get(), extent.width, extent.height, button.onClick != nullptr});
        }
    return out;
}

const Node* Buttons::topmostAt(const Vec3& canvasPoint, const Scene& scene) {
    const Button* top = hit(canvasPoint, scene);
    if (!top) return nullptr;
    const auto node = top->node.lock();
    return node.get();
}

bool Buttons::handle(const InputFrame& input, const Scene& scene) {
    if (!input.pointerPressed && !input.pointerReleased) return false;
    const Vec3 point = scene.screenToCanvas(input.pointerX, input.pointerY);
    bool used = false;
    if (input.pointerPressed) {
        if (Button* button = hit(point, scene); button && button->onClick) {
            pressed_ = button->node;
            if (auto node = button->node.lock()) {
                // Read again at each press, because the scale may have changed since add.
                button->restScale = node->localScale;
                node->localScale = button->restScale * kPressedScale;
            }
            used = true;
        }
    }
    if (input.pointerReleased) {
        const auto pressedNode = pressed_.lock();
        pressed_.reset();
        // Restored before the hit test and wherever the release lands, so dragging off a button
        // cannot leave it shrunk.
        for (auto& button : buttons_)
            if (auto node = button.node.lock(); node && node == pressedNode) node->localScale = button.restScale;
        Button* button = hit(point, scene);
        if (button && button->onClick && pressedNode && button->node.lock() == pressedNode) {
            auto onClick = button->onClick;  // the handler may add or drop buttons
            onClick();
            used = true;
        }
    }
    return used;
}

}  // namespace bp::ui
