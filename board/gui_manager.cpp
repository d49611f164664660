#include "board/gui_manager.h"

#include <cmath>

#include "kit/format.h"
#include "kit/ui_kit.h"
#include "board/tokyo_manager.h"
#include "context/game_context.h"
#include "context/peers.h"
#include "context/scene_hub.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr float kScoreCountSeconds = 0.2f;
constexpr float kNextIconGrowSeconds = 0.1f;
constexpr float kNextPunchSeconds = 0.2f;
constexpr float kEntryGrowSeconds = 0.5f;
constexpr float kStripSlideSeconds = 0.2f;
constexpr float kShowGrowSeconds = 0.2f;
constexpr float kShowShrinkSeconds = 0.1f;
// The announcement ends with the jump, and the board's growth waits for that end.
constexpr float kShowJumpSeconds = static_cast<float>(rules::kAnnouncementSeconds) - kShowGrowSeconds;
static_assert(kStripSlideSeconds <= kShowGrowSeconds && kShowShrinkSeconds <= kShowJumpSeconds);
constexpr float kShowJumpHeight = 36;
constexpr float kEntryGap = 11;
constexpr float kStripOffset = 135;
constexpr float kStripEntrySize = 100;
// The strip's cards are cut at its inner rim, inside its rounded ends; the strip is narrower than
// the result table and the advertisement card, so its ends never peek out beside them.
constexpr float kStripWidth = 620;
constexpr float kStripSlice = 44;
constexpr float kStripRim = 22;
constexpr float kShownEntryX = -kStripWidth / 2 + kStripRim + 8 + kStripEntrySize / 2;
constexpr float kCollectionEntrySize = 60;
constexpr float kRewardLineScale = 0.45f;
constexpr int kCollectionColumns = 8;
// The score panel is drawn at five times its scale, so the end sequence's 0.3 shows it larger
// than during the game (0.2).
constexpr float kScoreContentScale = 5;
constexpr float kScorePanelScale = 0.2f;

// Strip position that brings entry i to the canvas centre.
float stripXFor(int i, int half) {
    // Neighbours are nodeSize + kEntryGap = 126 apart. With half = 24, entry 0 needs the strip at
    // 24 * 115 + 135 = 2895 and entry 1 needs 23 * 115 - 11 + 135 = 2769. entryLocalX is the exact
    // negative, so strip position and entry position cancel to zero at the centre; a change to
    // spacing or offset belongs here, where both pick it up.
    return static_cast<float>(half - i) * GUIManager::nodeSize - kEntryGap * static_cast<float>(i) + kStripOffset;
}

// Entry k's place inside the strip, matching stripXFor: the entry brought into view stands at
// the strip's left end, the pieces still to find run to its right.
float entryLocalX(int k, int half) { return -stripXFor(k, half) + kShownEntryX; }

}  // namespace

GUIManager::GUIManager(GameContext& context, SceneHub& gameManager, TokyoManager& tokyoManager,
                       SushiBookDoor& sushiBook, AdRequests& adController)
    : context_(context),
      gameManager_(gameManager),
      tokyoManager_(tokyoManager),
      sushiBook_(sushiBook),
      adController_(adController) {}

std::string GUIManager::scoreLabel(int value) { return formatN0(value) + "<size=100>分</size>"; }

void GUIManager::Init() {
    buildLayout();
    scoreText->txt().text = formatN0(tokyoManager_.rules().score());
    bestText_->txt().text = formatN0(gameManager_.highScore);
}

