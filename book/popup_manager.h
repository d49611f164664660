// Shows the game's named popups with their slots filled: the sushi popup "pop", the message
// popup "pop_mess", the skin popup "pop_kisekae" and the pet's speech popup "pop_Action".
#pragma once

#include <memory>

#include "platform/ui/node.h"
#include "platform/ui/views.h"

namespace bp {

class GameManager;
struct GameContext;
class TokyoManager;

class PopupManager {
public:
    explicit PopupManager(GameContext& context) : context_(context) {}
    void Init(GameManager& gameManager);
    void Pop(int i);
    void PopMess(int i);
    void PopKiseake(int i);
    void PopUsa(int i, ui::Color c);

    GameManager* gameManager = nullptr;
    TokyoManager* tokyoManager = nullptr;
    std::shared_ptr<ui::Popup> m_popup;

private:
    GameContext& context_;
};

// The popup set-up of the scene: "pop_mess" with two labels that closes when tapped.
void defineMessagePopup(GameContext& context);
// "pop", "pop_kisekae" and "pop_Action".
void defineBookAndPetPopups(GameContext& context);

}  // namespace bp
