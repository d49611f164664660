// A scene: the world layer seen through an orthographic camera and the interface layer on a
// 720 x 1280 canvas. Screen points are canvas pixels from the top-left, y down.
#pragma once

#include "platform/ui/node.h"

namespace bp::ui {

inline constexpr float kCanvasWidth = 720;
inline constexpr float kCanvasHeight = 1280;
// Size markup in texts (<size=N>) is written for a 1080 x 1920 reference canvas.
inline constexpr float kMarkupToCanvas = kCanvasWidth / 1080;

struct Camera {
    float orthographicSize = 10;  // half the visible world height
    Vec3 position{};
    float pixelsPerUnit() const { return kCanvasHeight / (2 * orthographicSize); }
};

class Scene {
public:
    Scene();

    NodePtr backdropRoot;  // canvas layer drawn before the world (backgrounds)
    NodePtr worldRoot;     // drawn back to front by world z (larger z farther away)
    NodePtr uiRoot;        // drawn in tree order, origin at the canvas centre, y up
    Camera camera;

    Vec3 screenToWorld(float screenX, float screenY) const;
    Vec3 screenToCanvas(float screenX, float screenY) const;
};

}  // namespace bp::ui
