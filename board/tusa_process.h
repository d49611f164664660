// One piece on the board as the player sees it: its picture, appearing animation, merge
// bounce, top-rank glow and slide. The piece's rules state lives in rules::Board.
#pragma once

#include "board/rules/puzzle.h"
#include "platform/tween/tween.h"
#include "platform/ui/node.h"

namespace bp {

class SceneHub;
class TokyoManager;
struct GameContext;

class TUsaProcess {
public:
    static constexpr float kPictureUnits = 2.2f;  // world size of a piece picture at scale 1

    TUsaProcess(GameContext& context, SceneHub& gameManager, TokyoManager& tokyoManager, rules::PieceId id,
                ui::Node& parent);
    ~TUsaProcess();
    TUsaProcess(const TUsaProcess&) = delete;
    TUsaProcess& operator=(const TUsaProcess&) = delete;

    // Sets up a new piece at its cell with the appearing animation.
    void Init(int gridX, int gridY, int kind);
    // Shows the picture of the piece's kind at `rank`, limited to the top picture.
    void ApplySprite_(int rank);
    // Merge bounce and the new picture.
    void ApplySprite(int rank);
    void SlidingSpritePos(float progress);
    void beginSlide(ui::Vec3 from, ui::Vec3 to);
    void showParticle(bool on);

    rules::PieceId id() const { return id_; }
    const ui::NodePtr& node() const { return node_; }

private:
    GameContext& context_;
    SceneHub& gameManager_;
    TokyoManager& tokyoManager_;
    rules::PieceId id_;
    int kind_ = 0;
    ui::NodePtr node_;
    ui::NodePtr particle_;
    ui::Vec3 fromSpritePos_{}, toSpritePos_{};
};

}  // namespace bp
