// The leaderboard view: the first 100 places of the score statistic, crowns and gold for the
// first four, and, when the player is not among them, the player's own place under the list.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/ui/views.h"

namespace bp {

class GameManager;

// One row of the list.
struct RankingNode {
    ui::NodePtr root, kanmuri, nameText, pointText, noText;
    void Change(int _no, const std::string& _name, int _point);
};

class RankingView {
public:
    static constexpr ui::Color kHighlight{0.7f, 0.5f, 0.2f, 1};
    static constexpr float kRowHeight = 86;

    explicit RankingView(GameManager& gameManager);

    void RankingOpen();
    void RankingNode(int _no, const std::string& _name, int _point);
    void ownPlace(int _no, const std::string& _name, int _point);
    void BookClose();
    void close();
    bool shown() const { return view_.shown(); }
    // Scrolls the list by drags; returns true when it used the input.
    bool frame(const InputFrame& input);

    const std::vector<bp::RankingNode>& rows() const { return rows_; }
    const bp::RankingNode* ownRow() const { return own_.empty() ? nullptr : &own_.front(); }

private:
    bp::RankingNode makeRow(int _no, const std::string& _name, int _point);
    void layout();

    GameManager& gameManager_;
    ui::NodePtr root_, rankingSpace_, ownSpace_;
    ui::View view_;
    std::vector<bp::RankingNode> rows_, own_;
    float scroll_ = 0;
    bool dragging_ = false;
    float dragY_ = 0;
};

}  // namespace bp
