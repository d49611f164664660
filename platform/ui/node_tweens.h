// Tweens of scene-node properties (position, scale, rotation, colour), bound to the node's
// lifetime so an animation never touches a destroyed node.
#pragma once

#include "platform/tween/tween.h"
#include "platform/ui/node.h"

namespace bp::ui {

enum class RotateMode { Shortest, Beyond360 };

Tween moveLocal(const NodePtr& node, Vec3 to, float seconds);
Tween moveLocalX(const NodePtr& node, float x, float seconds);
Tween moveLocalY(const NodePtr& node, float y, float seconds);
Tween scaleTo(const NodePtr& node, Vec3 to, float seconds);
Tween scaleTo(const NodePtr& node, float uniform, float seconds);
// Rotation about z to `degrees` in local space.
Tween rotateTo(const NodePtr& node, float degrees, float seconds, RotateMode mode = RotateMode::Shortest);
// Rotation to `degrees` in world space (the parent's rotation is read when the tween starts).
Tween rotateWorldTo(const NodePtr& node, float degrees, float seconds);
Tween punchScale(const NodePtr& node, Vec3 punch, float seconds, int vibrato, float elasticity);
// Hops `jumps` times of `height` and ends where it started.
Tween jumpInPlace(const NodePtr& node, float height, int jumps, float seconds);
Tween imageColorTo(const NodePtr& node, Color to, float seconds);

// Degrees to add to `from` to reach `to` the shortest way (-180..180].
float shortestDelta(float from, float to);

}  // namespace bp::ui
