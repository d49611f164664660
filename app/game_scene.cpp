#include "app/game_scene.h"

#include <algorithm>
#include <limits>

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

// A replay at x2 or x4 runs everything that counts time faster.
void GameScene::frame(const InputFrame& input, float frameSeconds) {
    if (input.backReleased) back_.closeTop();
    gameManager_.handleInput(input);
    gameManager_.Update();
    advance(input, frameSeconds * tokyoManager_.replaySpeed());
}

void GameScene::elapse(const InputFrame& still, float seconds) { advance(still, seconds * tokyoManager_.replaySpeed()); }

// Everything that counts time: the board, the cursor, the advertisement time-out, the tweens.
void GameScene::advance(const InputFrame& input, float seconds) {
    tokyoManager_.frame(boardInput(input), seconds);
    cursor_.frame(input);
    gameManager_.adController->frame(seconds * tweens_.timeScale(), seconds);
    tweens_.update(seconds);
}

// While a popup covers the board, presses and keys are the popup's, not flicks. Releases still
// reach the board so it forgets a press it saw before the popup came.
InputFrame GameScene::boardInput(const InputFrame& input) const {
    if (!gameManager_.popups.anyShown()) return input;
    InputFrame covered = input;
    covered.pointerPressed = false;
    covered.leftReleased = covered.rightReleased = false;
    return covered;
}

float GameScene::secondsUntilDue() const {
    const float scale = tweens_.timeScale();
    const float adTimeOut = scale > 0 ? gameManager_.adController->secondsUntilTimeOut() / scale
                                      : std::numeric_limits<float>::infinity();
    return std::min({tweens_.secondsUntilNextCall(), tokyoManager_.secondsUntilAutoTurn(), adTimeOut}) /
           tokyoManager_.replaySpeed();
}

bool GameScene::animating() const {
    return tweens_.animating() || gameManager_.pet->changed() || tokyoManager_.isMoving ||
           (tokyoManager_.start && (!tokyoManager_.releaseSushiList.empty() || tokyoManager_.replaying()));
}

}  // namespace bp
