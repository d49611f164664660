#include "kit/ui_kit.h"

#include "savedata/save_keys.h"
#include "localisation/localiser.h"
#include "platform/ui/scene.h"

namespace bp {
namespace {

constexpr float kPanelSlice = 48;
constexpr float kButtonSlice = 36;
constexpr std::size_t kNameMaxCodePoints = 12;

}  // namespace

ui::NodePtr label(const std::string& name, const std::string& text, float size, ui::Color color, ui::Vec3 at) {
    auto node = ui::Node::text(name, text, size);
    node->txt().color = color;
    node->localPosition = at;
    return node;
}

ui::NodePtr panel(const std::string& name, float width, float height, ui::Vec3 at) {
    auto node = ui::Node::image(name, "ui/panel", width, height);
    node->img().slice = kPanelSlice;
    node->localPosition = at;
    return node;
}

ui::NodePtr shade(ui::Buttons& buttons, std::function<void()> onTap) {
    auto node = ui::Node::image("shade", "ui/shade", ui::kDesignWidth * 1.5f, ui::kDesignHeight * 1.5f);
    node->img().color = palette::kShade;
    node->fill = ui::Fill::Beyond;
    buttons.add(node, ui::kDesignWidth * 1.5f, ui::kDesignHeight * 1.5f, std::move(onTap));
    return node;
}

ui::NodePtr plainButton(ui::Buttons& buttons, const std::string& name, const std::string& text, ButtonStyle style,
                        ui::Vec3 at, std::function<void()> onClick, ui::NodePtr* caption) {
    auto node = ui::Node::image(name, style.primary ? "ui/button_primary" : "ui/button", style.width, style.height);
    node->img().slice = kButtonSlice;
    node->localPosition = at;
    auto text_ = label(name + "Text", text, style.textSize, style.primary ? palette::kOnPrimary : palette::kInk);
    node->addChild(text_);
    if (caption) *caption = text_;
    buttons.add(node, style.width, style.height, std::move(onClick));
    return node;
}

ui::NodePtr textButton(ui::Buttons& buttons, Localiser& localiser, const std::string& name, FixedText caption,
                       ButtonStyle style, ui::Vec3 at, std::function<void()> onClick) {
    ui::NodePtr text;
    auto node = plainButton(buttons, name, "", style, at, std::move(onClick), &text);
    localiser.bind(text, caption);
    return node;
}

std::unique_ptr<ui::TextField> nameField(Desktop& desktop, ui::Buttons& buttons, Localiser& localiser, float width,
                                         float height) {
    auto field = std::make_unique<ui::TextField>(desktop, buttons, width, height, kNameMaxCodePoints);
    localiser.followFont(field->label());
    localiser.bind(field->hintLabel(), FixedText::NameHint);
    return field;
}

std::string shownName(const std::string& name) { return name == keys::kPlaceholderName ? std::string() : name; }

ui::NodePtr iconButton(ui::Buttons& buttons, const std::string& name, const std::string& picture, float size,
                       ui::Vec3 at, std::function<void()> onClick) {
    auto node = ui::Node::image(name, picture, size, size);
    node->localPosition = at;
    buttons.add(node, size, size, std::move(onClick));
    return node;
}

}  // namespace bp
