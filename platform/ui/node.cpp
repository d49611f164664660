#include "platform/ui/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bp::ui {

// Applies this transform first and `o` second. Doubling and then moving by 10 takes x = 1 to 12;
// the other order would give 22.
Affine Affine::then(const Affine& o) const {
    return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx,
            o.b * tx + o.d * ty + o.ty};
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A zero scale on either axis gives a zero determinant, so the identity is returned instead of
    // dividing by it.
    if (std::fabs(det) < 1e-12f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}


Node::~Node() {
    // Children that outlive their parent (held elsewhere) must not point back at it.
    for (auto& child : children_) child->parent_ = nullptr;
}

NodePtr Node::create(std::string name) {
    auto node = std::make_shared<Node>();
    node->name = std::move(name);
    return node;
}

NodePtr Node::image(std::string name, std::string picture, float width, float height) {
    auto node = create(std::move(name));
    node->imageVisual = std::make_unique<ImageVisual>();
    node->imageVisual->picture = std::move(picture);
    node->imageVisual->width = width;
    node->imageVisual->height = height;
    return node;
}

NodePtr Node::backdrop(std::string name, std::string picture) {
    auto node = image(std::move(name), std::move(picture), kBackdropWidth, kBackdropHeight);
    node->fill = Fill::Canvas;
    node->imageVisual->cover = true;
    return node;
}

NodePtr Node::text(std::string name, std::string text, float size) {
    auto node = create(std::move(name));
    node->textVisual = std::make_unique<TextVisual>();
    node->textVisual->text = std::move(text);
    node->textVisual->size = size;
    return node;
}

Node& Node::addChild(NodePtr child) {
    // Leaving the old parent first keeps a node in one list at a time; adding an existing child
    // again moves it to the end, on top.
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

void Node::removeFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const auto self = shared_from_this();  // keeps this alive while it leaves the list
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_ = nullptr;
}

void Node::destroyChildren() {
    for (auto& child : children_) child->parent_ = nullptr;
    children_.clear();
}

// A node is tested before its children and siblings in order, so the first match wins when names
// repeat.
Node* Node::find(const std::string& wanted) {
    if (name == wanted) return this;
    for (auto& child : children_)
        if (Node* hit = child->find(wanted)) return hit;
    return nullptr;
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active) return false;
    return true;
}

Affine Node::localTransform() const {
    const float radians = localRotation * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {cs * localScale.x, sn * localScale.x, -sn * localScale.y, cs * localScale.y, localPosition.x + anchorShift.x,
            localPosition.y + anchorShift.y};
}

Affine Node::worldTransform() const {
    Affine world = localTransform();
    for (const Node* n = parent_; n; n = n->parent_) world = world.then(n->localTransform());
    return world;
}

Vec3 Node::worldPosition() const {
    const Affine world = worldTransform();
    float z = 0;
    // Affine carries no depth, so z is a plain sum that parent scale does not affect.
    for (const Node* n = this; n; n = n->parent_) z += n->localPosition.z;
    return {world.tx, world.ty, z};
}

void Node::setWorldPosition(Vec3 target) {
    const Affine parentWorld = parent_ ? parent_->worldTransform() : Affine{};
    const Vec3 local = parentWorld.inverse().apply(target);
    const float parentZ = parent_ ? parent_->worldPosition().z : 0;
    localPosition = {local.x - anchorShift.x, local.y - anchorShift.y, target.z - parentZ};
}

void Node::unanchor() {
    localPosition = localPosition + anchorShift;
    anchorShift = {};
    anchor = Anchor::Centre;
}

float Node::worldRotation() const {
    float total = 0;
    for (const Node* n = this; n; n = n->parent_) total += n->localRotation;
    return total;
}


}  // namespace bp::ui
