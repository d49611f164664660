// What the desktop and the browser start-ups share: the advertisement clients a scene gets and
// the shortcut of self-play and the demo board past the first-run views.
#pragma once

#include "game/game_manager.h"
#include "game/game_scene.h"

namespace bp {

// House advertisements, or with `noAds` none (asking for one says at once that none is available).
AdClientFactory adClientFactory(bool noAds);

// Closes the first-run name view and begins a game: on a local seed when `localSeed` (a board
// set up by hand begins at once), else on one asked of the online service.
void playStraightAway(GameScene& scene, bool localSeed);

// Automation never waits on the first-play view: it is closed once the game has begun (a game
// asked of the online service begins when it comes).
void closeFirstInfoOnceBegun(GameScene& scene);

}  // namespace bp
