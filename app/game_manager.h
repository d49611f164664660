// The hub of the game scene: holds the scene's services and controllers, the saved state
// the controllers share, and the handlers of the shell (views, saving, scene reloads).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/content/sushi_content.h"
#include "app/content/ui_texts.h"
#include "app/data.h"
#include "app/save/saved_state.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/scene.h"

namespace bp {

class SaveStore;
class TokyoManager;
class GUIManager;

// What outlives a scene reload besides Data: storage, audio, time, randomness and content.
struct Services {
    SaveStore& store;
    Audio& audio;
    Random& random;
    const Clock& clock;
    const content::SushiContent& sushi;
    const content::UiTexts& texts;
};

class GameManager {
public:
    GameManager(Services services, Data& data, ui::Scene& scene, TweenEngine& tweens);

    // The scene's start handler.
    void Start();

    // Shell handlers the board calls.
    void hideTitleViews();
    void showFirstInfo();
    void hideFirstInfo();
    void GoRetry();
    const std::string& fixedText(const std::string& key) const;

    void saveTryCount();
    void saveIsFirstInfo();
    void saveHighScore();
    void saveReached(const std::array<bool, rules::kSushiCount>& reached);

    bool reloadRequested() const { return reloadRequested_; }

    // Services and scene objects, shared with the controllers.
    SaveStore& store;
    Audio& audio;
    Random& random;
    const Clock& clock;
    const content::SushiContent& sushi;
    Data& dataManager;
    ui::Scene& scene;
    TweenEngine& tweens;
    TokyoManager* tokyoManager = nullptr;
    GUIManager* gUIManager = nullptr;

    // Saved state copied in at start.
    SavedState saved;
    std::vector<std::string> bobblepipSp;  // piece pictures, kind * 6 + rank
    int LANGUAGE = 0;
    int highScore = 0;
    int tryCount = 0;
    bool isFirstInfo = false;

private:
    const content::UiTexts& texts_;
    bool reloadRequested_ = false;
};

}  // namespace bp
