#include "book/popup_manager.h"

#include "app/game_manager.h"
#include "app/shell/ui_kit.h"

namespace bp {

void PopupManager::Init(GameManager& manager) {
    gameManager = &manager;
    tokyoManager = manager.tokyoManager;
}

void PopupManager::PopMess(int i) {
    m_popup = gameManager->popups.get("pop_mess");
    if (!m_popup) return;
    auto& localiser = gameManager->localiser;
    localiser.write(*m_popup->labels[0], localiser.LocaliseOther(i));
    localiser.write(*m_popup->labels[1], localiser.LocaliseOther(i + 1));
    gameManager->popups.show(m_popup);
}

void defineMessagePopup(GameManager& gameManager) {
    gameManager.popups.define("pop_mess", [&gameManager] {
        ui::Popup popup;
        popup.root = ui::Node::create("pop_mess");
        popup.root->addChild(shade(gameManager.buttons, [&gameManager] { gameManager.popups.closeCurrent(); }));
        popup.root->addChild(panel("panel", 600, 440));
        auto title = label("label0", "", 42, palette::kInk, {0, 130, 0});
        auto body = label("label1", "", 30, palette::kSoftInk, {0, 0, 0});
        body->txt().bold = false;
        popup.root->addChild(title);
        popup.root->addChild(body);
        popup.root->addChild(
            iconButton(gameManager.buttons, "close", "ui/close", 72, {250, 170, 0},
                       [&gameManager] { gameManager.popups.closeCurrent(); }));
        popup.labels = {title, body};
        return popup;
    });
}

}  // namespace bp
