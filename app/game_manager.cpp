#include "app/game_manager.h"

#include "app/save/save_keys.h"
#include "board/gui_manager.h"
#include "board/tokyo_manager.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr float kViewSeconds = 0.25f;

}  // namespace

GameManager::GameManager(Services services, Data& data, ui::Scene& scene, TweenEngine& tweens)
    : store(services.store),
      audio(services.audio),
      random(services.random),
      clock(services.clock),
      sushi(services.sushi),
      dataManager(data),
      scene(scene),
      tweens(tweens),
      texts_(services.texts) {
    for (int i = 0; i < rules::kSushiCount; ++i) bobblepipSp.push_back(content::SushiContent::piecePicture(i));
}

void GameManager::Start() {
    saved = loadSavedState(store, clock, ArrayLengths{.sushi = bobblepipSp.size()});
    LANGUAGE = saved.LANGUAGE.value_or(0);
    highScore = saved.highScore;
    tryCount = saved.tryCount;
    isFirstInfo = saved.isFirstInfo;
    audio.setBgmBaseVolume(saved.BGMVol);
    audio.setSeBaseVolume(saved.SEVol);
    tokyoManager->Init();
    gUIManager->Init();
    // The title menu is not there yet: every scene opens straight into a game.
    tokyoManager->FirstGameStart(false);
}

const std::string& GameManager::fixedText(const std::string& key) const { return texts_.text(key, LANGUAGE); }

void GameManager::hideTitleViews() {}

void GameManager::showFirstInfo() {
    auto& view = gUIManager->firstInfo;
    view->active = true;
    view->localScale = {0.6f, 0.6f, 1};
    tweens.play(ui::scaleTo(view, 1, kViewSeconds).ease(Ease::OutBack));
}

void GameManager::hideFirstInfo() {
    auto view = gUIManager->firstInfo;
    tweens.play(ui::scaleTo(view, 0, kViewSeconds * 0.6f).onComplete([weak = std::weak_ptr<ui::Node>(view)] {
        if (auto node = weak.lock()) node->active = false;
    }));
}

void GameManager::GoRetry() {
    audio.stopAllSe();
    dataManager.retry = true;
    reloadRequested_ = true;
}

void GameManager::saveTryCount() { save(store, keys::tryCount, tryCount); }
void GameManager::saveIsFirstInfo() { save(store, keys::isFirstInfo, isFirstInfo); }
void GameManager::saveHighScore() { save(store, keys::highScore, highScore); }

void GameManager::saveReached(const std::array<bool, rules::kSushiCount>& reached) {
    save(store, keys::getNigiri_, std::vector<bool>(reached.begin(), reached.end()));
}

}  // namespace bp
