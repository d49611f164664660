// A scene: the world layer seen through an orthographic camera and the interface layer on a
// canvas. The interface is designed on a 720 x 1280 area; the canvas is that area fitted to the
// screen and widened or heightened to the screen's shape, so backgrounds reach every edge and
// anchored parts keep to theirs. Screen points are canvas pixels from the top-left, y down.
#pragma once

#include "platform/ui/node.h"

namespace bp::ui {

inline constexpr float kDesignWidth = 720;
inline constexpr float kDesignHeight = 1280;
// Size markup in texts (<size=N>) is written for a 1080 x 1920 reference canvas.
inline constexpr float kMarkupToCanvas = kDesignWidth / 1080;

// The canvas in logical pixels, and the parts of its top and bottom that a notch, a status bar
// or a home indicator covers.
struct CanvasSize {
    float width = kDesignWidth, height = kDesignHeight;
    float safeTop = 0, safeBottom = 0;
    // A phone held sideways: the portrait game would be too small to read, so it asks to be
    // turned upright.
    bool turnUpright = false;
    friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};

// The canvas for a screen of `width` x `height` pixels whose top and bottom `insetTop` and
// `insetBottom` pixels are covered: the design area fits within the rest, at its largest.
CanvasSize canvasFor(float width, float height, float insetTop = 0, float insetBottom = 0);

struct Camera {
    float orthographicSize = 10;  // half the world height the design area shows
    Vec3 position{};
    float pixelsPerUnit() const { return kDesignHeight / (2 * orthographicSize); }
};

class Scene {
public:
    Scene();

    NodePtr backdropRoot;  // canvas layer drawn before the world (backgrounds)
    NodePtr worldRoot;     // drawn back to front by world z (larger z farther away)
    NodePtr uiRoot;        // drawn in tree order, origin at the canvas centre, y up
    Camera camera;

    const CanvasSize& canvas() const { return canvas_; }
    // Lays the interface out for `canvas`: filling images take its size and anchored nodes
    // their edge. Run before every frame, so nodes made since the last one are fitted too.
    void fit(const CanvasSize& canvas);

    Vec3 screenToWorld(float screenX, float screenY) const;
    Vec3 screenToCanvas(float screenX, float screenY) const;

private:
    CanvasSize canvas_;
};

}  // namespace bp::ui
