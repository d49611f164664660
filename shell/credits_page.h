// The credits page: who made the game and links to the maker's site and other games.
#pragma once

namespace bp {

struct GameContext;
namespace ui {
class Node;
}

class CreditsPage {
public:
    CreditsPage(GameContext& context, ui::Node& page);

    void Crezit_Web();
    void Crezit_Skipdash();
    void Crezit_Tumblebox();

private:
    GameContext& context_;
};

}  // namespace bp
