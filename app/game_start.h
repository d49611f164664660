// What the desktop and the browser start-ups share: the advertisement clients a scene gets and
// the shortcut of self-play and the demo board past the first-run views.
#pragma once

#include "app/game_manager.h"
#include "app/game_scene.h"

namespace bp {

// House advertisements, or with `noAds` none (every request ends in its time-out).
AdClientFactory adClientFactory(bool noAds);

// Closes the first-run name view, begins a game and closes the first-play view.
void playStraightAway(GameScene& scene);

}  // namespace bp
