// The first-run view that asks for the player's name, with its language button.
#pragma once

#include <memory>

#include "platform/core/input.h"
#include "platform/ui/views.h"
#include "platform/ui/widgets.h"

namespace bp {

class SceneHub;
class TitleMenu;
struct GameContext;

class NameEntry {
public:
    NameEntry(GameContext& context, SceneHub& gameManager, TitleMenu& titleMenu);

    void InputTextEnter_First();
    void FirstNameClose();
    void FirstNameEnd();
    void FirstLanguageChange();
    void showLanguageName();
    bool frame(const InputFrame& input);

    ui::View& view() { return view_; }
    ui::TextField& field() { return *inputFieldF; }

private:
    GameContext& context_;
    SceneHub& gameManager_;
    TitleMenu& titleMenu_;
    ui::NodePtr root_;
    std::unique_ptr<ui::TextField> inputFieldF;
    ui::NodePtr firstTextChangeText;
    ui::View view_;
};

}  // namespace bp
