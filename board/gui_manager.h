// The interface around the board: the counting score, the next-piece display, the new-sushi
// strip with its reveal show, the turn buttons, the first-play view and the result table.
#pragma once

#include <memory>
#include <vector>

#include "platform/tween/tween.h"
#include "platform/ui/node.h"
#include "platform/ui/views.h"

namespace bp {

class SceneHub;
class TokyoManager;
class SushiBookDoor;
class AdRequests;
struct GameContext;

// One sushi entry of the new-sushi strip or of the end-of-game collection list.
struct BookNode {
    ui::NodePtr root, chara, table, levelText, badge;
    int id = 0;
};

class GUIManager {
public:
    static constexpr float nodeSize = 115;

    GUIManager(GameContext& context, SceneHub& gameManager, TokyoManager& tokyoManager, SushiBookDoor& sushiBook,
               AdRequests& adController);

    void Init();

    void ScoreAdd(int add);
    void NextKindPrint();
    void FirstNewSushiNode();
    void NewSushiNodeUpdate(int i);
    // Builds one entry of the collection list (end of game) under lastNodeSpace.
    BookNode addCollectionEntry(int i);

    // A replay's controls in place of the turn buttons and the best score: whose game it is,
    // its speed (x1, x2, x4) and the way back; and its end over the final board.
    void showReplayBar(const std::string& playerName);
    void showReplayEnded();
    // The speed control: x1, x2, x4 and round again.
    void replayFaster();

    // The board's controls give way to the result table: the flick hint goes, and the score
    // leaves the top edge to stand over the table.
    void leaveBoardForResults();

    // Shown score text: "12,345<size=100>分</size>".
    static std::string scoreLabel(int value);
    int shownScore() const { return shownScore_; }

    ui::NodePtr score;  // the score panel
    ui::NodePtr scoreText;
    ui::NodePtr nextTable, nextTableRect;
    ui::NodePtr nextIcon, nextIconRect;
    ui::NodePtr newSushiStrip, newSushiSpace, newSushiSpaceRect;
    ui::NodePtr button1, button2;
    ui::NodePtr firstInfo;
    std::unique_ptr<ui::View> firstInfoView;
    ui::NodePtr gameEndTable, sushinetaText, lastNodeSpace, lastText;
    std::vector<BookNode> newSushiNodeList;

private:
    void buildLayout();
    void buildFirstInfo();
    void buildGameEndTable();
    BookNode buildSushiEntry(int k, float size);

    GameContext& context_;
    SceneHub& gameManager_;
    TokyoManager& tokyoManager_;
    SushiBookDoor& sushiBook_;
    AdRequests& adController_;
    ui::NodePtr bestLabel_, bestText_, hint_;
    ui::NodePtr replaySpeedText_, replayEnded_;
    int shownScore_ = 0;
    TweenId scoreTween_ = 0;
    TweenId nextPunch_ = 0;
};

}  // namespace bp
