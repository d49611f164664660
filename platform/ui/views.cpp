#include "platform/ui/views.h"

#include "platform/core/log.h"
#include "platform/ui/node_tweens.h"

namespace bp::ui {
namespace {

constexpr float kShowSeconds = 0.25f;
constexpr float kHideSeconds = 0.15f;
constexpr float kShownFromScale = 0.85f;

}  // namespace

void View::show(bool instant) {
    // A hide still in progress would deactivate the node on completion, so it is stopped before
    // the view is shown.
    tweens_.kill(animation_);
    hiding_ = false;
    node_->active = true;
    if (instant) {
        node_->localScale = {1, 1, 1};
        return;
    }
    node_->localPosition.x = 0;
    node_->localScale = {kShownFromScale, kShownFromScale, 1};
    animation_ = tweens_.play(scaleTo(node_, 1, kShowSeconds).ease(Ease::OutBack));
}

void View::hide(bool instant) {
    tweens_.kill(animation_);
    if (instant || !node_->active) {
        hiding_ = false;
        node_->active = false;
        return;
    }
    // Makes shown() false at once, although the node stays active until the animation ends.
    hiding_ = true;
    animation_ = tweens_.play(scaleTo(node_, kShownFromScale, kHideSeconds).onComplete([this] {
        hiding_ = false;
        node_->active = false;
        // Restores full size so that the shrunken scale does not stay on the hidden node.
        node_->localScale = {1, 1, 1};
    }));
}

std::shared_ptr<Popup> Popups::get(const std::string& name) {
    const auto factory = factories_.find(name);
    if (factory == factories_.end()) return nullptr;
    return std::make_shared<Popup>(factory->second());
}

void Popups::show(const std::shared_ptr<Popup>& popup, bool instant) {
    if (!popup) return;
    // Popups wait only behind one on screen; with none, even a queued popup is presented directly.
    if (current_ && popup->queued) {
        queue_.push_back(popup);
        return;
    }
    if (current_) {  // an unqueued popup replaces the one on screen; the queue waits on
        current_->root->removeFromParent();
        current_.reset();
    }
    present(popup, instant);
}

void Popups::present(const std::shared_ptr<Popup>& popup, bool instant) {
    current_ = popup;
    layer_.addChild(popup->root);
    if (instant) return;
    popup->root->localScale = {kShownFromScale, kShownFromScale, 1};
    tweens_.play(scaleTo(popup->root, 1, kShowSeconds).ease(Ease::OutBack));
}

void Popups::closeCurrent() {
    if (!current_) return;
    current_->root->removeFromParent();
    current_.reset();
    if (queue_.empty()) return;
    // Copied before pop_front, which destroys the queue's own entry.
    auto next = queue_.front();
    queue_.pop_front();
    present(next, false);
}

void NavigationGraph::addNode(const std::string& name, std::function<void()> onEnter) {
    nodes_[name] = std::move(onEnter);
}

void NavigationGraph::enter(const std::string& name) {
    const auto node = nodes_.find(name);
    if (node == nodes_.end()) {
        Log::warning("navigation: no node named \"" + name + "\"");
        return;
    }
    // Set before the action runs, so the action sees the new name and may itself enter another
    // node, which then stays current.
    current_ = name;
    if (node->second) node->second();
}

}  // namespace bp::ui
