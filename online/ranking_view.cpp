#include "online/ranking_view.h"

#include <algorithm>
#include <cmath>

#include "kit/format.h"
#include "kit/ui_kit.h"
#include "board/rules/engine.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "online/backend_controller.h"

namespace bp {
namespace {

// The list shows whole rows only: at any rest, and at the end of the list, eight of them.
constexpr int kShownRows = 8;
constexpr float kListTop = 330;  // centre of the first row
constexpr float kListBottom = kListTop - (kShownRows - 1) * RankingView::kRowHeight;  // lowest row centre
constexpr float kRowWidth = 580;
constexpr float kOwnRowY = -395;
constexpr float kPanelHeight = 1160;
constexpr float kCloseY = -495;
// A row: place, name, points and seal side by side, the seal clear of the row's rounded end;
// long names and big scores are drawn smaller.
constexpr float kNameX = -80, kNameWidth = 150;
constexpr float kPointsX = 208, kPointsWidth = 132;
constexpr float kSealX = 236, kSealWidth = 30, kSealHeight = 32;
constexpr float kLegendY = 452;

}  // namespace

// The highlight is switched on here but never off, so a row given a later place would keep its
// crown and gold. makeRow calls this on a fresh row.
void RankingNode::Change(int _no, const std::string& _name, int _point) {
    // Numbers start at 1, so this marks the first four places.
    if (_no >= 0 && _no <= 4) {
        // The row's plate takes a light gold so the gold texts stay readable on it.
        kanmuri->active = true;
        // A place of 0 also passes the test above, and max gives it the first crown instead of a
        // picture numbered 0.
        kanmuri->img().picture = "ui/crown_" + std::to_string(std::max(1, _no));
        for (const auto& text : {nameText, pointText, noText}) text->txt().color = RankingView::kHighlight;
        root->img().color = {1.0f, 0.93f, 0.78f, 1};
    }
    nameText->txt().text = _name;
    pointText->txt().text = formatN0(_point);
    noText->txt().text = "No." + formatN0(_no);
}

RankingView::RankingView(GameContext& context, SceneHub& gameManager, BackendController& backendController)
    : context_(context),
      gameManager_(gameManager),
      backendController_(backendController),
      root_(ui::Node::create("ranking")),
      view_(context_.tweens, root_) {
    auto& localiser = context_.localiser;
    root_->addChild(shade(context_.buttons));
    root_->addChild(panel("rankingPanel", 660, kPanelHeight, {0, 0, 0}));
    root_->addChild(localiser.bind(label("heading", "", 42, palette::kInk, {0, 500, 0}), FixedText::StartRanking));
    auto legend = ui::Node::create("verifiedLegend");
    legend->localPosition = {0, kLegendY, 0};
    auto legendSeal = ui::Node::image("seal", "ui/seal", kSealWidth * 0.8f, kSealHeight * 0.8f);
    legendSeal->localPosition = {-200, 0, 0};
    legend->addChild(legendSeal);
    auto legendText = label("legendText", "", 22, palette::kSoftInk, {-180, 0, 0});
    legendText->txt().align = ui::Align::Left;
    legendText->txt().maxWidth = 400;
    legend->addChild(localiser.bind(legendText, FixedText::RankingVerified));
    root_->addChild(legend);
    rankingSpace_ = ui::Node::create("rankingSpace");
    root_->addChild(rankingSpace_);
    ownSpace_ = ui::Node::create("ownPlace");
    root_->addChild(ownSpace_);
    note_ = localiser.followFont(label("note", "", 30, palette::kSoftInk, {0, (kListTop + kListBottom) / 2, 0}));
    note_->txt().wrapWidth = note_->txt().maxWidth = kRowWidth;
    note_->active = false;
    root_->addChild(note_);
    root_->addChild(textButton(context_.buttons, localiser, "close", FixedText::Close, {.width = 240, .height = 80},
                               {0, kCloseY, 0}, [this] { close(); }));
    root_->active = false;
    context_.overlayLayer->addChild(root_);
}

void RankingView::showNote(FixedText text) {
    context_.localiser.write(*note_, context_.localiser.fixed(text));
    note_->active = rows_.empty();
}

void RankingView::RankingOpen() {
    BookClose();  // a list opened again starts empty
    view_.show();
    gameManager_.WaitStart(true, "Loading");
    backendController_.GetRankign();
}

bp::RankingNode RankingView::makeRow(int _no, const std::string& _name, int _point, const std::string& verifiedGameId) {
    bp::RankingNode row;
    row.gameId = verifiedGameId;
    row.root = ui::Node::image("rankingNode", "ui/button", kRowWidth, kRowHeight - 8);
    row.root->img().slice = 36;
    row.kanmuri = ui::Node::image("kanmuri", "ui/crown_1", 58, 45);
    row.kanmuri->localPosition = {-240, 0, 0};
    row.kanmuri->active = false;
    row.noText = label("noText", "", 28, palette::kInk, {-190, 0, 0});
    row.noText->txt().align = ui::Align::Left;
    row.nameText = context_.localiser.followFont(label("nameText", "", 28, palette::kInk, {kNameX, 0, 0}));
    row.nameText->txt().align = ui::Align::Left;
    row.nameText->txt().maxWidth = kNameWidth;
    row.pointText = label("pointText", "", 30, palette::kInk, {kPointsX, 0, 0});
    row.pointText->txt().align = ui::Align::Right;
    row.pointText->txt().maxWidth = kPointsWidth;
    row.seal = ui::Node::image("seal", "ui/seal", kSealWidth, kSealHeight);
    row.seal->localPosition = {kSealX, 0, 0};
    row.seal->active = !verifiedGameId.empty();
    for (const auto& part : {row.kanmuri, row.noText, row.nameText, row.pointText, row.seal}) row.root->addChild(part);
    row.Change(_no, _name, _point);
    return row;
}

void RankingView::RankingNode(int _no, const std::string& _name, int _point, const std::string& verifiedGameId) {
    rows_.push_back(makeRow(_no, _name, _point, verifiedGameId));
    if (!verifiedGameId.empty()) {
        context_.buttons.add(rows_.back().root, kRowWidth, kRowHeight - 8, [this, verifiedGameId] {
            if (dragged_ < kTapSlopPixels) watch(verifiedGameId);
        });
    }
    rankingSpace_->addChild(rows_.back().root);
    note_->active = false;
    layout();
}

void RankingView::ownPlace(int _no, const std::string& _name, int _point) {
    // Replaces an earlier own row, so own_ holds one row at most.
    own_.clear();
    ownSpace_->destroyChildren();
    own_.push_back(makeRow(_no, _name, _point, {}));
    own_.back().root->localPosition = {0, kOwnRowY, 0};
    // Set after makeRow, so this tint wins over the gold plate a top place would get.
    own_.back().root->img().color = {0.93f, 0.97f, 1.0f, 1};
    ownSpace_->addChild(own_.back().root);
}

// A replay of another rules version, or one whose transcript cannot be read, is not shown.
void RankingView::watch(const std::string& gameId) {
    backendController_.GetGameReplay(gameId, [this](const GameReplay& replay) {
        if (replay.rulesVersion != rules::kRulesVersion) {
            return gameManager_.notice(context_.localiser.fixed(FixedText::ReplayUnavailable));
        }
        gameManager_.watchReplay(replay);
    });
}

void RankingView::BookClose() {
    rows_.clear();
    own_.clear();
    rankingSpace_->destroyChildren();
    ownSpace_->destroyChildren();
    note_->active = false;
    scroll_ = 0;
}

void RankingView::close() {
    BookClose();
    view_.hide();
}

// Rows outside the panel's window are hidden rather than clipped.
void RankingView::layout() {
    const float maxScroll = std::max(0.0f, static_cast<float>(static_cast<int>(rows_.size()) - kShownRows) * kRowHeight);
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const float y = kListTop - static_cast<float>(i) * kRowHeight + scroll_;
        rows_[i].root->localPosition = {0, y, 0};
        rows_[i].root->active = y <= kListTop + 1 && y >= kListBottom - 1;
    }
}

bool RankingView::frame(const InputFrame& input) {
    if (!shown()) return false;
    if (input.pointerPressed) {
        dragging_ = true;
        dragY_ = input.pointerY;
        dragged_ = 0;
    }
    if (dragging_ && input.pointerHeld) {
        scroll_ += input.pointerY - dragY_;
        dragged_ += std::abs(input.pointerY - dragY_);
        dragY_ = input.pointerY;
        layout();
    }
    if (input.pointerReleased && dragging_) {
        // A drag comes to rest on whole rows, so no slot at either end stands empty.
        dragging_ = false;
        scroll_ = std::round(scroll_ / kRowHeight) * kRowHeight;
        layout();
    }
    if (input.wheel != 0) {
        scroll_ -= input.wheel * kRowHeight;
        layout();
    }
    return true;
}

}  // namespace bp
