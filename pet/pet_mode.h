// The pet mode: the Bobblepip's state and the controllers that share it (growth, grains,
// rewards, moods, skins, backgrounds) behind the pet-room page.
#pragma once

#include <memory>

#include "context/peers.h"
#include "pet/pet_state.h"
#include "savedata/saved_state.h"
#include "platform/core/input.h"
#include "platform/ui/node.h"
#include "platform/ui/views.h"

namespace bp {

class SceneHub;
class MessagePopups;
class SushiBookDoor;
class AdRequests;
class PetNameLabel;
struct GameContext;
class PetRoom;
class Bobblepip;
class RiceGrains;
class Rewards;
class Moods;
class Wardrobe;
class Backgrounds;

class PetMode : public PetPeer {
public:
    static constexpr float kSpeechSeconds = 2.5f;

    // The page it builds its room on, and the controllers of other folders it calls.
    struct Peers {
        MessagePopups& popupManager;
        SushiBookDoor& sushiBook;
        AdRequests& adController;
        PetNameLabel& settings;
    };
    PetMode(GameContext& context, SceneHub& gameManager, ui::Node& page, Peers peers);
    ~PetMode();

    // The start handler's pet steps: the flags, the worn skin and the pet from the save data,
    // then the saved grains.
    void loadFlags(const SavedState& saved);
    void loadPet(const SavedState& saved);
    void createSavedGrains();
    void loadBackground(const SavedState& saved);
    // Per frame once the start handler has finished: the respawn rule and the grain display.
    void Update();
    // The naming field; returns true when it used the input.
    bool frame(const InputFrame& input);
    bool overlayShown() const;

    // The player enters the pet room.
    void BobblepipModeStart() override;
    void InputTextBobblepipEnter(const std::string& typed) override;
    const std::string& petName() const override { return state.myName; }
    std::string shownPetName() const override;
    ui::Vec3 speechAnchor() const override;

    int skinCount() const;
    int backgroundCount() const;

    GameContext& context;
    SceneHub& gameManager;
    MessagePopups& popupManager;
    SushiBookDoor& sushiBook;
    AdRequests& adController;
    PetNameLabel& settings;
    PetState state;
    std::unique_ptr<PetRoom> room;
    std::unique_ptr<Bobblepip> bobblepip;
    std::unique_ptr<RiceGrains> grains;
    std::unique_ptr<Rewards> rewards;
    std::unique_ptr<Moods> moods;
    std::unique_ptr<Wardrobe> wardrobe;
    std::unique_ptr<Backgrounds> backgrounds;

private:
    void closeStaleSpeech();
    std::weak_ptr<ui::Popup> speech_;
};

}  // namespace bp
