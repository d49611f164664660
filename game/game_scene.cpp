#include "game/game_scene.h"

#include <algorithm>
#include <limits>

namespace bp {

InputFrame stillPointer(const InputFrame& last) {
    InputFrame still;
    still.pointerHeld = last.pointerHeld;
    still.pointerX = last.pointerX;
    still.pointerY = last.pointerY;
    return still;
}

GameScene::GameScene(Services services, Data& data)
    : context_(services, scene_, tweens_),
      gameManager_(context_, services, data,
                   {popupManager_, backendController_, tokyoManager_, gUIManager_, titleMenu_, pet_, settings_,
                    nameEntry_, ranking_, adController_, waiting_, sushiBook_, turnUpright_}),
      popupManager_(context_),
      backendController_(context_, services.backend, data.online),
      tokyoManager_(context_, gameManager_, gUIManager_, popupManager_, backendController_),
      gUIManager_(context_, gameManager_, tokyoManager_, sushiBook_, adController_),
      cursor_(scene_),
      titleMenu_(context_, gameManager_, pet_),
      pet_(context_, gameManager_, titleMenu_.page(TitleMenu::kPetPage),
           {popupManager_, sushiBook_, adController_, settings_}),
      settings_(context_, gameManager_, titleMenu_.page(TitleMenu::kSettingsPage), pet_),
      credits_(context_, titleMenu_.page(TitleMenu::kCreditsPage)),
      nameEntry_(context_, gameManager_, titleMenu_),
      ranking_(context_, gameManager_, backendController_),
      adController_(context_, services.adClients(context_)),
      waiting_(context_),
      sushiBook_(context_, gameManager_, popupManager_, tokyoManager_),
      turnUpright_(context_),
      back_(*this) {
    gameManager_.buildShell();
}

GameScene::~GameScene() { tweens_.killAll(); }

void GameScene::start() { gameManager_.Start(); }

void GameScene::frame(const InputFrame& input, float frameSeconds) {
    if (input.backReleased) back_.closeTop();
    gameManager_.handleInput(input);
    gameManager_.Update();
    advanceBy(input, frameSeconds);
}

void GameScene::elapse(const InputFrame& still, float seconds) { advanceBy(still, seconds); }

// A replay at x2 or x4 runs everything that counts time faster. It plays its events as the
// board's own timing brings them, one kind per step at most, so a long frame is cut into
// steps; in one step of half a second, x1, x2 and x4 would all play one event a frame.
void GameScene::advanceBy(const InputFrame& input, float seconds) {
    if (!tokyoManager_.replaying()) return advance(input, seconds);
    constexpr float kReplayStepSeconds = 1.0f / 60.0f;
    float left = seconds * tokyoManager_.replaySpeed();
    InputFrame stepInput = input;
    do {
        const float step = std::min(left, kReplayStepSeconds);
        advance(stepInput, step);
        stepInput = stillPointer(input);
        left -= step;
    } while (left > 0);
}

// Everything that counts time: the board, the cursor, the advertisement time-out, the tweens.
void GameScene::advance(const InputFrame& input, float seconds) {
    tokyoManager_.frame(boardInput(input), seconds);
    cursor_.frame(input);
    adController_.frame(seconds * tweens_.timeScale(), seconds);
    tweens_.update(seconds);
}

// While a popup covers the board, presses and keys are the popup's, not flicks. Releases still
// reach the board so it forgets a press it saw before the popup came.
InputFrame GameScene::boardInput(const InputFrame& input) const {
    if (!context_.popups.anyShown() && !turnUpright_.shown()) return input;
    InputFrame covered = input;
    covered.pointerPressed = false;
    covered.leftReleased = covered.rightReleased = false;
    return covered;
}

float GameScene::secondsUntilDue() const {
    const float scale = tweens_.timeScale();
    const float adTimeOut =
        scale > 0 ? adController_.secondsUntilTimeOut() / scale : std::numeric_limits<float>::infinity();
    return std::min({tweens_.secondsUntilNextCall(), tokyoManager_.secondsUntilAutoTurn(), adTimeOut}) /
           tokyoManager_.replaySpeed();
}

bool GameScene::animating() const {
    return tweens_.animating() || tokyoManager_.isMoving ||
           (tokyoManager_.start && (!tokyoManager_.releaseSushiList.empty() || tokyoManager_.replaying()));
}

}  // namespace bp
