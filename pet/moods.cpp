#include "pet/moods.h"

#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr int kSpeech = 12, kAngry = 15, kNormal = 16, kGlad = 17, kNeglected = 18;
constexpr float kShakeSeconds = 0.2f;
constexpr float kSwaySeconds = 0.5f, kPawSeconds = 0.25f;
constexpr float kHopSeconds = 0.2f;

// A movement by `delta` from wherever the node stands when the tween begins.
Tween moveBy(const ui::NodePtr& node, ui::Vec3 delta, float seconds) {
    // Shared because the start and update callbacks need the same value. The raw node pointer
    // relies on the tween being bound to the node's lifetime.
    auto from = std::make_shared<ui::Vec3>();
    ui::Node* raw = node.get();
    return Tween::custom(
               seconds, [raw, from] { *from = raw->localPosition; },
               [raw, from, delta](float t) { raw->localPosition = *from + delta * t; })
        .bindTo(node->lifetime());
}

}  // namespace

Moods::Moods(PetMode& pet) : pet_(pet), context_(pet.context) {}

void Moods::BobblepipTouch() {
    const PetState& state = pet_.state;
    if (state.myLevel <= 1) {
        pet_.popupManager.PopUsa(kSpeech, kSpeechColor);
    } else if (state.myLevel == 2) {
        Ikari(kAngry);
    } else if (state.myLevel <= 4) {
        Normal(kNormal);
    } else if (state.myLevel == 5) {
        Grad(kGlad);
    } else if (pet::neglect(state, context_.clock.nowUtc()) >= pet::kAngryNeglect) {
        Ikari(kNeglected);
    } else {
        Grad(kGlad);
    }
}

bool Moods::begin(std::initializer_list<const char*> sounds, std::initializer_list<int> parts) {
    if (isMove) return false;
    isMove = true;
    for (const char* sound : sounds) context_.audio.playSe(sound);
    for (int slot : parts) pet_.room->flash(pet_.room->bobblepipPart[static_cast<std::size_t>(slot)], kMarkSeconds);
    return true;
}

void Moods::finish(int mess, ui::Color color) {
    isMove = false;
    pet_.popupManager.PopUsa(mess, color);
}

void Moods::Ikari(int mess) {
    if (!begin({"SE/bobblepip_ikari"}, {9, 10})) return;
    const auto& rect = pet_.room->bobblepipRect;
    Sequence shake;
    for (float angle : {15.0f, -10.0f, 0.0f, -10.0f, 0.0f}) shake.append(ui::rotateTo(rect, angle, kShakeSeconds));
    shake.onComplete([this, mess] { finish(mess, kAngryColor); });
    context_.tweens.play(std::move(shake));
}

void Moods::Normal(int mess) {
    if (!begin({"SE/bobblepip_hunhun"}, {11})) return;
    PetRoom& room = *pet_.room;
    const auto& rect = room.bobblepipRect;
    const auto& face = room.bobblepipPart[1];
    const auto& paw = room.bobblepipPart[5];
    Sequence sway;
    sway.insert(0, moveBy(rect, {-10, 15, 0}, kSwaySeconds).ease(Ease::InBounce))
        .insert(0, ui::rotateTo(rect, -15, kSwaySeconds))
        .insert(0, moveBy(face, {-20, 30, 0}, kSwaySeconds).ease(Ease::InBounce))
        .insert(0, ui::rotateTo(paw, 20, kPawSeconds).ease(Ease::InBounce))
        .insert(0.5f, ui::rotateTo(paw, 0, kPawSeconds).ease(Ease::InBounce))
        .insert(0.75f, moveBy(rect, {10, -15, 0}, kSwaySeconds).ease(Ease::InBounce))
        .insert(0.75f, ui::rotateTo(rect, 0, kSwaySeconds))
        .insert(0.75f, moveBy(face, {20, -30, 0}, kSwaySeconds).ease(Ease::InBounce))
        .insert(0.75f, ui::rotateTo(paw, 20, kPawSeconds).ease(Ease::InBounce))
        .insert(1.25f, ui::rotateTo(paw, 0, kPawSeconds).ease(Ease::InBounce))
        .onComplete([this, mess] { finish(mess, kNormalColor); });
    context_.tweens.play(std::move(sway));
}

void Moods::Grad(int mess) {
    if (!begin({"SE/bobblepip_grad", "SE/puyon"}, {11, 12})) return;
    PetRoom& room = *pet_.room;
    const auto& rect = room.bobblepipRect;
    const auto& part = room.bobblepipPart;
    Sequence hop;
    hop.append(ui::rotateTo(rect, -5, kHopSeconds))
        .join(moveBy(rect, {0, 100, 0}, kHopSeconds))
        .append(moveBy(rect, {0, -100, 0}, kHopSeconds))
        .join(ui::rotateTo(part[0], 35, kHopSeconds))
        .join(ui::rotateTo(part[3], -35, kHopSeconds))
        .join(ui::rotateTo(part[5], 20, kHopSeconds))
        .append(ui::rotateTo(rect, 0, kHopSeconds))
        .join(ui::rotateTo(part[0], 0, kHopSeconds))
        .join(ui::rotateTo(part[3], 0, kHopSeconds))
        .join(ui::rotateTo(part[5], 0, kHopSeconds))
        .join(moveBy(part[1], {-20, 30, 0}, kHopSeconds))
        .append(moveBy(part[1], {20, -30, 0}, kHopSeconds))
        .onComplete([this, mess] { finish(mess, kGladColor); });
    context_.tweens.play(std::move(hop));
}

}  // namespace bp
