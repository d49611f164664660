// The interface around the board: the counting score, the next-piece display, the new-sushi
// strip with its reveal show, the turn buttons and the end-of-game panel.
#pragma once

#include <vector>

#include "platform/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/buttons.h"
#include "platform/ui/node.h"

namespace bp {

class GameManager;

class GUIManager {
public:
    static constexpr float nodeSize = 115;

    explicit GUIManager(GameManager& gameManager);

    void Init();
    // Returns true when the input was used by one of the board's buttons.
    bool frame(const InputFrame& input);

    void ScoreAdd(int add);
    void NextKindPrint();
    void FirstNewSushiNode();
    void NewSushiNodeUpdate(int i);
    void hideBoardControls();
    void showGameOver(int score);

    // Shown score text: "12,345<size=100>分</size>".
    static std::string scoreLabel(int value);

    ui::NodePtr score;  // the score panel
    ui::NodePtr scoreText;
    ui::NodePtr nextTable, nextTableRect;
    ui::NodePtr nextIcon, nextIconRect;
    ui::NodePtr newSushiSpace, newSushiSpaceRect;
    ui::NodePtr button1, button2;
    ui::NodePtr gameEndTable;
    ui::NodePtr firstInfo;

    int shownScore() const { return shownScore_; }

private:
    struct SushiEntry {
        ui::NodePtr root, chara, table, levelText, badge;
    };
    void buildLayout();
    ui::NodePtr buildFirstInfo();
    ui::NodePtr buildGameEndTable();
    SushiEntry buildSushiEntry(int k);

    GameManager& gameManager_;
    ui::Buttons buttons_;
    std::vector<SushiEntry> newSushiNodeList;
    ui::NodePtr bestText_;
    ui::NodePtr finalScoreText_;
    int shownScore_ = 0;
    TweenId scoreTween_ = 0;
};

}  // namespace bp
