#include "pet/rewards.h"

#include "savedata/save_keys.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "pet/rice_grains.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr int kNoGiftsMessage = 21;
constexpr float kPulseScale = 1.08f;

}  // namespace

Rewards::Rewards(PetMode& pet) : pet_(pet), context_(pet.context) {}

void Rewards::Present() {
    SceneHub& gameManager = pet_.gameManager;
    PetState& state = pet_.state;
    if (gameManager.housyu <= 0) {
        pet_.popupManager.PopMess(kNoGiftsMessage);
        return;
    }
    const int room = pet::MaxKometubu - state.myKometubuCount;
    for (int made = 0; made < room && gameManager.housyu > 0; ++made) {
        pet_.grains->KometubuCriate(false);
        state.myKometubuCount += 1;
        gameManager.housyu -= 1;
    }
    gameManager.saveHousyu();
    save(context_.store, keys::myKometubuCount, state.myKometubuCount);
    showGiftPanel(false);
}

void Rewards::KomeHousyu() {
    PetState& state = pet_.state;
    context_.audio.playSe("SE/getnigiri");
    while (state.myKometubuCount < pet::MaxKometubu) {
        state.myKometubuCount += 1;
        pet_.grains->KometubuCriate(true);
    }
    save(context_.store, keys::myKometubuCount, state.myKometubuCount);
    pet_.room->AdKometubu->active = false;
}

void Rewards::Housyu() {
    PetState& state = pet_.state;
    const auto locked = pet::firstLocked(state.kisekae);
    if (!locked) return;
    state.kisekae[static_cast<std::size_t>(*locked)] = true;
    save(context_.store, keys::kisekae, state.kisekae);
    pet_.popupManager.PopKiseake(*locked);
}

void Rewards::showGiftPanel(bool animate) {
    PetRoom& room = *pet_.room;
    const int housyu = pet_.gameManager.housyu;
    room.showGiftCount(housyu);
    room.housyuTable->active = housyu >= 1;
    animating_ = housyu >= 1 && animate;
    // A breath still running picks up the new animating_ value when it ends; starting another here
    // would put two sequences on the same scale.
    if (animating_ && !pulsing_) pulse();
}

bool Rewards::buttonAnimating() const { return animating_; }

// The gift button breathes while gifts wait and there is room for them.
void Rewards::pulse() {
    const auto& button = pet_.room->housyuButton;
    pulsing_ = true;
    Sequence breath;
    breath.append(ui::scaleTo(button, kPulseScale, kPulseSeconds / 2))
        .append(ui::scaleTo(button, 1, kPulseSeconds / 2))
        .appendCallback([this] {
            pulsing_ = false;
            if (animating_ && pet_.room->housyuButton->activeInHierarchy()) pulse();
        })
        .bindTo(button->lifetime());
    context_.tweens.play(std::move(breath));
}

}  // namespace bp