void GUIManager::buildLayout() {
    auto& board = *context_.boardLayer;
    auto& localiser = context_.localiser;
    auto& buttons = context_.buttons;
    context_.scene.backdropRoot->addChild(ui::Node::backdrop("background", "ui/background"));

    score = ui::Node::create("score");
    score->localPosition = {0, 545, 0};
    score->anchor = ui::Anchor::Top;
    score->localScale = {kScorePanelScale, kScorePanelScale, 1};
    auto scoreContent = ui::Node::image("scorePanel", "ui/score_panel", 460, 130);
    scoreContent->localScale = {kScoreContentScale, kScoreContentScale, 1};
    scoreText = label("scoreText", "0", 84, palette::kInk, {0, -2, 0});
    scoreContent->addChild(scoreText);
    score->addChild(scoreContent);
    board.addChild(score);
    bestLabel_ = label("bestLabel", "", 26, palette::kSoftInk, {-8, 458, 0});
    bestLabel_->txt().align = ui::Align::Right;
    bestLabel_->anchor = ui::Anchor::Top;
    board.addChild(localiser.bind(bestLabel_, FixedText::BoardBest));
    bestText_ = label("best", "", 26, palette::kSoftInk, {8, 458, 0});
    bestText_->txt().align = ui::Align::Left;
    bestText_->anchor = ui::Anchor::Top;
    board.addChild(bestText_);

    nextTable = ui::Node::image("nextTable", "ui/next_plate", 150, 150);
    nextTable->localPosition = {0, 350, 0};
    nextTable->anchor = ui::Anchor::Top;
    nextTableRect = nextTable;
    nextIcon = ui::Node::image("nextIcon", "", 118, 118);
    nextIconRect = nextIcon;
    nextTable->addChild(nextIcon);
    nextTable->addChild(localiser.bind(label("nextLabel", "", 26, palette::kSoftInk, {-125, 0, 0}), FixedText::BoardNext));
    board.addChild(nextTable);

    newSushiStrip = ui::Node::image("strip", "ui/strip", kStripWidth, 150);
    newSushiStrip->localPosition = {0, -405, 0};
    newSushiStrip->anchor = ui::Anchor::Bottom;
    newSushiStrip->img().slice = kStripSlice;
    newSushiStrip->clipsChildren = true;
    newSushiStrip->clipInset = kStripRim;
    newSushiSpace = ui::Node::create("newSushiSpace");
    newSushiSpaceRect = newSushiSpace;
    newSushiStrip->addChild(newSushiSpace);
    board.addChild(newSushiStrip);

    // Each button shows the way it turns the board: left clockwise, right counter-clockwise.
    button1 = iconButton(buttons, "button1", "ui/button_right", 150, {-235, -560, 0},
                         [this] { tokyoManager_.ButtonPC(false); });
    button2 =
        iconButton(buttons, "button2", "ui/button_left", 150, {235, -560, 0}, [this] { tokyoManager_.ButtonPC(true); });
    button1->anchor = button2->anchor = ui::Anchor::Bottom;
    board.addChild(button1);
    board.addChild(button2);
    hint_ = label("hint", "", 24, palette::kSoftInk, {0, -560, 0});
    hint_->anchor = ui::Anchor::Bottom;
    board.addChild(localiser.bind(hint_, FixedText::BoardHint));

    buildFirstInfo();
    buildGameEndTable();
}

void GUIManager::leaveBoardForResults() {
    hint_->active = false;
    score->unanchor();
}

void GUIManager::buildFirstInfo() {
    auto& localiser = context_.localiser;
    firstInfo = ui::Node::create("firstInfo");
    firstInfo->addChild(shade(context_.buttons));
    firstInfo->addChild(panel("panel", 680, 560));
    firstInfo->addChild(localiser.bind(label("title", "", 44, palette::kInk, {0, 190, 0}), FixedText::HowToPlayHeading));
    auto body = label("body", "", 26, palette::kSoftInk, {0, 30, 0});
    body->txt().bold = false;
    firstInfo->addChild(localiser.bind(body, FixedText::HowToPlayBody));
    firstInfo->addChild(textButton(context_.buttons, localiser, "close", FixedText::HowToPlayStart, {.primary = true},
                                   {0, -190, 0}, [this] { tokyoManager_.FirstInfoClose(); }));
    firstInfo->active = false;
    context_.boardLayer->addChild(firstInfo);
    firstInfoView = std::make_unique<ui::View>(context_.tweens, firstInfo);
}

void GUIManager::buildGameEndTable() {
    auto& localiser = context_.localiser;
    auto& buttons = context_.buttons;
    gameEndTable = ui::Node::create("gameEndTable");
    gameEndTable->addChild(panel("panel", 660, 900, {0, -50, 0}));
    gameEndTable->addChild(localiser.bind(label("heading", "", 34, palette::kInk, {0, 288, 0}), FixedText::ResultHeading));
    sushinetaText = label("sushinetaText", "", 28, palette::kSoftInk, {0, 248, 0});
    gameEndTable->addChild(sushinetaText);
    lastNodeSpace = ui::Node::create("lastNodeSpace");
    lastNodeSpace->localPosition = {0, -12, 0};
    gameEndTable->addChild(lastNodeSpace);
    // The reward line is written in large markup sizes; the element itself is drawn smaller.
    lastText = label("lastText", "", 30, palette::kGold, {0, -262, 0});
    lastText->localScale = {kRewardLineScale, kRewardLineScale, 1};
    gameEndTable->addChild(lastText);
    gameEndTable->addChild(textButton(buttons, localiser, "retry", FixedText::ResultRetry,
                                      {.primary = true, .width = 250}, {-140, -345, 0},
                                      [this] { tokyoManager_.GoRetry(); }));
    gameEndTable->addChild(textButton(buttons, localiser, "title", FixedText::ResultTitle, {.width = 250},
                                      {140, -345, 0}, [this] { tokyoManager_.GoTitle(); }));
    gameEndTable->addChild(textButton(buttons, localiser, "retryAd", FixedText::ResultRetryAd,
                                      {.primary = true, .width = 360, .height = 70, .textSize = 24}, {-95, -435, 0},
                                      [this] {
                                          gameManager_.AdLook();
                                          adController_.RewardStart();
                                      }));
    gameEndTable->addChild(textButton(buttons, localiser, "share", FixedText::SettingsShare,
                                      {.width = 180, .height = 70, .textSize = 26}, {195, -435, 0},
                                      [this] { gameManager_.Twitter(); }));
    gameEndTable->localPosition = {0, 1400, 0};
    context_.boardLayer->addChild(gameEndTable);
    // The score panel sits above the table once it has moved there.
    context_.boardLayer->addChild(score);
}

