// The sushi book: every piece in piece order, reached ones in colour on their kind's plate and
// the others as black silhouettes, under a heading that counts the reached ones. The one list
// of temporary interface nodes (book entries, skin and background nodes) lives here too.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/views.h"

namespace bp {

class GameManager;
struct GameContext;

class SushiBook {
public:
    static constexpr int kColumns = 6;
    static constexpr float kEntryWidth = 96, kEntryHeight = 106;

    SushiBook(GameContext& context, GameManager& gameManager);

    void BookOpen();
    // Destroys every node of nodeList and empties it.
    void BookClose();
    // The tap on a sushi entry anywhere (book, new-sushi strip, collection list): the popup
    // of a reached piece.
    void Touch(int id);
    bool shown() const { return view_->shown(); }
    // Closes the book's view and its entries.
    void close();

    std::vector<ui::NodePtr> nodeList;
    ui::NodePtr menuText, nodeSpace;

private:
    GameContext& context_;
    GameManager& gameManager_;
    std::unique_ptr<ui::View> view_;
};

}  // namespace bp
