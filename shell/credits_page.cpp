#include "shell/credits_page.h"

#include "kit/ui_kit.h"
#include "context/game_context.h"

namespace bp {

CreditsPage::CreditsPage(GameContext& context, ui::Node& page) : context_(context) {
    auto& localiser = context_.localiser;
    auto& buttons = context_.buttons;
    // The panel holds its content with even margins, no empty third under it.
    page.addChild(panel("creditsPanel", 640, 780, {0, 130, 0}));
    page.addChild(localiser.bind(label("heading", "", 46, palette::kInk, {0, 440, 0}), FixedText::CreditsHeading));
    auto team = label("team", "", 28, palette::kSoftInk, {0, 300, 0});
    team->txt().bold = false;
    page.addChild(localiser.bind(team, FixedText::CreditsTeam));
    page.addChild(textButton(buttons, localiser, "web", FixedText::CreditsWeb, {.primary = true, .width = 420},
                             {0, 150, 0}, [this] { Crezit_Web(); }));

    struct OtherGame {
        const char* picture;
        FixedText caption;
        float x;
        void (CreditsPage::*open)();
    };
    const OtherGame games[] = {{"ui/game_skipdash", FixedText::CreditsSkipdash, -150, &CreditsPage::Crezit_Skipdash},
                               {"ui/game_tumblebox", FixedText::CreditsTumblebox, 150, &CreditsPage::Crezit_Tumblebox}};
    for (const OtherGame& game : games) {
        auto open = game.open;
        page.addChild(
            iconButton(buttons, "game", game.picture, 200, {game.x, -30, 0}, [this, open] { (this->*open)(); }));
        page.addChild(localiser.bind(label("gameName", "", 30, palette::kInk, {game.x, -160, 0}), game.caption));
    }
}

void CreditsPage::Crezit_Web() { context_.desktop.openUrl(context_.links.webSite); }
void CreditsPage::Crezit_Skipdash() { context_.desktop.openUrl(context_.links.skipdash); }
void CreditsPage::Crezit_Tumblebox() { context_.desktop.openUrl(context_.links.tumblebox); }

}  // namespace bp
