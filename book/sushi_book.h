// The sushi book: every piece in piece order, reached ones in colour on their kind's plate and
// the others as black silhouettes, under a heading that counts the reached ones. The one list
// of temporary interface nodes (book entries, skin and background nodes) lives here too.
#pragma once

#include <memory>
#include <vector>

#include "context/peers.h"
#include "platform/ui/views.h"

namespace bp {

class SceneHub;
class PopupManager;
class BoardProgress;
struct GameContext;

class SushiBook : public SushiBookDoor {
public:
    static constexpr int kColumns = 6;
    static constexpr float kEntryWidth = 96, kEntryHeight = 106;

    SushiBook(GameContext& context, SceneHub& gameManager, PopupManager& popupManager, BoardProgress& tokyoManager);

    void BookOpen() override;
    // Destroys every node of nodeList and empties it.
    void BookClose() override;
    // The tap on a sushi entry anywhere (book, new-sushi strip, collection list): the popup
    // of a reached piece.
    void Touch(int id) override;
    bool shown() const { return view_->shown(); }
    // Closes the book's view and its entries.
    void close();

    std::vector<ui::NodePtr> nodeList;
    std::vector<ui::NodePtr>& sharedNodeList() override { return nodeList; }
    ui::NodePtr menuText, nodeSpace;

private:
    GameContext& context_;
    SceneHub& gameManager_;
    PopupManager& popupManager_;
    BoardProgress& tokyoManager_;
    std::unique_ptr<ui::View> view_;
};

}  // namespace bp
