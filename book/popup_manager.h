// Shows the game's named popups with their slots filled; this part holds the message popup
// "pop_mess": a title and a body from two consecutive numbered texts.
#pragma once

#include <memory>

#include "platform/ui/views.h"

namespace bp {

class GameManager;
class TokyoManager;

class PopupManager {
public:
    void Init(GameManager& gameManager);
    void PopMess(int i);

    GameManager* gameManager = nullptr;
    TokyoManager* tokyoManager = nullptr;
    std::shared_ptr<ui::Popup> m_popup;
};

// The popup set-up of the scene: "pop_mess" with two labels that closes when tapped.
void defineMessagePopup(GameManager& gameManager);

}  // namespace bp
