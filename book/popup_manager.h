// Shows the game's named popups with their slots filled: the sushi popup "pop", the message
// popup "pop_mess", the skin popup "pop_kisekae" and the pet's speech popup "pop_Action".
#pragma once

#include <memory>

#include "context/peers.h"
#include "platform/ui/node.h"
#include "platform/ui/views.h"

namespace bp {

class SceneHub;
struct GameContext;
class PetPeer;

class PopupManager : public MessagePopups {
public:
    explicit PopupManager(GameContext& context) : context_(context) {}
    // Its references: the hub, and the pet whose speech it shows.
    void Init(SceneHub& gameManager, PetPeer& pet);
    void Pop(int i) override;
    void PopMess(int i) override;
    void PopKiseake(int i) override;
    void PopUsa(int i, ui::Color c) override;

    SceneHub* gameManager = nullptr;
    PetPeer* pet = nullptr;
    std::shared_ptr<ui::Popup> m_popup;

private:
    GameContext& context_;
};

// The popup set-up of the scene: "pop_mess" with two labels that closes when tapped.
void defineMessagePopup(GameContext& context);
// "pop", "pop_kisekae" and "pop_Action".
void defineBookAndPetPopups(GameContext& context);

}  // namespace bp
