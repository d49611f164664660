#include "game/back_navigation.h"

#include "game/game_scene.h"

namespace bp {
namespace {

bool onTitlePageOtherThanFirst(GameScene& scene) {
    TitleMenu& titleMenu = scene.titleMenu();
    return !scene.tokyoManager().isGameStart && titleMenu.view != 0 && titleMenu.titleView(titleMenu.view).shown();
}

}  // namespace

bool BackNavigation::anythingOpen() const {
    return scene_.context().popups.anyShown() || scene_.ranking().shown() || scene_.sushiBook().shown() ||
           scene_.gUIManager().firstInfoView->shown() || scene_.nameEntry().view().shown() ||
           onTitlePageOtherThanFirst(scene_);
}

bool BackNavigation::closeTop() {
    ui::Popups& popups = scene_.context().popups;
    if (popups.anyShown()) {
        popups.closeCurrent();
    } else if (scene_.ranking().shown()) {
        scene_.ranking().close();
    } else if (scene_.sushiBook().shown()) {
        scene_.sushiBook().close();
    } else if (scene_.gUIManager().firstInfoView->shown()) {
        scene_.tokyoManager().FirstInfoClose();
    } else if (scene_.nameEntry().view().shown()) {
        scene_.nameEntry().FirstNameClose();
    } else if (onTitlePageOtherThanFirst(scene_)) {
        scene_.titleMenu().NodeChange(0);
    } else {
        return false;
    }
    return true;
}

}  // namespace bp
