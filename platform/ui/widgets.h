// Interface controls driven by the pointer and the keyboard: a slider and a one-line text
// field. Setting a value from code never fires the change handlers, only the player does.
#pragma once

#include <functional>
#include <string>

#include "platform/core/desktop.h"
#include "platform/core/input.h"
#include "platform/ui/buttons.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/scene.h"

namespace bp::ui {

class Slider {
public:
    Slider(float width, float height);

    const NodePtr& root() const { return root_; }
    float value() const { return value_; }
    void setValue(float value);  // no change event
    std::function<void(float)> onChange;

    // Returns true when the pointer was used by the slider.
    bool handle(const InputFrame& input, const Scene& scene);

private:
    void place();

    NodePtr root_, track_, fill_, knob_;
    float width_;
    float height_;
    float value_ = 0;
    bool dragging_ = false;
};

// Takes taps and keys only while nothing drawn above it covers it (a shade, a waiting view,
// a popup): it is an area of `buttons` like the controls around it.
class TextField {
public:
    TextField(Desktop& desktop, Buttons& buttons, float width, float height, std::size_t maxCodePoints);
    ~TextField();

    const NodePtr& root() const { return root_; }
    // The typed text and the hint shown in its place while the field is empty and not edited.
    const NodePtr& label() const { return label_; }
    const NodePtr& hintLabel() const { return hint_; }
    const std::string& text() const { return text_; }
    void setText(std::string text);  // no change event
    bool focused() const { return focused_; }
    void blur();
    std::function<void(const std::string&)> onChange;
    std::function<void(const std::string&)> onSubmit;

    bool handle(const InputFrame& input, const Scene& scene);

private:
    void refresh();
    bool covered(const InputFrame& input, const Scene& scene) const;

    Desktop& desktop_;
    Buttons& buttons_;
    NodePtr root_, label_, hint_;
    float width_, height_;
    std::size_t maxCodePoints_;
    std::string text_;
    std::string composing_;  // what an input method composes, shown underlined after the text
    bool focused_ = false;
};

}  // namespace bp::ui
