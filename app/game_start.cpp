#include "app/game_start.h"

#include "ads/house_ad_client.h"
#include "app/shell/name_entry.h"

namespace bp {

AdClientFactory adClientFactory(bool noAds) {
    return [noAds](GameManager& manager) -> std::unique_ptr<AdClient> {
        if (noAds) return std::make_unique<NullAdClient>();
        return std::make_unique<HouseAdClient>(manager);
    };
}

void playStraightAway(GameScene& scene) {
    auto& board = scene.tokyoManager();
    scene.gameManager().nameEntry->view().hide(true);
    if (!board.isGameStart) scene.gameManager().startPuzzleGame();
    if (!board.start) board.FirstInfoClose();
}

}  // namespace bp
