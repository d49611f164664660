#include "pet/bobblepip.h"

#include <algorithm>

#include "kit/format.h"
#include "kit/ui_kit.h"
#include "savedata/save_keys.h"
#include "content/content_tables.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/backgrounds.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "pet/rewards.h"
#include "pet/rice_grains.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

// Parts switched on from level 2. Slot 2 is left out because BobblepipStatePrint decides it from
// the worn skin, and slot 6 because it waits for level 5.
constexpr std::array kGrownSlots{0, 1, 3, 4, 5};
constexpr int kSkinSlot = 2, kCrownSlot = 6, kCrownLevel = 5;
constexpr int kDeathText = 7;

}  // namespace

Bobblepip::Bobblepip(PetMode& pet) : pet_(pet), context_(pet.context) {}

bool Bobblepip::named() const { return pet_.state.myName != keys::kPlaceholderName; }

// The save keeps the placeholder as the mark of a pet without a name; players read a hint.
std::string Bobblepip::shownPetName() const {
    return named() ? pet_.state.myName : context_.localiser.fixed(FixedText::PetUnnamed);
}

void Bobblepip::BobblepipModeStart() {
    if (!named()) {
        InputTextEnterBobblepip_First();
        pet_.room->bobblepipName->show();
    }
    BobblepipStatePrint();
    if (pet::neglect(pet_.state, context_.clock.nowUtc()) >= pet::kDeathNeglect) Die();
    pet_.backgrounds->BgChange();
}

void Bobblepip::BobblepipStatePrint() {
    const PetState& state = pet_.state;
    PetRoom& room = *pet_.room;
    auto& localiser = context_.localiser;
    pet_.rewards->showGiftPanel(true);
    pet_.grains->PritnKome();
    localiser.write(*room.myNameText, shownPetName());
    localiser.write(*room.myLvText, formatN0(state.myLevel));
    localiser.write(*room.myExText, formatN0(state.myEx) + "/" + formatN0(state.myExMax));
    room.haveText->txt().font = localiser.LocaliseFont();
    room.myBar->img().fillAmount =
        std::clamp(static_cast<float>(static_cast<double>(state.myEx) / static_cast<double>(state.myExMax)), 0.0f, 1.0f);
    room.bobblepipRect->localScale = {state.mySize, state.mySize, 0};
    auto& skin = room.bobblepipPart[kSkinSlot];
    skin->active = state.myKisekae != 0;
    if (skin->active) room.partPicture(kSkinSlot).picture = content::ContentTables::skinPicture(state.myKisekae - 1);
    showParts(state.myLevel);
}

// From level 2 on, slots 9 to 12 are left alone, so a redraw does not cut short the marks of a
// running reaction.
void Bobblepip::showParts(int level) {
    PetRoom& room = *pet_.room;
    if (level <= 1) {
        room.bobblepipImg->img().picture = "pet/body_1";
        for (auto& part : room.bobblepipPart) part->active = false;
        return;
    }
    room.bobblepipImg->img().picture = "pet/body_2";
    for (int slot : kGrownSlots) room.bobblepipPart[static_cast<std::size_t>(slot)]->active = true;
    room.bobblepipPart[kCrownSlot]->active = level >= kCrownLevel;
    room.bobblepipPart[7]->active = false;
    room.bobblepipPart[8]->active = false;
}

void Bobblepip::Eff() {
    Sequence check;
    check.appendInterval(kGrowthDelaySeconds)
        .appendCallback([this] {
            context_.audio.playSe("SE/gan");
            bounce();
        })
        .appendInterval(kTestDelaySeconds)
        .appendCallback([this] { levelUpIfDue(); });
    context_.tweens.play(std::move(check));
}

// The bounce ends at the size of its end, not of its start: a level-up in between grows the pet.
void Bobblepip::bounce() {
    const auto& rect = pet_.room->bobblepipRect;
    const float size = pet_.state.mySize;
    Sequence bounce;
    bounce.append(ui::scaleTo(rect, {size + kBounceGrowth, size + kBounceGrowth, 0}, kBounceSeconds))
        .append(ui::scaleTo(rect, {size, size, 0}, kBounceSeconds))
        .appendCallback([this] {
            const float now = pet_.state.mySize;
            pet_.room->bobblepipRect->localScale = {now, now, 0};
        })
        .bindTo(rect->lifetime());
    context_.tweens.play(std::move(bounce));
}

void Bobblepip::levelUpIfDue() {
    PetState& state = pet_.state;
    if (!pet::levelUpIfDue(state, pet_.skinCount())) return;
    context_.audio.playSe("SE/max");
    pet_.room->flash(pet_.room->bobblepipEff, kEffectSeconds);
    SaveStore& store = context_.store;
    save(store, keys::myEx, state.myEx);
    save(store, keys::myExMax, state.myExMax);
    save(store, keys::mySize, state.mySize);
    save(store, keys::myLevel, state.myLevel);
    BobblepipStatePrint();
    pet_.rewards->Housyu();
}

void Bobblepip::Die() {
    auto& localiser = context_.localiser;
    localiser.write(*pet_.room->statusText, localiser.LocaliseOther(kDeathText));
    pet_.room->bobblepipName->show();
    PetState& state = pet_.state;
    pet::reset(state);
    InputTextEnterBobblepip_First();
    SaveStore& store = context_.store;
    save(store, keys::mySize, state.mySize);
    save(store, keys::myName, state.myName);
    save(store, keys::myLevel, state.myLevel);
    save(store, keys::myEx, state.myEx);
    save(store, keys::myExMax, state.myExMax);
    BobblepipStatePrint();
}

void Bobblepip::InputTextEnterBobblepip_First() {
    const std::string shown = shownName(pet_.state.myName);
    context_.localiser.write(*pet_.room->nameInputBobblepip_, shown);
    pet_.settings.showPetName(shown);
}

void Bobblepip::InputTextEnterBobblepip_First_() {
    PetRoom& room = *pet_.room;
    room.inputFieldBobblepip_->blur();
    const std::string typed = room.inputFieldBobblepip_->text();
    PetState& state = pet_.state;
    SaveStore& store = context_.store;
    state.myName = typed;
    save(store, keys::myName, state.myName);
    room.nameInputBobblepip_->txt().text = typed;
    room.bobblepipName->hide();
    stampNamingTime();
    BobblepipStatePrint();
}

// A rename keeps the naming time; the first name of an unnamed pet starts it, as the naming
// view does, so neglect is measured the same way whichever field named the pet.
void Bobblepip::InputTextBobblepipEnter(const std::string& typed) {
    const bool naming = !named();
    pet_.state.myName = typed;
    save(context_.store, keys::myName, pet_.state.myName);
    if (naming && named()) stampNamingTime();
}

void Bobblepip::stampNamingTime() {
    pet_.state.myStartTime = context_.clock.nowUtc();
    save(context_.store, keys::myStartTime, *pet_.state.myStartTime);
}

}  // namespace bp
