#include "pet/pet_mode.h"

#include "savedata/save_keys.h"
#include "content/content_tables.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/backgrounds.h"
#include "pet/bobblepip.h"
#include "pet/moods.h"
#include "pet/pet_room.h"
#include "pet/rewards.h"
#include "pet/rice_grains.h"
#include "pet/wardrobe.h"

namespace bp {

PetMode::PetMode(GameContext& context, SceneHub& gameManager, ui::Node& page, Peers peers)
    : context(context),
      gameManager(gameManager),
      popupManager(peers.popupManager),
      sushiBook(peers.sushiBook),
      adController(peers.adController),
      settings(peers.settings),
      room(std::make_unique<PetRoom>(*this, page)),
      bobblepip(std::make_unique<Bobblepip>(*this)),
      grains(std::make_unique<RiceGrains>(*this)),
      rewards(std::make_unique<Rewards>(*this)),
      moods(std::make_unique<Moods>(*this)),
      wardrobe(std::make_unique<Wardrobe>(*this)),
      backgrounds(std::make_unique<Backgrounds>(*this)) {}

// Defined here because the unique_ptr members need the complete controller types to delete them.
PetMode::~PetMode() = default;

void PetMode::InputTextBobblepipEnter(const std::string& typed) { bobblepip->InputTextBobblepipEnter(typed); }
std::string PetMode::shownPetName() const { return bobblepip->shownPetName(); }
ui::Vec3 PetMode::speechAnchor() const { return room->speechAnchor(); }

int PetMode::skinCount() const { return context.tables.skinCount(); }
int PetMode::backgroundCount() const { return context.tables.backgroundCount(); }

void PetMode::loadFlags(const SavedState& saved) {
    state.kisekae = saved.kisekae;
    state.getBg = saved.getBg;
}

void PetMode::loadPet(const SavedState& saved) {
    state.myKisekae = saved.myKisekae;
    state.mySize = saved.mySize;
    state.myName = saved.myName;
    state.myLevel = saved.myLevel;
    state.myEx = saved.myEx;
    state.myExMax = saved.myExMax;
    state.myKometubuCount = saved.myKometubuCount;
    state.myTime = saved.myTime;
    state.myStartTime = saved.myStartTime;
    // Read as now at every start, an absent respawn time would keep a store filled before its
    // first respawn from ever ageing: the pet could not die. It starts at the first start.
    if (!context.store.exists(keys::myTime.name)) save(context.store, keys::myTime, state.myTime);
}

void PetMode::createSavedGrains() {
    for (int i = 0; i < state.myKometubuCount; ++i) grains->KometubuCriate(false);
}

void PetMode::loadBackground(const SavedState& saved) {
    state.myBg = saved.myBg;
    state.lastLogin = saved.lastLogin;
    backgrounds->BgChange();
}

void PetMode::Update() {
    grains->respawn();
    grains->PritnKome();
    closeStaleSpeech();
}

// The speech bubble belongs to the room: it goes after a while, and at once when the room is left.
void PetMode::closeStaleSpeech() {
    auto& popups = context.popups;
    const auto& current = popups.current();
    if (!current || current->root->name != "pop_Action") return;
    if (!room->kometubuSpace->activeInHierarchy()) {
        popups.closeCurrent();
        return;
    }
    if (current == speech_.lock()) return;
    speech_ = current;
    context.tweens.delayedCall(kSpeechSeconds, [this, shown = speech_] {
        if (auto speech = shown.lock(); speech && context.popups.current() == speech) context.popups.closeCurrent();
    });
}

void PetMode::BobblepipModeStart() {
    room->hideLists();
    bobblepip->BobblepipModeStart();
}

bool PetMode::frame(const InputFrame& input) { return room->frame(input); }
bool PetMode::overlayShown() const { return room->overlayShown(); }

}  // namespace bp