// The true score is exact at once; only the shown value counts up toward it.
void GUIManager::ScoreAdd(int) {
    const int target = tokyoManager_.rules().score();
    context_.tweens.kill(scoreTween_);
    const int from = shownScore_;
    scoreTween_ = context_.tweens.play(Tween::custom(
        kScoreCountSeconds, [] {},
        [this, from, target](float t) {
            shownScore_ = t >= 1 ? target : from + static_cast<int>(std::lround(static_cast<float>(target - from) * t));
            scoreText->txt().text = scoreLabel(shownScore_);
        }));
}

void GUIManager::NextKindPrint() {
    const int kind = tokyoManager_.rules().nextKind();
    nextIconRect->localPosition = {0, 0, 0};
    nextIconRect->localScale = {0, 0, 0};
    nextIcon->img().picture = gameManager_.bobblepipSp[static_cast<std::size_t>(kind * rules::kRankCount)];
    nextTable->img().color = context_.sushi.temaColor[static_cast<std::size_t>(kind)];
    context_.tweens.play(ui::scaleTo(nextIconRect, 1, kNextIconGrowSeconds));
    // A punch measures from the scale it finds: finish the previous one first, or they compound.
    context_.tweens.kill(nextPunch_, true);
    nextPunch_ = context_.tweens.play(ui::punchScale(nextTableRect, {0.2f, 0.2f, 0}, kNextPunchSeconds, 10, 1));
}

BookNode GUIManager::buildSushiEntry(int k, float size) {
    const auto kind = static_cast<std::size_t>(k / rules::kRankCount);
    const float unit = size / kStripEntrySize;
    BookNode entry;
    entry.id = k;
    entry.root = ui::Node::image("bookNode", "ui/book_entry_bg", size, size * 1.1f);
    entry.root->img().color = context_.sushi.temaColor[kind];
    entry.table = ui::Node::image("table", "ui/book_entry_table", 90 * unit, 26 * unit);
    entry.table->localPosition = {0, -38 * unit, 0};
    entry.table->img().color = context_.sushi.subColor[kind];
    entry.chara = ui::Node::image("chara", gameManager_.bobblepipSp[static_cast<std::size_t>(k)], 88 * unit, 88 * unit);
    entry.chara->localPosition = {0, 8 * unit, 0};
    entry.levelText = label("levelText", "Lv." + std::to_string(context_.sushi.level[static_cast<std::size_t>(k)]),
                            18 * unit, ui::kWhite, {0, -39 * unit, 0});
    entry.root->addChild(entry.table);
    entry.root->addChild(entry.chara);
    entry.root->addChild(entry.levelText);
    context_.buttons.add(entry.root, size, size * 1.1f, [this, k] { sushiBook_.Touch(k); });
    return entry;
}

void GUIManager::FirstNewSushiNode() {
    const int count = static_cast<int>(gameManager_.bobblepipSp.size());
    const int half = count / 2;
    const auto& reached = tokyoManager_.rules().reached();
    for (int k = 0; k < count; ++k) {
        BookNode entry = buildSushiEntry(k, kStripEntrySize);
        entry.badge = ui::Node::image("new", "ui/particle_star", 40, 40);
        entry.badge->localPosition = {36, 42, 0};
        entry.badge->img().color = {1, 0.85f, 0.3f, 1};
        entry.badge->active = false;
        entry.root->addChild(entry.badge);
        entry.root->localPosition = {entryLocalX(k, half), 0, 0};
        entry.root->localScale = {0, 0, 0};
        if (!reached[static_cast<std::size_t>(k)]) entry.chara->img().color = ui::kBlack;
        newSushiSpace->addChild(entry.root);
        context_.tweens.play(ui::scaleTo(entry.root, 1, kEntryGrowSeconds).ease(Ease::OutBack));
        newSushiNodeList.push_back(entry);
    }
    NewSushiNodeUpdate(0);
}

