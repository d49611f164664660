// The game scene: its scene graph, animations and controllers, made anew on every reload so
// that everything timed dies with the scene that started it.
#pragma once

#include <memory>

#include "app/back_navigation.h"
#include "app/game_manager.h"
#include "board/cursor_controller.h"
#include "board/gui_manager.h"
#include "board/tokyo_manager.h"
#include "platform/input.h"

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
    BackNavigation& back() { return back_; }

private:
    InputFrame boardInput(const InputFrame& input) const;
    // Runs `seconds` of real time; a replay runs them at its speed, in steps of at most a
    // 60 Hz frame, so it keeps its pace at any frame rate.
    void advanceBy(const InputFrame& input, float seconds);
    void advance(const InputFrame& input, float seconds);

    // Declaration order is destruction order in reverse: controllers go first, then the
    // animations that may still hold pieces, then the scene graph they all point into.
    ui::Scene scene_;
    TweenEngine tweens_;
    GameContext context_;
    GameManager gameManager_;
    TokyoManager tokyoManager_;
    GUIManager gUIManager_;
    CursorController cursor_;
    BackNavigation back_{context_.popups, gameManager_};
};

}  // namespace bp
