#include "app/back_navigation.h"

#include "app/game_manager.h"
#include "app/shell/name_entry.h"
#include "app/shell/title_menu.h"
#include "board/gui_manager.h"
#include "board/tokyo_manager.h"
#include "book/sushi_book.h"
#include "online/ranking_view.h"

namespace bp {
namespace {

bool onTitlePageOtherThanFirst(const GameManager& manager) {
    return !manager.tokyoManager->isGameStart && manager.titleMenu->view != 0 &&
           manager.titleMenu->titleView(manager.titleMenu->view).shown();
}

}  // namespace

bool BackNavigation::anythingOpen() const {
    const GameManager& manager = gameManager_;
    return popups_.anyShown() || manager.ranking->shown() || manager.sushiBook->shown() ||
           manager.gUIManager->firstInfoView->shown() || manager.nameEntry->view().shown() ||
           onTitlePageOtherThanFirst(manager);
}

bool BackNavigation::closeTop() {
    GameManager& manager = gameManager_;
    if (popups_.anyShown()) {
        popups_.closeCurrent();
    } else if (manager.ranking->shown()) {
        manager.ranking->close();
    } else if (manager.sushiBook->shown()) {
        manager.sushiBook->close();
    } else if (manager.gUIManager->firstInfoView->shown()) {
        manager.tokyoManager->FirstInfoClose();
    } else if (manager.nameEntry->view().shown()) {
        manager.nameEntry->FirstNameClose();
    } else if (onTitlePageOtherThanFirst(manager)) {
        manager.titleMenu->NodeChange(0);
    } else {
        return false;
    }
    return true;
}

}  // namespace bp
