// Building blocks of the game's interface: the palette, labels, panels, buttons and the
// dimming shade, so every view is made of the same parts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "localisation/fixed_texts.h"
#include "platform/core/desktop.h"
#include "platform/ui/buttons.h"
#include "platform/ui/node.h"
#include "platform/ui/widgets.h"

namespace bp {

class Localiser;

namespace palette {
inline constexpr ui::Color kInk{0.36f, 0.22f, 0.17f, 1};
inline constexpr ui::Color kSoftInk{0.55f, 0.38f, 0.30f, 1};
inline constexpr ui::Color kOnPrimary{1, 1, 1, 1};
inline constexpr ui::Color kGold{0.86f, 0.62f, 0.14f, 1};
inline constexpr ui::Color kShade{0.18f, 0.10f, 0.08f, 0.55f};
}  // namespace palette

ui::NodePtr label(const std::string& name, const std::string& text, float size, ui::Color color, ui::Vec3 at = {});
ui::NodePtr panel(const std::string& name, float width, float height, ui::Vec3 at = {});
// A full-canvas dimmer that also swallows taps meant for what lies beneath.
ui::NodePtr shade(ui::Buttons& buttons, std::function<void()> onTap = nullptr);

struct ButtonStyle {
    bool primary = false;
    float width = 260, height = 90;
    float textSize = 36;
};

// A button with a localised caption; returns its root node.
ui::NodePtr textButton(ui::Buttons& buttons, Localiser& localiser, const std::string& name, FixedText caption,
                       ButtonStyle style, ui::Vec3 at, std::function<void()> onClick);
// A button whose caption is set by the caller (returns the caption node through `caption`).
ui::NodePtr plainButton(ui::Buttons& buttons, const std::string& name, const std::string& text, ButtonStyle style,
                        ui::Vec3 at, std::function<void()> onClick, ui::NodePtr* caption = nullptr);
// A field for a player's or a pet's name: its text and hint follow the font rule, and the hint
// asks for a name while the field is empty.
std::unique_ptr<ui::TextField> nameField(Desktop& desktop, ui::Buttons& buttons, Localiser& localiser, float width,
                                         float height);
// What a name text shows: the placeholder name marks "no name yet" and shows as nothing.
std::string shownName(const std::string& name);
// A button showing only a picture.
ui::NodePtr iconButton(ui::Buttons& buttons, const std::string& name, const std::string& picture, float size,
                       ui::Vec3 at, std::function<void()> onClick);

}  // namespace bp
