// The hub of the game scene: it wires the scene's controllers to one another, holds the
// player's values they share and runs the start handler and the shell's handlers (language,
// names, volumes, sharing). The scene owns every controller; the hub holds plain references.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/data.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "platform/core/input.h"
#include "platform/ui/views.h"

namespace bp {

class PopupManager;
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

// The scene's controllers, as the scene made them, for the hub to wire and call.
struct SceneControllers {
    PopupManager& popupManager;
    BackendController& backendController;
    TokyoManager& tokyoManager;
    GUIManager& gUIManager;
    TitleMenu& titleMenu;
    PetMode& pet;
    SettingsPage& settings;
    NameEntry& nameEntry;
    RankingView& ranking;
    AdController& adController;
    WaitingView& waiting;
    SushiBook& sushiBook;
    TurnUprightView& turnUpright;
};

class GameManager final : public SceneHub {
public:
    GameManager(GameContext& context, const Services& services, Data& data, SceneControllers controllers);
    ~GameManager();

    // Wires the controllers and builds the start page once they all exist (the scene set-up).
    void buildShell();
    // The scene's start handler.
    void Start();
    // Input for the shell's controls; returns true when one of them used it.
    bool handleInput(const InputFrame& input);
    // The per-frame handler: the pet room's grain respawn and display.
    void Update();

    // Language.
    void DeviceLanguage();
    void advanceLanguage() override;
    const std::string& LocaliseOther(int id) const override { return context_.localiser.LocaliseOther(id); }
    const char* LocaliseFont() const { return context_.localiser.LocaliseFont(); }

    // Views and scenes.
    void WaitStart(bool start, const std::string& text) override;
    void notice(const std::string& text) override;
    void notice(const std::string& text, std::function<void()> then) override;
    void hideTitleViews() override;
    void showFirstInfo() override;
    void hideFirstInfo() override;
    void ConfigStart() override;
    // Put up the waiting view while an advertisement is prepared.
    void AdLook() override { WaitStart(true, "Loading"); }
    void AdLookKome() override { WaitStart(true, "Loading"); }
    // Asks the online service for a verified game, then enters the puzzle's navigation node and
    // begins it (on a local seed when none comes).
    void startPuzzleGame(bool largerStart = false) override;
    // Begins a puzzle at once on a local seed (the demo board, benchmarks).
    void beginLocalPuzzleGame(bool largerStart = false);
    // Shows a verified game's replay in a fresh scene; closing it comes back to the leaderboard.
    void watchReplay(const api::GameReplay& replay) override;
    void closeReplay() override;
    // Plays a verified game back in this scene (the start of a scene that watchReplay loaded).
    void startReplay(const api::GameReplay& replay);
    bool overlayShown() const override;
    void LoadScene() override { reloadRequested_ = true; }
    bool reloadRequested() const { return reloadRequested_; }

    // Player name, volumes, sharing.
    std::string savedUserName() const override;
    // Whether the online service would refuse the typed name as a display name; if so the
    // player is told why, and the name is neither saved nor sent.
    bool refusesName(const std::string& typed) override;
    void confirmUserName(const std::string& typed) override;
    void acceptFirstName(const std::string& typed) override;
    void completeFirstRun() override;
    void FirstNameEnd() override;
    void showUserName(const std::string& name) override;
    void applyAndSaveVolumes() override;
    // A short vibration, felt only where the device has one, the setting allows it and sound
    // effects are on.
    void vibrate(int milliseconds) override;
    void setVibration(bool on) override;
    void Twitter() override;

    // Writes of the board's persisted values.
    void saveTryCount() override;
    void saveIsFirstInfo() override;
    void saveHighScore() override;
    void saveHousyu() override;
    void saveIsNewPop(bool value) override;
    void saveReached(const std::array<bool, rules::kSushiCount>& reached) override;

    ui::NavigationGraph& graphController;
    PopupManager& popupManager;
    TokyoManager* tokyoManager;
    GUIManager* gUIManager;
    BackendController* backendController;
    WaitingView* waiting;

private:
    void buildStartPage();
    void reportDamagedSave();
    void beginPuzzleGame(bool largerStart);
    GameContext& context_;
    SceneControllers controllers_;
    std::optional<int> forcedLanguage_;
    bool reloadRequested_ = false;
    bool askingForGame_ = false;
};

}  // namespace bp
