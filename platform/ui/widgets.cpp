#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace bp::ui {
namespace {

constexpr float kSliderGrabHeight = 70;
constexpr Color kFieldInk{0.36f, 0.22f, 0.17f, 1};
constexpr Color kHintInk{0.36f, 0.22f, 0.17f, 0.45f};
constexpr float kFieldPadding = 18;  // the well's rim and a margin, on each side

// Testing in the node's own space lets rotation and scale on any ancestor count. A hidden node is
// never hit.
bool inside(const Node& node, const Scene& scene, const InputFrame& input, float width, float height) {
    if (!node.activeInHierarchy()) return false;
    const Vec3 local = node.worldTransform().inverse().apply(scene.screenToCanvas(input.pointerX, input.pointerY));
    return std::fabs(local.x) <= width / 2 && std::fabs(local.y) <= height / 2;
}

}  // namespace

Slider::Slider(float width, float height) : width_(width), height_(height) {
    root_ = Node::create("slider");
    track_ = Node::image("track", "ui/slider_track", width, height);
    // A border of half the height lets the end caps keep their shape when the width changes.
    track_->img().slice = height / 2;
    fill_ = Node::image("fill", "ui/slider_fill", width, height);
    fill_->img().slice = height / 2;
    knob_ = Node::image("knob", "ui/slider_knob", 56, 56);
    root_->addChild(track_);
    root_->addChild(fill_);
    root_->addChild(knob_);
    place();
}

// Moves the slider without calling onChange; only dragging reports changes.
void Slider::setValue(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    place();
}

void Slider::place() {
    // The fill is drawn from the left edge; its width follows the value.
    fill_->img().width = std::max(height_, width_ * value_);
    // Images are placed by their centre. At width 400, height 40 and value 0.25, the fill is 100
    // wide and centred at -150, with the knob at -100. Below 0.1 the fill stays 40 wide so its
    // caps still fit.
    fill_->localPosition.x = -width_ / 2 + fill_->img().width / 2;
    knob_->localPosition.x = -width_ / 2 + width_ * value_;
}

bool Slider::handle(const InputFrame& input, const Scene& scene) {
    // The extra 56 is the knob's width, since half of it overhangs the track at each end. Once
    // begun, a drag goes on even when the pointer leaves this area.
    if (input.pointerPressed && inside(*root_, scene, input, width_ + 56, kSliderGrabHeight)) dragging_ = true;
    if (!dragging_) return false;
    const Vec3 local = root_->worldTransform().inverse().apply(scene.screenToCanvas(input.pointerX, input.pointerY));
    const float value = std::clamp((local.x + width_ / 2) / width_, 0.0f, 1.0f);
    if (value != value_) {
        setValue(value);
        if (onChange) onChange(value_);
    }
    // Checked after the value is updated, so the position at release still counts.
    if (input.pointerReleased || !input.pointerHeld) dragging_ = false;
    return true;
}

TextField::TextField(Desktop& desktop, Buttons& buttons, float width, float height, std::size_t maxCodePoints)
    : desktop_(desktop), buttons_(buttons), width_(width), height_(height), maxCodePoints_(maxCodePoints) {
    root_ = Node::image("inputField", "ui/input_field", width, height);
    root_->img().slice = 28;
    label_ = Node::text("text", "", 34);
    label_->txt().color = kFieldInk;
    label_->txt().bold = false;
    hint_ = Node::text("hint", "", 30);
    hint_->txt().color = kHintInk;
    hint_->txt().bold = false;
    // A long name is drawn smaller rather than past the field's ends.
    label_->txt().maxWidth = hint_->txt().maxWidth = width - 2 * kFieldPadding;
    root_->addChild(hint_);
    root_->addChild(label_);
    // Besides stopping taps from reaching buttons beneath, this entry lets covered() find the
    // field as the topmost area.
    buttons.addBlocker(root_, width, height);
    refresh();
}

// Text entry is a desktop-wide setting, so a field destroyed while focused must turn it off.
TextField::~TextField() {
    if (focused_) desktop_.setTextEntry(false);
}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    refresh();
}

void TextField::refresh() {
    const std::string composing = composing_.empty() ? "" : "<u>" + composing_ + "</u>";
    label_->txt().text = focused_ ? text_ + composing + "|" : text_;
    hint_->active = text_.empty() && !focused_;
}

// Whether something drawn above the field takes the pointer at `input`'s position, or, for
// keys, at the field's own centre.
bool TextField::covered(const InputFrame& input, const Scene& scene) const {
    const Vec3 centre = root_->worldPosition();
    const Vec3 at = input.pointerPressed ? scene.screenToCanvas(input.pointerX, input.pointerY) : centre;
    // A press away from the field also counts as covered, since the topmost area there is not this
    // root; handle() then drops the focus.
    return buttons_.topmostAt(at, scene) != root_.get();
}

void TextField::blur() {
    if (!focused_) return;
    focused_ = false;
    composing_.clear();
    desktop_.setTextEntry(false);
    refresh();
}

bool TextField::handle(const InputFrame& input, const Scene& scene) {
    if (!root_->activeInHierarchy()) {
        blur();
        return false;
    }
    const bool keys = !input.typed.empty() || input.backspace || input.enter;
    if ((input.pointerPressed || (focused_ && keys)) && covered(input, scene)) {
        if (input.pointerPressed || focused_) blur();
        return false;
    }
    if (input.pointerPressed) {
        const bool hit = inside(*root_, scene, input, width_, height_);
        if (hit && !focused_) {
            focused_ = true;
            desktop_.setTextEntry(true);
            refresh();
        } else if (!hit) {
            blur();
        }
        if (hit) return true;
    }
    if (!focused_) return false;
    bool changed = false;
    const bool composed = input.composing && *input.composing != composing_;
    if (composed) composing_ = *input.composing;
    for (std::size_t i = 0; i < input.typed.size();) {
        // Append whole characters while the length allows.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(input.typed[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        if (utf8Length(text_) < maxCodePoints_) {
            text_ += input.typed.substr(i, length);
            changed = true;
        }
        i += length;
    }
    if (input.backspace && !text_.empty()) {
        popUtf8(text_);
        changed = true;
    }
    if (changed || composed) refresh();
    if (changed && onChange) onChange(text_);
    if (input.enter) {
        blur();
        if (onSubmit) onSubmit(text_);
    }
    return changed || composed || input.enter;
}

}  // namespace bp::ui
