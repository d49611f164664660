#include "game/game_start.h"

#include "ads/house_ad_client.h"

namespace bp {

AdClientFactory adClientFactory(bool noAds) {
    return [noAds](GameContext& context) -> std::unique_ptr<AdClient> {
        if (noAds) return std::make_unique<NullAdClient>();
        return std::make_unique<HouseAdClient>(context);
    };
}

void playStraightAway(GameScene& scene, bool localSeed) {
    auto& manager = scene.gameManager();
    scene.nameEntry().view().hide(true);
    if (localSeed)
        manager.beginLocalPuzzleGame();
    else
        manager.startPuzzleGame();
    closeFirstInfoOnceBegun(scene);
}

void closeFirstInfoOnceBegun(GameScene& scene) {
    auto& board = scene.tokyoManager();
    if (board.isGameStart && !board.start) board.FirstInfoClose();
}

}  // namespace bp
