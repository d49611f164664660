// The game scene: its scene graph, animations and controllers, made anew on every reload so
// that everything timed dies with the scene that started it. The scene owns every controller,
// as the engine's scene owns its objects; each is handed the context and the references it
// calls at construction, and the hub wires the rest.
#pragma once

#include <memory>

#include "ads/ad_controller.h"
#include "game/back_navigation.h"
#include "game/game_manager.h"
#include "shell/credits_page.h"
#include "shell/name_entry.h"
#include "shell/settings_page.h"
#include "shell/title_menu.h"
#include "shell/turn_upright_view.h"
#include "shell/waiting_view.h"
#include "board/cursor_controller.h"
#include "board/gui_manager.h"
#include "board/tokyo_manager.h"
#include "book/popup_manager.h"
#include "book/sushi_book.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "pet/pet_mode.h"
#include "platform/core/input.h"

namespace bp {

// The pointer as it stood, with none of a frame's presses, releases, keys or text.
InputFrame stillPointer(const InputFrame& last);

class GameScene {
public:
    GameScene(Services services, Data& data);
    ~GameScene();

    void start();
    void frame(const InputFrame& input, float frameSeconds);
    // Time that passed while the loop waited for input: what counts time catches up (delayed
    // calls, time-outs), nothing handles input. `still` holds the pointer as it stood.
    void elapse(const InputFrame& still, float seconds);

    // Whether the next frame must run without waiting for input.
    bool animating() const;
    // Real seconds until something timed comes due without input: a delayed call, the debug
    // auto-play's turn, an advertisement's time-out (infinity when nothing is pending).
    float secondsUntilDue() const;
    bool reloadRequested() const { return gameManager_.reloadRequested(); }

    ui::Scene& scene() { return scene_; }
    TweenEngine& tweens() { return tweens_; }
    GameContext& context() { return context_; }
    GameManager& gameManager() { return gameManager_; }
    TokyoManager& tokyoManager() { return tokyoManager_; }
    GUIManager& gUIManager() { return gUIManager_; }
    PopupManager& popupManager() { return popupManager_; }
    BackendController& backendController() { return backendController_; }
    TitleMenu& titleMenu() { return titleMenu_; }
    PetMode& pet() { return pet_; }
    SettingsPage& settings() { return settings_; }
    CreditsPage& credits() { return credits_; }
    NameEntry& nameEntry() { return nameEntry_; }
    RankingView& ranking() { return ranking_; }
    AdController& adController() { return adController_; }
    WaitingView& waiting() { return waiting_; }
    SushiBook& sushiBook() { return sushiBook_; }
    TurnUprightView& turnUpright() { return turnUpright_; }
    BackNavigation& back() { return back_; }

private:
    InputFrame boardInput(const InputFrame& input) const;
    // Runs `seconds` of real time; a replay runs them at its speed, in steps of at most a
    // 60 Hz frame, so it keeps its pace at any frame rate.
    void advanceBy(const InputFrame& input, float seconds);
    void advance(const InputFrame& input, float seconds);

    // Declaration order is destruction order in reverse: controllers go first, then the
    // animations that may still hold pieces, then the scene graph they all point into. It is
    // construction order too: the hub first (it holds only references), then the board, then
    // the title pages in the order they are laid over one another. A controller may be handed
    // one declared after it; none calls another before the start handler.
    ui::Scene scene_;
    TweenEngine tweens_;
    GameContext context_;
    GameManager gameManager_;
    PopupManager popupManager_;
    BackendController backendController_;
    TokyoManager tokyoManager_;
    GUIManager gUIManager_;
    CursorController cursor_;
    TitleMenu titleMenu_;
    PetMode pet_;
    SettingsPage settings_;
    CreditsPage credits_;
    NameEntry nameEntry_;
    RankingView ranking_;
    AdController adController_;
    WaitingView waiting_;
    SushiBook sushiBook_;
    TurnUprightView turnUpright_;
    BackNavigation back_;
};

}  // namespace bp
