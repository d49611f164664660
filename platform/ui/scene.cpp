#include "platform/ui/scene.h"

#include <algorithm>

namespace bp::ui {
namespace {

void fitNode(Node& node, const CanvasSize& canvas, float topShift, float bottomShift) {
    node.anchorShift.y = node.anchor == Anchor::Top ? topShift : node.anchor == Anchor::Bottom ? bottomShift : 0;
    if (node.imageVisual && node.fill != Fill::None) {
        const float scale = node.fill == Fill::Beyond ? 1.5f : 1.0f;
        node.imageVisual->width = canvas.width * scale;
        if (node.fill != Fill::Width) node.imageVisual->height = canvas.height * scale;
    }
    for (const auto& child : node.children()) fitNode(*child, canvas, topShift, bottomShift);
}

}  // namespace

CanvasSize canvasFor(float width, float height, float insetTop, float insetBottom) {
    if (width <= 0 || height <= 0) return {};
    // The design area stays at the centre, so it keeps clear of the larger inset at both ends.
    const float safeHeight = std::max(1.0f, height - 2 * std::max(insetTop, insetBottom));
    const float scale = std::min(width / kDesignWidth, safeHeight / kDesignHeight);
    return {width / scale, height / scale, insetTop / scale, insetBottom / scale};
}

Scene::Scene()
    : backdropRoot(Node::create("Backdrop")), worldRoot(Node::create("World")), uiRoot(Node::create("Canvas")) {}

void Scene::fit(const CanvasSize& canvas) {
    canvas_ = canvas;
    const float spare = std::max(0.0f, canvas.height - kDesignHeight) / 2;
    const float topShift = std::max(0.0f, spare - canvas.safeTop);
    const float bottomShift = -std::max(0.0f, spare - canvas.safeBottom);
    fitNode(*backdropRoot, canvas, topShift, bottomShift);
    fitNode(*uiRoot, canvas, topShift, bottomShift);
}

Vec3 Scene::screenToCanvas(float screenX, float screenY) const {
    return {screenX - canvas_.width / 2, canvas_.height / 2 - screenY, 0};
}

Vec3 Scene::screenToWorld(float screenX, float screenY) const {
    const Vec3 canvas = screenToCanvas(screenX, screenY);
    const float perUnit = camera.pixelsPerUnit();
    // With an orthographic size of 10 a world unit is 64 pixels, so 128 pixels right of centre is
    // 2 units from the camera.
    return {camera.position.x + canvas.x / perUnit, camera.position.y + canvas.y / perUnit, 0};
}

}  // namespace bp::ui
