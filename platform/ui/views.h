// Named views that show and hide with a short animation (or at once), popups fetched by name
// with label and picture slots and a queue, and a navigation graph of named nodes.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/tween/tween.h"
#include "platform/ui/node.h"

namespace bp::ui {

class View {
public:
    View(TweenEngine& tweens, NodePtr node) : tweens_(tweens), node_(std::move(node)) {}

    // Animated: pops in where it belongs (local x back to 0); instant: just appears.
    void show(bool instant = false);
    void hide(bool instant = false);
    bool shown() const { return node_->active && !hiding_; }
    const NodePtr& node() const { return node_; }

private:
    TweenEngine& tweens_;
    NodePtr node_;
    TweenId animation_ = 0;
    bool hiding_ = false;
};

// A popup instance: labels and pictures to fill, then shown; it closes itself when tapped.
struct Popup {
    NodePtr root;
    std::vector<NodePtr> labels;
    std::vector<NodePtr> pictures;
    bool queued = true;  // waits behind a popup already shown
};

class Popups {
public:
    using Factory = std::function<Popup()>;

    Popups(TweenEngine& tweens, Node& layer) : tweens_(tweens), layer_(layer) {}

    void define(const std::string& name, Factory factory) { factories_[name] = std::move(factory); }
    // A fresh popup of that name, or nullptr when none is defined.
    std::shared_ptr<Popup> get(const std::string& name);
    void show(const std::shared_ptr<Popup>& popup, bool instant = false);
    // Closes the popup on screen and brings in the next queued one.
    void closeCurrent();
    bool anyShown() const { return current_ != nullptr; }
    const std::shared_ptr<Popup>& current() const { return current_; }

private:
    void present(const std::shared_ptr<Popup>& popup, bool instant);

    TweenEngine& tweens_;
    Node& layer_;
    std::map<std::string, Factory> factories_;
    std::shared_ptr<Popup> current_;
    std::deque<std::shared_ptr<Popup>> queue_;
};

// Named nodes with actions on entry; entering an unknown name is logged and ignored.
class NavigationGraph {
public:
    void addNode(const std::string& name, std::function<void()> onEnter = {});
    void enter(const std::string& name);
    const std::string& current() const { return current_; }

private:
    std::map<std::string, std::function<void()>> nodes_;
    std::string current_;
};

}  // namespace bp::ui
