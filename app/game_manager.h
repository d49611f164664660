// The hub of the game scene: its controllers, the player's values they share, the start
// handler and the shell's handlers (language, names, volumes, sharing). The services, layers
// and controls every controller works with are the scene's GameContext.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data.h"
#include "context/game_context.h"
#include "book/popup_manager.h"
#include "platform/input.h"
#include "platform/ui/views.h"

namespace bp {

class TokyoManager;
class GUIManager;
class TitleMenu;
class SettingsPage;
class NameEntry;
class CreditsPage;
class TurnUprightView;
class WaitingView;
class BackendController;
class RankingView;
class AdController;
class PetMode;
class SushiBook;

class GameManager {
public:
    // The name sent to the backend is the player's name followed by these two U+3000 spaces.
    static constexpr std::string_view kNameSuffix = "\u3000\u3000";

    GameManager(GameContext& context, const Services& services, Data& data);
    ~GameManager();

    // Builds the shell's views once the board controllers exist (the scene set-up).
    void buildShell();
    // The scene's start handler.
    void Start();
    // Input for the shell's controls; returns true when one of them used it.
    bool handleInput(const InputFrame& input);
    // The per-frame handler: the pet room's grain respawn and display.
    void Update();

    // Language.
    void DeviceLanguage();
    void advanceLanguage();
    const std::string& LocaliseOther(int id) const { return context_.localiser.LocaliseOther(id); }
    const char* LocaliseFont() const { return context_.localiser.LocaliseFont(); }

    // Views and scenes.
    void WaitStart(bool start, const std::string& text);
    void notice(const std::string& text);
    void hideTitleViews();
    void showFirstInfo();
    void hideFirstInfo();
    void ConfigStart();
    // Put up the waiting view while an advertisement is prepared.
    void AdLook() { WaitStart(true, "Loading"); }
    void AdLookKome() { WaitStart(true, "Loading"); }
    // Asks the online service for a verified game, then enters the puzzle's navigation node and
    // begins it (on a local seed when none comes).
    void startPuzzleGame(bool largerStart = false);
    // Begins a puzzle at once on a local seed (the demo board, benchmarks).
    void beginLocalPuzzleGame(bool largerStart = false);
    // Shows a verified game's replay in a fresh scene; closing it comes back to the leaderboard.
    void watchReplay(const api::GameReplay& replay);
    void closeReplay();
    // Plays a verified game back in this scene (the start of a scene that watchReplay loaded).
    void startReplay(const api::GameReplay& replay);
    bool overlayShown() const;
    void LoadScene() { reloadRequested_ = true; }
    bool reloadRequested() const { return reloadRequested_; }

    // Player name, volumes, sharing.
    std::string savedUserName() const;
    // Whether the online service would refuse the typed name as a display name; if so the
    // player is told why, and the name is neither saved nor sent.
    bool refusesName(const std::string& typed);
    void confirmUserName(const std::string& typed);
    void acceptFirstName(const std::string& typed);
    void completeFirstRun();
    void showUserName(const std::string& name);
    void applyAndSaveVolumes();
    // A short vibration, felt only where the device has one, the setting allows it and sound
    // effects are on.
    void vibrate(int milliseconds);
    void setVibration(bool on);
    void Twitter();

    // Writes of the board's persisted values.
    void saveTryCount();
    void saveIsFirstInfo();
    void saveHighScore();
    void saveHousyu();
    void saveIsNewPop(bool value);
    void saveReached(const std::array<bool, rules::kSushiCount>& reached);

    Data& dataManager;
    int& LANGUAGE;
    ui::NavigationGraph& graphController;
    PopupManager popupManager;
    TokyoManager* tokyoManager = nullptr;
    GUIManager* gUIManager = nullptr;
    std::unique_ptr<TitleMenu> titleMenu;
    std::unique_ptr<SettingsPage> settings;
    std::unique_ptr<NameEntry> nameEntry;
    std::unique_ptr<CreditsPage> credits;
    std::unique_ptr<WaitingView> waiting;
    std::unique_ptr<TurnUprightView> turnUpright;
    std::unique_ptr<BackendController> backendController;
    std::unique_ptr<RankingView> ranking;
    std::unique_ptr<AdController> adController;
    std::unique_ptr<SushiBook> sushiBook;
    std::unique_ptr<PetMode> pet;

    // Saved state copied in at start.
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

private:
    GameContext& context_;
    void buildStartPage();
    void buildPetRoomPage();
    void reportDamagedSave();
    void beginPuzzleGame(bool largerStart);
    std::optional<int> forcedLanguage_;
    AdClientFactory adClients_;
    bool reloadRequested_ = false;
    bool askingForGame_ = false;
};

}  // namespace bp
