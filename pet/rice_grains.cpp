#include "pet/rice_grains.h"

#include <algorithm>
#include <cmath>

#include "kit/format.h"
#include "savedata/save_keys.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/bobblepip.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr int kOrdinaryUpgradeDraws = 50, kRareUpgradeDraws = 10;
constexpr int kLeftmost = -250, kRightmost = 250;
constexpr int kLowest = -60, kHighest = 165;
constexpr int kSteepestTurn = 80;
constexpr float kSmallest = 0.5f, kLargest = 0.8f;
constexpr float kGrainSize = 72;
constexpr double kMeterLag = 0.1;
constexpr int kCountdownText = 23, kSecondsText = 24, kFullText = 29;
constexpr float kCountdownWakeMargin = 0.02f;

}  // namespace

Kometubu::Kometubu(RiceGrains& owner, ui::NodePtr root, ui::NodePtr img)
    : grains_(owner), root_(std::move(root)), img_(std::move(img)) {}

// Erasing a grain from the list is what takes its node out of the room.
Kometubu::~Kometubu() { root_->removeFromParent(); }

void Kometubu::Init(bool rare) {
    Random& random = grains_.pet.context.random;
    const bool upgraded = random.range(0, rare ? kRareUpgradeDraws : kOrdinaryUpgradeDraws) == 0;
    tier = pet::grainTier(grains_.pet.state.myKisekae, upgraded);
    point = pet::grainPoints(tier);
    img_->img().picture = RiceGrains::grainPicture(tier);
    // Both ends included: the draw spans [0, 1] in 2^24 steps.
    const float scale = kSmallest + (kLargest - kSmallest) * std::min(1.0f, random.unit() * (1.0f + 1.0f / 16777215.0f));
    img_->localScale = {scale, scale, 0};
}

void Kometubu::Touch() {
    if (touch) return;
    touch = true;
    grains_.Kometubu(*this);
}

RiceGrains::RiceGrains(PetMode& pet) : pet(pet), context_(pet.context) {}

std::string RiceGrains::grainPicture(int tier) { return "pet/grain_tier_" + std::to_string(tier); }

void RiceGrains::KometubuCriate(bool rare) {
    auto root = ui::Node::create("kometubu");
    auto img = ui::Node::image("img", "", kGrainSize, kGrainSize);
    root->addChild(img);
    pet.room->kometubuSpace->addChild(root);
    bp::Kometubu& grain = list_.emplace_back(*this, root, img);
    grain.Init(rare);
    Random& random = context_.random;
    const int x = random.range(kLeftmost, kRightmost);
    const int y = random.range(kLowest, kHighest);
    root->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
    const int z = random.range(-kSteepestTurn, kSteepestTurn);
    context_.tweens.play(ui::rotateTo(root, static_cast<float>(z), kTurnSeconds));
    context_.buttons.add(root, bp::Kometubu::kTouchSize, bp::Kometubu::kTouchSize, [&grain] { grain.Touch(); });
}

void RiceGrains::CreateNewKometubu() {
    PetState& state = pet.state;
    state.myTime = context_.clock.nowUtc();
    save(context_.store, keys::myTime, state.myTime);
    if (state.myKometubuCount >= pet::MaxKometubu) return;
    KometubuCriate(false);
    state.myKometubuCount += 1;
    save(context_.store, keys::myKometubuCount, state.myKometubuCount);
}

void RiceGrains::respawn() {
    PetState& state = pet.state;
    if (state.myKometubuCount >= pet::MaxKometubu) return;
    auto elapsed = context_.clock.nowUtc() - state.myTime;
    while (elapsed >= pet::RESPAWN_TIME && state.myKometubuCount < pet::MaxKometubu) {
        CreateNewKometubu();
        elapsed -= pet::RESPAWN_TIME;
    }
}

void RiceGrains::PritnKome() {
    const PetState& state = pet.state;
    PetRoom& room = *pet.room;
    auto& localiser = context_.localiser;
    room.kometubuCountText->txt().text =
        formatN0(state.myKometubuCount) + "<size=15>/" + formatN0(pet::MaxKometubu) + "</size>";
    const double elapsed = std::chrono::duration<double>(context_.clock.nowUtc() - state.myTime).count();
    const double respawnSeconds = std::chrono::duration<double>(pet::RESPAWN_TIME).count();
    std::string countdown;
    if (state.myKometubuCount >= pet::MaxKometubu) {
        room.komeImage->img().fillAmount = 1;
        countdown = localiser.LocaliseOther(kFullText);
    } else {
        room.komeImage->img().fillAmount =
            static_cast<float>(std::clamp(elapsed / respawnSeconds - kMeterLag, 0.0, 1.0));
        const double left = respawnSeconds - elapsed;
        countdown = localiser.LocaliseOther(kCountdownText) + formatN0(std::llround(left)) +
                    localiser.LocaliseOther(kSecondsText);
        wakeForCountdown(left);
    }
    localiser.write(*room.kometubuSecText, countdown);
    room.komeMeter->active = isKomeMeter;
}

// The frame loop sleeps while nothing animates; wake it when the shown second changes.
void RiceGrains::wakeForCountdown(double secondsLeft) {
    auto& tweens = context_.tweens;
    if (!pet.room->kometubuSpace->activeInHierarchy() || tweens.secondsUntilNextCall() < 1.0f) return;
    const double untilNextSecond = secondsLeft - std::floor(secondsLeft - 0.5) - 0.5;
    tweens.delayedCall(static_cast<float>(untilNextSecond) + kCountdownWakeMargin, [] {});
}

void RiceGrains::Kometubu(bp::Kometubu& grain) {
    PetState& state = pet.state;
    state.myEx += grain.point;
    state.myKometubuCount -= 1;
    save(context_.store, keys::myEx, state.myEx);
    save(context_.store, keys::myKometubuCount, state.myKometubuCount);
    Sequence fly;
    fly.append(ui::moveLocal(grain.node(), {0, 0, 0}, kFlySeconds))
        .join(ui::scaleTo(grain.node(), 0, kFlySeconds).onComplete([this, g = &grain] { remove(g); }));
    context_.tweens.play(std::move(fly));
    pet.bobblepip->BobblepipStatePrint();
    pet.bobblepip->Eff();
    PritnKome();
    if (state.myLevel >= 2) pet.room->flash(pet.room->bobblepip_paku, kMouthSeconds);
}

void RiceGrains::remove(const bp::Kometubu* grain) {
    // Grains carry no id and may share a tier, so the address tells them apart.
    list_.remove_if([grain](const bp::Kometubu& g) { return &g == grain; });
}

void RiceGrains::KomeMeterTap() {
    const auto& rect = pet.room->komeMeterRect;
    Sequence flip;
    flip.append(ui::scaleTo(rect, {0, 1, 1}, kFlipSeconds))
        .appendCallback([this] {
            isKomeMeter = !isKomeMeter;
            pet.room->komeMeter->active = isKomeMeter;
        })
        .append(ui::scaleTo(rect, {1, 1, 1}, kFlipSeconds));
    context_.tweens.play(std::move(flip));
}

}  // namespace bp