void GUIManager::NewSushiNodeUpdate(int i) {
    TokyoManager& board = tokyoManager_;
    board.releaseSushiNow = true;
    const auto& reached = board.rules().reached();
    for (std::size_t k = 0; k < newSushiNodeList.size(); ++k)
        if (reached[k]) newSushiNodeList[k].chara->img().color = ui::kWhite;

    const int half = static_cast<int>(gameManager_.bobblepipSp.size()) / 2;
    Sequence show;
    show.append(ui::moveLocalX(newSushiSpaceRect, stripXFor(i, half), kStripSlideSeconds));
    if (i == 0 || i >= static_cast<int>(newSushiNodeList.size())) {
        context_.tweens.play(std::move(show));
        board.releaseSushiNow = false;
        return;
    }
    BookNode& entry = newSushiNodeList[static_cast<std::size_t>(i)];
    show.join(ui::scaleTo(entry.root, 2, kShowGrowSeconds))
        .insert(kShowGrowSeconds, ui::scaleTo(entry.root, 1, kShowShrinkSeconds))
        .insert(kShowGrowSeconds, ui::jumpInPlace(entry.root, kShowJumpHeight, 1, kShowJumpSeconds))
        .onComplete([&board] { board.releaseSushiNow = false; });
    context_.audio.playSe("SE/getnigiri");
    for (const auto& child : entry.root->children()) child->active = true;
    // The entry being shown is drawn above its neighbours.
    newSushiSpace->addChild(entry.root);
    context_.tweens.play(std::move(show));
}

void GUIManager::showReplayBar(const std::string& playerName) {
    auto& board = *context_.boardLayer;
    auto& localiser = context_.localiser;
    for (const auto& node : {bestLabel_, bestText_, hint_, button1, button2}) node->active = false;
    auto caption = ui::Node::create("replayCaption");
    caption->localPosition = {0, 458, 0};
    caption->anchor = ui::Anchor::Top;  // where the best score stood
    auto seal = ui::Node::image("seal", "ui/seal", 34, 36);
    seal->localPosition = {-250, 0, 0};
    caption->addChild(seal);
    auto heading = label("heading", "", 26, palette::kSoftInk, {-222, 0, 0});
    heading->txt().align = ui::Align::Left;
    caption->addChild(localiser.bind(heading, FixedText::ReplayHeading));
    auto name = localiser.followFont(label("name", playerName, 26, palette::kInk, {250, 0, 0}));
    name->txt().align = ui::Align::Right;
    name->txt().maxWidth = 300;
    caption->addChild(name);
    board.addChild(caption);

    auto& buttons = context_.buttons;
    board.addChild(plainButton(buttons, "replaySpeed", "\u00d71", {.width = 150, .height = 90}, {-235, -560, 0},
                               [this] { replayFaster(); }, &replaySpeedText_));
    board.addChild(textButton(buttons, localiser, "replayClose", FixedText::Close, {.width = 200, .height = 90},
                              {235, -560, 0}, [this] { gameManager_.closeReplay(); }));
    replayEnded_ = localiser.bind(label("replayEnded", "", 28, palette::kInk, {0, -560, 0}), FixedText::ReplayEnded);
    replayEnded_->active = false;
    board.addChild(replayEnded_);
    // In the turn buttons' place, at the bottom edge.
    for (const char* name : {"replaySpeed", "replayClose", "replayEnded"}) board.find(name)->anchor = ui::Anchor::Bottom;
}

void GUIManager::replayFaster() {
    TokyoManager& tokyo = tokyoManager_;
    tokyo.advanceReplaySpeed();
    replaySpeedText_->txt().text = "\u00d7" + std::to_string(static_cast<int>(tokyo.replaySpeed()));
}

void GUIManager::showReplayEnded() {
    replayEnded_->active = true;
    context_.tweens.play(ui::punchScale(replayEnded_, {0.2f, 0.2f, 0}, kNextPunchSeconds, 10, 1));
}

// Leaves the entry at scale zero, so it can't be seen until the caller grows it. It is not added
// to newSushiNodeList.
BookNode GUIManager::addCollectionEntry(int i) {
    BookNode entry = buildSushiEntry(i, kCollectionEntrySize);
    const int column = i % kCollectionColumns, row = i / kCollectionColumns;
    const float step = kCollectionEntrySize + 6;
    // Centres eight columns and six rows on lastNodeSpace, with row 0 at the top. Entry 10 is
    // column 2, row 1: x = (2 - 3.5) * 66 = -99 and y = 1.5 * 66 * 1.1 = 108.9. The 2.0f matters:
    // integer division would give 3 and shift the grid by half a column.
    entry.root->localPosition = {(static_cast<float>(column) - (kCollectionColumns - 1) / 2.0f) * step,
                                 (2.5f - static_cast<float>(row)) * step * 1.1f, 0};
    entry.root->localScale = {0, 0, 0};
    lastNodeSpace->addChild(entry.root);
    return entry;
}

}  // namespace bp
