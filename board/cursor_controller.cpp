#include "board/cursor_controller.h"

namespace bp {
namespace {

constexpr float kCursorUnits = 2.0f;
constexpr float kCursorZ = -1;

}  // namespace

CursorController::CursorController(ui::Scene& scene) : scene_(scene) {
    sprite_ = ui::Node::image("cursor", "ui/cursor", kCursorUnits, kCursorUnits);
    sprite_->img().color = {1, 1, 1, 0.5f};
    particle_ = ui::Node::image("cursorParticle", "ui/particle_star", kCursorUnits * 0.6f, kCursorUnits * 0.6f);
    particle_->active = false;
    sprite_->addChild(particle_);
    sprite_->active = false;  // shown once the pointer has been seen
    scene_.worldRoot->addChild(sprite_);
}

void CursorController::frame(const InputFrame& input) {
    if (!input.anyEvent) return;
    const ui::Vec3 world = scene_.screenToWorld(input.pointerX, input.pointerY);
    sprite_->active = true;
    // Drawn in front of the board (smaller z is nearer) at any camera size.
    sprite_->localPosition = {world.x, world.y, kCursorZ * 5};
    if (input.pointerPressed) {
        sprite_->img().color = {1, 1, 1, 1};
        particle_->active = true;
    }
    if (input.pointerReleased) {
        sprite_->img().color = {1, 1, 1, 0.5f};
        particle_->active = false;
    }
}

}  // namespace bp
