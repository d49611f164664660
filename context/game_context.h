// What the game scene's controllers work with besides one another: the platform's services,
// the content tables, the scene graph with its layers and animations, the shell's controls and
// the saved state read at start. The scene makes one and hands it to every controller.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "localisation/localiser.h"
#include "savedata/saved_state.h"
#include "context/game_content.h"
#include "platform/core/audio.h"
#include "platform/core/clock.h"
#include "platform/core/desktop.h"
#include "platform/random/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/buttons.h"
#include "platform/ui/scene.h"
#include "platform/ui/views.h"

namespace bp {

class SaveStore;
class BackendClient;
class AdClient;
struct GameContext;

using AdClientFactory = std::function<std::unique_ptr<AdClient>(GameContext&)>;

// What outlives a scene reload besides Data: storage, audio, time, randomness and content.
struct Services {
    SaveStore& store;
    Audio& audio;
    Random& random;
    const Clock& clock;
    Desktop& desktop;
    const GameContent& content;
    BackendClient& backend;
    AdClientFactory adClients;
    std::optional<int> forcedLanguage;  // a language for this run only (not saved)
};

struct GameContext {
    GameContext(const Services& services, ui::Scene& scene, TweenEngine& tweens);
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    SaveStore& store;
    Audio& audio;
    Random& random;
    const Clock& clock;
    Desktop& desktop;
    const content::SushiContent& sushi;
    const content::Links& links;
    const content::ContentTables& tables;
    ui::Scene& scene;
    TweenEngine& tweens;
    // The language number the localiser writes in; the hub's `LANGUAGE` names it.
    int language = 0;
    Localiser localiser;
    ui::Buttons buttons;
    ui::NavigationGraph navigation;
    // Below everything the board, above it the title pages, on top the popups and overlays.
    ui::NodePtr boardLayer, titleLayer, overlayLayer;
    ui::Popups popups;
    // Filled by the start handler; controllers read their start values from it.
    SavedState saved;
};

}  // namespace bp
