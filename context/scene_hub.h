// GameManager as the controllers see it: the player's values they read and write, and the
// shell's handlers they call. Declared below the controllers so that none of them includes the
// hub that wires them; GameManager is the one implementation.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/model.h"
#include "board/rules/puzzle.h"
#include "context/data.h"

namespace bp {

class SceneHub {
public:
    // The name sent to the backend is the player's name followed by these two U+3000 spaces.
    static constexpr std::string_view kNameSuffix = "\u3000\u3000";

    SceneHub(Data& data, int& language) : dataManager(data), LANGUAGE(language) {}
    SceneHub(const SceneHub&) = delete;
    SceneHub& operator=(const SceneHub&) = delete;

    // Language.
    virtual void advanceLanguage() = 0;
    virtual const std::string& LocaliseOther(int id) const = 0;

    // Views and scenes.
    virtual void WaitStart(bool start, const std::string& text) = 0;
    virtual void notice(const std::string& text) = 0;
    // A notice that runs `then` once it has gone.
    virtual void notice(const std::string& text, std::function<void()> then) = 0;
    virtual void hideTitleViews() = 0;
    virtual void showFirstInfo() = 0;
    virtual void hideFirstInfo() = 0;
    virtual void ConfigStart() = 0;
    virtual void AdLook() = 0;
    virtual void AdLookKome() = 0;
    virtual void startPuzzleGame(bool largerStart = false) = 0;
    virtual void watchReplay(const api::GameReplay& replay) = 0;
    virtual void closeReplay() = 0;
    virtual bool overlayShown() const = 0;
    virtual void LoadScene() = 0;

    // Player name, volumes, sharing.
    virtual std::string savedUserName() const = 0;
    virtual bool refusesName(const std::string& typed) = 0;
    virtual void confirmUserName(const std::string& typed) = 0;
    virtual void acceptFirstName(const std::string& typed) = 0;
    virtual void completeFirstRun() = 0;
    // Copies the confirmed name into the name texts once the first run is done.
    virtual void FirstNameEnd() = 0;
    virtual void showUserName(const std::string& name) = 0;
    virtual void applyAndSaveVolumes() = 0;
    virtual void vibrate(int milliseconds) = 0;
    virtual void setVibration(bool on) = 0;
    virtual void Twitter() = 0;

    // Writes of the board's persisted values.
    virtual void saveTryCount() = 0;
    virtual void saveIsFirstInfo() = 0;
    virtual void saveHighScore() = 0;
    virtual void saveHousyu() = 0;
    virtual void saveIsNewPop(bool value) = 0;
    virtual void saveReached(const std::array<bool, rules::kSushiCount>& reached) = 0;

    Data& dataManager;
    int& LANGUAGE;
    std::vector<std::string> bobblepipSp;  // piece pictures, kind * 6 + rank
    std::string USER_NAME;                 // with the two spaces once confirmed in this scene
    int highScore = 0;
    int tryCount = 0;
    int housyu = 0;
    int MONEY = 0;
    float BGMVol = 0.5f, SEVol = 0.5f;
    bool vibrationOn = true;  // the setting; sound effects turned off silence it too
    bool isFirstInfo = false;
    bool isFirstName = false;
    bool start = false;

protected:
    ~SceneHub() = default;
};

}  // namespace bp
