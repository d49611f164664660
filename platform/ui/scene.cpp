/*
 * Creates the three layer roots and converts screen points, flipping y and moving the origin to
 * the canvas centre.
 */
#include "platform/ui/scene.h"

namespace bp::ui {

Scene::Scene()
    : backdropRoot(Node::create("Backdrop")), worldRoot(Node::create("World")), uiRoot(Node::create("Canvas")) {}

Vec3 Scene::screenToCanvas(float screenX, float screenY) const {
    return {screenX - kCanvasWidth / 2, kCanvasHeight / 2 - screenY, 0};
}

Vec3 Scene::screenToWorld(float screenX, float screenY) const {
    const Vec3 canvas = screenToCanvas(screenX, screenY);
    const float perUnit = camera.pixelsPerUnit();
    // With an orthographic size of 10 a world unit is 64 pixels, so 128 pixels right of centre is
    // 2 units from the camera.
    return {camera.position.x + canvas.x / perUnit, camera.position.y + canvas.y / perUnit, 0};
}

}  // namespace bp::ui
