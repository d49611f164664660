#include "app/game_scene.h"

#include "ads/ad_controller.h"
#include "pet/pet_mode.h"

namespace bp {

GameScene::GameScene(Services services, Data& data)
    : gameManager_(services, data, scene_, tweens_),
      tokyoManager_(gameManager_),
      gUIManager_(gameManager_),
      cursor_(scene_) {
    gameManager_.tokyoManager = &tokyoManager_;
    gameManager_.gUIManager = &gUIManager_;
    gameManager_.buildShell();
}

GameScene::~GameScene() { tweens_.killAll(); }

void GameScene::start() { gameManager_.Start(); }

void GameScene::frame(const InputFrame& input, float frameSeconds) {
    gameManager_.handleInput(input);
    gameManager_.Update();
    tokyoManager_.frame(input, frameSeconds);
    cursor_.frame(input);
    gameManager_.adController->frame(frameSeconds * tweens_.timeScale(), frameSeconds);
    tweens_.update(frameSeconds);
}

bool GameScene::animating() const {
    return tweens_.animating() || gameManager_.pet->changed() || tokyoManager_.isMoving || (tokyoManager_.start && !tokyoManager_.rules().announceQueue().empty());
}

}  // namespace bp
