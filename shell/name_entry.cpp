#include "shell/name_entry.h"

#include "kit/ui_kit.h"
#include "shell/title_menu.h"
#include "context/game_context.h"
#include "context/scene_hub.h"

namespace bp {

NameEntry::NameEntry(GameContext& context, SceneHub& gameManager, TitleMenu& titleMenu)
    : context_(context),
      gameManager_(gameManager),
      titleMenu_(titleMenu),
      root_(ui::Node::create("nameEnter")),
      view_(context_.tweens, root_) {
    auto& localiser = context_.localiser;
    auto& buttons = context_.buttons;
    root_->addChild(ui::Node::backdrop("page", "ui/background"));
    buttons.addBlocker(root_->children().back(), ui::kDesignWidth, ui::kDesignHeight);
    auto logo = ui::Node::image("title", "", 560, 260);
    logo->localPosition = {0, 380, 0};
    root_->addChild(logo);
    localiser.addTitleLogo(logo);
    root_->addChild(panel("namePanel", 620, 520, {0, -40, 0}));
    root_->addChild(localiser.bind(label("heading", "", 38, palette::kInk, {0, 150, 0}), FixedText::NameHeading));
    inputFieldF = nameField(context_.desktop, buttons, localiser, 460, 80);
    inputFieldF->root()->localPosition = {0, 50, 0};
    inputFieldF->onSubmit = [this](const std::string&) { InputTextEnter_First(); };
    root_->addChild(inputFieldF->root());
    root_->addChild(textButton(buttons, localiser, "confirm", FixedText::NameConfirm, {.primary = true}, {0, -70, 0},
                               [this] { InputTextEnter_First(); }));
    root_->addChild(textButton(buttons, localiser, "later", FixedText::NameLater,
                               {.width = 200, .height = 70, .textSize = 28}, {0, -170, 0},
                               [this] { FirstNameClose(); }));
    ui::NodePtr caption;
    root_->addChild(plainButton(
        buttons, "language", "", {.width = 300, .height = 76, .textSize = 30}, {0, -440, 0},
        [this] { FirstLanguageChange(); }, &caption));
    firstTextChangeText = localiser.followFont(caption);
    root_->active = false;
    context_.titleLayer->addChild(root_);
    inputFieldF->setText("");
}

// A name the service would refuse (an empty or blank one among them) is refused before
// anything is saved, so the stored name is never blanked; the view stays with the text typed.
void NameEntry::InputTextEnter_First() {
    inputFieldF->blur();
    const std::string typed = inputFieldF->text();
    if (gameManager_.refusesName(typed)) return;
    gameManager_.acceptFirstName(typed);
    view_.hide();
    titleMenu_.NodeChange(0);
}

void NameEntry::FirstNameClose() {
    inputFieldF->blur();
    view_.hide();
    gameManager_.completeFirstRun();
    titleMenu_.NodeChange(0);
}

void NameEntry::FirstNameEnd() { gameManager_.showUserName(gameManager_.savedUserName()); }

void NameEntry::FirstLanguageChange() {
    gameManager_.advanceLanguage();
    showLanguageName();
    context_.localiser.Localise();
}

void NameEntry::showLanguageName() {
    context_.localiser.write(*firstTextChangeText, std::string(languageName(gameManager_.LANGUAGE)));
}

bool NameEntry::frame(const InputFrame& input) { return inputFieldF->handle(input, context_.scene); }

}  // namespace bp
