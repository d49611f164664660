// The game scene with the pet mode at hand: entering the pet room, tapping nodes, and the
// clock set to a time relative to the scene's start.
#pragma once

#include "savedata/save_keys.h"
#include "shell/title_menu.h"
#include "book/sushi_book.h"
#include "pet/backgrounds.h"
#include "pet/bobblepip.h"
#include "pet/moods.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "pet/rewards.h"
#include "pet/rice_grains.h"
#include "pet/wardrobe.h"
#include "tests/app/game_scene_fixture.h"

namespace bp::testing {

class PetFixture : public GameSceneFixture {
public:
    // A returning player: the title opens, not the first-run name entry.
    void openTitle() {
        save(*store, keys::isFirstName, true);
        openScene();
    }
    void enterPetRoom() {
        scene().titleMenu().NodeChange(TitleMenu::kPetPage);
        run(0.3f);
    }
    // A named pet that was fed just now.
    void saveNamedPet(const std::string& name = "Mochi") {
        save(*store, keys::myName, name);
        save(*store, keys::myTime, clock.nowUtc());
        save(*store, keys::myStartTime, clock.nowUtc());
    }

    PetMode& pet() { return scene().pet(); }
    PetState& state() { return pet().state; }
    PetRoom& room() { return *pet().room; }
    const ui::Popup* popup() { return context().popups.current().get(); }
    std::string popupName() { return popup() ? popup()->root->name : ""; }
    std::string text(const ui::NodePtr& node) { return node->txt().text; }
    bool played(const std::string& effect) {
        return std::find(audio.effects.begin(), audio.effects.end(), effect) != audio.effects.end();
    }
};

}  // namespace bp::testing
