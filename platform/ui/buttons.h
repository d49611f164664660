// Tappable interface elements: a press and a release inside the same active node is a click.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/input.h"
#include "platform/ui/scene.h"

namespace bp::ui {

class Buttons {
public:
    // `node` is hit within width x height around its origin (in its own space).
    void add(const NodePtr& node, float width, float height, std::function<void()> onClick);
    // An area that only keeps taps from reaching the buttons beneath it (an opaque page).
    void addBlocker(const NodePtr& node, float width, float height) { add(node, width, height, nullptr); }
    // Returns true when the frame's press or release landed on a button (not on a blocker).
    bool handle(const InputFrame& input, const Scene& scene);
    // The node of the button or blocker drawn on top at a canvas point, or nullptr.
    const Node* topmostAt(const Vec3& canvasPoint, const Scene& scene);
    void clear() { buttons_.clear(); }

    // Every live area, for layout checks: its node, its size and whether it clicks.
    struct Area {
        const Node* node;
        float width, height;
        bool clicks;
    };
    std::vector<Area> areas() const;

private:
    struct Button {
        std::weak_ptr<Node> node;
        float width, height;
        std::function<void()> onClick;
        Vec3 restScale{1, 1, 1};
    };
    struct Extent {
        float width, height;
    };
    static Extent extentOf(const Button& button, const Node& node);
    Button* hit(const Vec3& canvasPoint, const Scene& scene);

    std::vector<Button> buttons_;
    std::weak_ptr<Node> pressed_;
};

}  // namespace bp::ui
