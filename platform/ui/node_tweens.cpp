/*
 * Builds tweens that change one property of a node over time. Each factory makes a start callback
 * that records the current value and an update callback that writes a new value from it. The two
 * share that value through a heap slot, since the factory has returned by the time they run.
 * Because the start is read when the tween begins and not when it is built, a tween continues from
 * wherever the node is by then.
 */
#include "platform/ui/node_tweens.h"

#include <cmath>

namespace bp::ui {
namespace {

// A tween that reads a start value when it begins and interpolates to `to`.
template <class T, class Get, class Set>
Tween property(const NodePtr& node, T to, float seconds, Get get, Set set) {
    auto from = std::make_shared<T>();
    // The callbacks hold a raw pointer because a captured NodePtr would keep the node alive and
    // its lifetime would never expire; bindTo covers the pointer's validity.
    Node* raw = node.get();
    return Tween::custom(
               seconds, [raw, from, get] { *from = get(*raw); },
               [raw, from, to, set](float t) { set(*raw, *from, to, t); })
        .bindTo(node->lifetime());
}

// std::lerp gives exactly `b` at t = 1, so a finished tween lands on its target without rounding
// error.
float mix(float a, float b, float t) { return std::lerp(a, b, t); }

}  // namespace

// fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10 the raw
// -340 becomes 20; a half turn either way comes out as 180.
float shortestDelta(float from, float to) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta <= -180.0f) delta += 360.0f;
    return delta;
}

Tween moveLocal(const NodePtr& node, Vec3 to, float seconds) {
    return property(node, to, seconds, [](Node& n) { return n.localPosition; },
                    [](Node& n, Vec3 a, Vec3 b, float t) { n.localPosition = lerp(a, b, t); });
}

// Writes x alone, so y and z stay free for other tweens.
Tween moveLocalX(const NodePtr& node, float x, float seconds) {
    return property(node, x, seconds, [](Node& n) { return n.localPosition.x; },
                    [](Node& n, float a, float b, float t) { n.localPosition.x = mix(a, b, t); });
}

Tween moveLocalY(const NodePtr& node, float y, float seconds) {
    return property(node, y, seconds, [](Node& n) { return n.localPosition.y; },
                    [](Node& n, float a, float b, float t) { n.localPosition.y = mix(a, b, t); });
}

Tween scaleTo(const NodePtr& node, Vec3 to, float seconds) {
    return property(node, to, seconds, [](Node& n) { return n.localScale; },
                    [](Node& n, Vec3 a, Vec3 b, float t) { n.localScale = lerp(a, b, t); });
}

Tween scaleTo(const NodePtr& node, float uniform, float seconds) {
    return scaleTo(node, Vec3{uniform, uniform, uniform}, seconds);
}

Tween rotateTo(const NodePtr& node, float degrees, float seconds, RotateMode mode) {
    return property(
        node, degrees, seconds, [](Node& n) { return n.localRotation; },
        [mode](Node& n, float from, float to, float t) {
            // From 0 to 270, Shortest turns by -90 and ends at -90, while Beyond360 turns the full
            // 270. The result is not wrapped back to `degrees`.
            const float delta = mode == RotateMode::Shortest ? shortestDelta(from, to) : to - from;
            n.localRotation = from + delta * t;
        });
}

Tween rotateWorldTo(const NodePtr& node, float degrees, float seconds) {
    struct Start {
        float local = 0, delta = 0;
    };
    auto start = std::make_shared<Start>();
    Node* raw = node.get();
    return Tween::custom(
               seconds,
               [raw, start, degrees] {
                   start->local = raw->localRotation;
                   // The turn is measured in world space but added to the local angle. With a
                   // parent at 30 and local 10, a target of 90 gives a delta of 50 and a final
                   // local 60. A parent that turns during the tween shifts the result.
                   start->delta = shortestDelta(raw->worldRotation(), degrees);
               },
               [raw, start](float t) { raw->localRotation = start->local + start->delta * t; })
        .bindTo(node->lifetime());
}

// Punch and jump run on linear time: an easing would distort their curves.
Tween punchScale(const NodePtr& node, Vec3 punch, float seconds, int vibrato, float elasticity) {
    auto base = std::make_shared<Vec3>();
    Node* raw = node.get();
    return Tween::custom(
               seconds, [raw, base] { *base = raw->localScale; },
               [raw, base, punch, vibrato, elasticity](float t) {
                   // Each update starts from the recorded scale, so offsets do not pile up.
                   raw->localScale = *base + punch * punchCurve(t, vibrato, elasticity);
               })
        .ease(Ease::Linear)
        .bindTo(node->lifetime());
}

Tween jumpInPlace(const NodePtr& node, float height, int jumps, float seconds) {
    auto base = std::make_shared<Vec3>();
    Node* raw = node.get();
    return Tween::custom(
               seconds, [raw, base] { *base = raw->localPosition; },
               [raw, base, height, jumps](float t) {
                   // x and z are written back to their starting values too, so another tween
                   // moving this node at the same time would be overwritten.
                   raw->localPosition = {base->x, base->y + height * jumpCurve(t, jumps), base->z};
               })
        .ease(Ease::Linear)
        .bindTo(node->lifetime());
}

Tween imageColorTo(const NodePtr& node, Color to, float seconds) {
    // A node without an image reads as white here and is skipped on update, so the tween runs with
    // no effect.
    return property(node, to, seconds, [](Node& n) { return n.imageVisual ? n.imageVisual->color : Color{}; },
                    [](Node& n, Color a, Color b, float t) {
                        if (n.imageVisual)
                            n.imageVisual->color = {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t),
                                                    mix(a.a, b.a, t)};
                    });
}

}  // namespace bp::ui
