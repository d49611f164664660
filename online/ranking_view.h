// The leaderboard view: the first 100 places of the score statistic, crowns and gold for the
// first four, a seal on scores of verified games (tapping one shows its replay), and, when the
// player is not among them, the player's own place under the list.
#pragma once

#include <string>
#include <vector>

#include "localisation/fixed_texts.h"
#include "platform/core/input.h"
#include "platform/ui/views.h"

namespace bp {

class SceneHub;
class BackendController;
struct GameContext;

// One row of the list.
struct RankingNode {
    ui::NodePtr root, kanmuri, nameText, pointText, noText, seal;
    std::string gameId;  // the verified game that set the score, empty otherwise
    void Change(int _no, const std::string& _name, int _point);
};

class RankingView {
public:
    static constexpr ui::Color kHighlight{0.7f, 0.5f, 0.2f, 1};
    static constexpr float kRowHeight = 86;

    RankingView(GameContext& context, SceneHub& gameManager, BackendController& backendController);

    // Drags shorter than this are taps.
    static constexpr float kTapSlopPixels = 12;

    void RankingOpen();
    // `verifiedGameId`: the verified game that set the score (its row shows the seal and opens
    // the replay), empty for an unverified score.
    void RankingNode(int _no, const std::string& _name, int _point, const std::string& verifiedGameId = {});
    void ownPlace(int _no, const std::string& _name, int _point);
    // A short line in place of the list while it has no rows (an empty board, a failed read).
    void showNote(FixedText text);
    void BookClose();
    void close();
    bool shown() const { return view_.shown(); }
    // Scrolls the list by drags; returns true when it used the input.
    bool frame(const InputFrame& input);

    const std::vector<bp::RankingNode>& rows() const { return rows_; }
    const bp::RankingNode* ownRow() const { return own_.empty() ? nullptr : &own_.front(); }
    const ui::Node& note() const { return *note_; }

private:
    bp::RankingNode makeRow(int _no, const std::string& _name, int _point, const std::string& verifiedGameId);
    void layout();
    void watch(const std::string& gameId);

    GameContext& context_;
    SceneHub& gameManager_;
    BackendController& backendController_;
    ui::NodePtr root_, rankingSpace_, ownSpace_, note_;
    ui::View view_;
    std::vector<bp::RankingNode> rows_, own_;
    float scroll_ = 0;
    bool dragging_ = false;
    float dragY_ = 0;
    float dragged_ = 0;  // how far the current press has scrolled
};

}  // namespace bp
