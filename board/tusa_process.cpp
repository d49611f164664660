#include "board/tusa_process.h"

#include <algorithm>

#include "board/tokyo_manager.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr float kAppearShrinkSeconds = 0.1f;
constexpr float kAppearStretchSeconds = 0.2f;
constexpr float kAppearSettleSeconds = 0.2f;
constexpr float kBounceSeconds = 0.1f;
constexpr float kGlowUnits = 4.2f;

}  // namespace

TUsaProcess::TUsaProcess(GameContext& context, SceneHub& gameManager, TokyoManager& tokyoManager, rules::PieceId id,
                         ui::Node& parent)
    : context_(context), gameManager_(gameManager), tokyoManager_(tokyoManager), id_(id) {
    node_ = ui::Node::image("peaceUsausa", "", kPictureUnits, kPictureUnits);
    particle_ = ui::Node::image("particle", "ui/glow", kGlowUnits, kGlowUnits);
    particle_->localPosition.z = 0.05f;  // just behind its piece
    particle_->active = false;
    particle_->img().color = {1.0f, 0.93f, 0.55f, 0.9f};
    node_->addChild(particle_);
    parent.addChild(node_);
}

TUsaProcess::~TUsaProcess() { node_->removeFromParent(); }

void TUsaProcess::Init(int gridX, int gridY, int kind) {
    if (kind >= 0 && kind < rules::kKindCount) kind_ = kind;
    node_->localPosition = TokyoManager::GetSpritePos(gridX, gridY);
    ApplySprite_(0);
    Sequence appear;
    appear.append(ui::scaleTo(node_, ui::Vec3{0, 0, 0}, kAppearShrinkSeconds))
        .append(ui::scaleTo(node_, ui::Vec3{0.5f, 1.5f, 0}, kAppearStretchSeconds))
        .append(ui::scaleTo(node_, ui::Vec3{1, 1, 0}, kAppearSettleSeconds))
        .join(ui::rotateWorldTo(node_, 0, kAppearSettleSeconds));
    context_.tweens.play(std::move(appear));
}

void TUsaProcess::ApplySprite_(int rank) {
    const int shown = std::clamp(rank, 0, rules::kRankCount - 1);
    node_->img().picture = gameManager_.dataManager.gameSpriteSrc.peace(kind_, shown);
}

void TUsaProcess::ApplySprite(int rank) {
    const float size = tokyoManager_.PeaceSize;
    Sequence bounce;
    bounce.append(ui::scaleTo(node_, size + 0.5f, kBounceSeconds)).append(ui::scaleTo(node_, size, kBounceSeconds));
    context_.tweens.play(std::move(bounce));
    ApplySprite_(rank);
}

void TUsaProcess::beginSlide(ui::Vec3 from, ui::Vec3 to) {
    fromSpritePos_ = from;
    toSpritePos_ = to;
}

void TUsaProcess::SlidingSpritePos(float progress) {
    node_->localPosition = ui::lerp(fromSpritePos_, toSpritePos_, progress);
}

void TUsaProcess::showParticle(bool on) { particle_->active = on; }

}  // namespace bp
