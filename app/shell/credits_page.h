// The credits page: who made the game and links to the maker's site and other games.
#pragma once

namespace bp {

class GameManager;
namespace ui {
class Node;
}

class CreditsPage {
public:
    CreditsPage(GameManager& gameManager, ui::Node& page);

    void Crezit_Web();
    void Crezit_Skipdash();
    void Crezit_Tumblebox();

private:
    GameManager& gameManager_;
};

}  // namespace bp
