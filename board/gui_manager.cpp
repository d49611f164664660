#include "board/gui_manager.h"

#include <cmath>

#include "app/format.h"
#include "app/game_manager.h"
#include "board/tokyo_manager.h"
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
constexpr float kShowJumpSeconds = 0.3f;
constexpr float kShowJumpHeight = 36;
constexpr float kEntryGap = 11;
constexpr float kStripOffset = 135;
constexpr float kControlsHideSeconds = 0.5f;
constexpr float kPanelDropSeconds = 0.5f;
constexpr ui::Color kInk{0.36f, 0.22f, 0.17f, 1};
constexpr ui::Color kSoftInk{0.55f, 0.38f, 0.30f, 1};
constexpr ui::Color kWhite{1, 1, 1, 1};
constexpr ui::Color kBlack{0, 0, 0, 1};

// Strip position that brings entry i to the canvas centre.
float stripXFor(int i, int half) {
    return static_cast<float>(half - i) * GUIManager::nodeSize - kEntryGap * static_cast<float>(i) + kStripOffset;
}

// Entry k's place inside the strip, matching stripXFor.
float entryLocalX(int k, int half) { return -stripXFor(k, half); }

ui::NodePtr label(const std::string& name, const std::string& text, float size, ui::Color color, ui::Vec3 at) {
    auto node = ui::Node::text(name, text, size);
    node->txt().color = color;
    node->localPosition = at;
    return node;
}

}  // namespace

GUIManager::GUIManager(GameManager& gameManager) : gameManager_(gameManager) {}

std::string GUIManager::scoreLabel(int value) { return formatN0(value) + "<size=100>分</size>"; }

void GUIManager::Init() {
    buildLayout();
    scoreText->txt().text = formatN0(gameManager_.tokyoManager->rules().score());
}

void GUIManager::buildLayout() {
    auto& canvas = *gameManager_.scene.uiRoot;
    gameManager_.scene.backdropRoot->addChild(
        ui::Node::image("background", "ui/background", ui::kCanvasWidth, ui::kCanvasHeight));

    score = ui::Node::image("score", "ui/score_panel", 460, 130);
    score->localPosition = {0, 545, 0};
    scoreText = label("scoreText", "0", 84, kInk, {0, -2, 0});
    score->addChild(scoreText);
    canvas.addChild(score);
    bestText_ = label("best", gameManager_.fixedText("best") + "  " + formatN0(gameManager_.highScore), 26, kSoftInk,
                      {0, 458, 0});
    canvas.addChild(bestText_);

    nextTable = ui::Node::image("nextTable", "ui/next_plate", 150, 150);
    nextTable->localPosition = {0, 350, 0};
    nextTableRect = nextTable;
    nextIcon = ui::Node::image("nextIcon", "", 118, 118);
    nextIconRect = nextIcon;
    nextTable->addChild(nextIcon);
    nextTable->addChild(label("nextLabel", gameManager_.fixedText("next"), 26, kSoftInk, {-125, 0, 0}));
    canvas.addChild(nextTable);

    auto strip = ui::Node::image("strip", "ui/strip", 720, 150);
    strip->localPosition = {0, -405, 0};
    newSushiSpace = ui::Node::create("newSushiSpace");
    newSushiSpaceRect = newSushiSpace;
    strip->addChild(newSushiSpace);
    canvas.addChild(strip);

    // Each button shows the way it turns the board: left clockwise, right counter-clockwise.
    button1 = ui::Node::image("button1", "ui/button_right", 150, 150);
    button1->localPosition = {-235, -560, 0};
    button2 = ui::Node::image("button2", "ui/button_left", 150, 150);
    button2->localPosition = {235, -560, 0};
    canvas.addChild(button1);
    canvas.addChild(button2);
    canvas.addChild(label("hint", gameManager_.fixedText("hint"), 24, kSoftInk, {0, -560, 0}));
    buttons_.add(button1, 150, 150, [this] { gameManager_.tokyoManager->ButtonPC(false); });
    buttons_.add(button2, 150, 150, [this] { gameManager_.tokyoManager->ButtonPC(true); });

    firstInfo = buildFirstInfo();
    canvas.addChild(firstInfo);
    gameEndTable = buildGameEndTable();
    canvas.addChild(gameEndTable);
}

ui::NodePtr GUIManager::buildFirstInfo() {
    auto view = ui::Node::create("firstInfo");
    auto shade = ui::Node::image("shade", "ui/glow", 2200, 2200);
    shade->img().color = {0.15f, 0.08f, 0.06f, 0.55f};
    view->addChild(shade);
    auto panel = ui::Node::image("panel", "ui/score_panel", 600, 520);
    view->addChild(panel);
    view->addChild(label("title", gameManager_.fixedText("how_to_play_title"), 44, kInk, {0, 180, 0}));
    auto body = label("body", gameManager_.fixedText("how_to_play"), 28, kSoftInk, {0, 20, 0});
    body->txt().bold = false;
    view->addChild(body);
    auto close = ui::Node::image("close", "ui/score_panel", 260, 90);
    close->localPosition = {0, -170, 0};
    close->addChild(label("closeText", gameManager_.fixedText("start"), 36, kInk, {0, 0, 0}));
    view->addChild(close);
    buttons_.add(close, 260, 90, [this] { gameManager_.tokyoManager->FirstInfoClose(); });
    view->active = false;
    return view;
}

ui::NodePtr GUIManager::buildGameEndTable() {
    auto table = ui::Node::create("gameEndTable");
    auto panel = ui::Node::image("panel", "ui/score_panel", 600, 560);
    table->addChild(panel);
    table->addChild(label("title", gameManager_.fixedText("game_over"), 52, kInk, {0, 190, 0}));
    finalScoreText_ = label("finalScore", "", 72, kInk, {0, 60, 0});
    table->addChild(finalScoreText_);
    auto retry = ui::Node::image("retry", "ui/score_panel", 300, 100);
    retry->localPosition = {0, -150, 0};
    retry->addChild(label("retryText", gameManager_.fixedText("retry"), 40, kInk, {0, 0, 0}));
    table->addChild(retry);
    buttons_.add(retry, 300, 100, [this] { gameManager_.GoRetry(); });
    table->localPosition = {0, 1400, 0};
    table->active = false;
    return table;
}

bool GUIManager::frame(const InputFrame& input) { return buttons_.handle(input, gameManager_.scene); }

// The true score is exact at once; only the shown value counts up toward it.
void GUIManager::ScoreAdd(int) {
    const int target = gameManager_.tokyoManager->rules().score();
    gameManager_.tweens.kill(scoreTween_);
    const int from = shownScore_;
    scoreTween_ = gameManager_.tweens.play(Tween::custom(kScoreCountSeconds, [] {}, [this, from, target](float t) {
        shownScore_ = t >= 1 ? target : from + static_cast<int>(std::lround(static_cast<float>(target - from) * t));
        scoreText->txt().text = scoreLabel(shownScore_);
    }));
}

void GUIManager::NextKindPrint() {
    const int kind = gameManager_.tokyoManager->rules().nextKind();
    nextIconRect->localPosition = {0, 0, 0};
    nextIconRect->localScale = {0, 0, 0};
    nextIcon->img().picture = gameManager_.bobblepipSp[static_cast<std::size_t>(kind * rules::kRankCount)];
    nextTable->img().color = gameManager_.sushi.temaColor[static_cast<std::size_t>(kind)];
    gameManager_.tweens.play(ui::scaleTo(nextIconRect, 1, kNextIconGrowSeconds));
    gameManager_.tweens.play(ui::punchScale(nextTableRect, {0.2f, 0.2f, 0}, kNextPunchSeconds, 10, 1));
}

GUIManager::SushiEntry GUIManager::buildSushiEntry(int k) {
    const auto kind = static_cast<std::size_t>(k / rules::kRankCount);
    SushiEntry entry;
    entry.root = ui::Node::image("newSushi", "ui/book_entry_bg", 100, 110);
    entry.root->img().color = gameManager_.sushi.temaColor[kind];
    entry.table = ui::Node::image("table", "ui/book_entry_table", 90, 26);
    entry.table->localPosition = {0, -38, 0};
    entry.table->img().color = gameManager_.sushi.subColor[kind];
    entry.chara = ui::Node::image("chara", gameManager_.bobblepipSp[static_cast<std::size_t>(k)], 88, 88);
    entry.chara->localPosition = {0, 8, 0};
    entry.levelText = label("levelText", "Lv." + std::to_string(gameManager_.sushi.level[static_cast<std::size_t>(k)]),
                            18, kWhite, {0, -39, 0});
    entry.badge = ui::Node::image("new", "ui/particle_star", 40, 40);
    entry.badge->localPosition = {36, 42, 0};
    entry.badge->img().color = {1, 0.85f, 0.3f, 1};
    entry.badge->active = false;
    entry.root->addChild(entry.table);
    entry.root->addChild(entry.chara);
    entry.root->addChild(entry.levelText);
    entry.root->addChild(entry.badge);
    return entry;
}

void GUIManager::FirstNewSushiNode() {
    const int count = static_cast<int>(gameManager_.bobblepipSp.size());
    const int half = count / 2;
    const auto& reached = gameManager_.tokyoManager->rules().reached();
    for (int k = 0; k < count; ++k) {
        SushiEntry entry = buildSushiEntry(k);
        entry.root->localPosition = {entryLocalX(k, half), 0, 0};
        entry.root->localScale = {0, 0, 0};
        if (!reached[static_cast<std::size_t>(k)]) entry.chara->img().color = kBlack;
        newSushiSpace->addChild(entry.root);
        gameManager_.tweens.play(ui::scaleTo(entry.root, 1, kEntryGrowSeconds).ease(Ease::OutBack));
        newSushiNodeList.push_back(entry);
    }
    NewSushiNodeUpdate(0);
}

void GUIManager::NewSushiNodeUpdate(int i) {
    TokyoManager& board = *gameManager_.tokyoManager;
    board.releaseSushiNow = true;
    const auto& reached = board.rules().reached();
    for (std::size_t k = 0; k < newSushiNodeList.size(); ++k)
        if (reached[k]) newSushiNodeList[k].chara->img().color = kWhite;

    const int half = static_cast<int>(gameManager_.bobblepipSp.size()) / 2;
    Sequence show;
    show.append(ui::moveLocalX(newSushiSpaceRect, stripXFor(i, half), kStripSlideSeconds));
    if (i == 0 || i >= static_cast<int>(newSushiNodeList.size())) {
        gameManager_.tweens.play(std::move(show));
        board.releaseSushiNow = false;
        return;
    }
    SushiEntry& entry = newSushiNodeList[static_cast<std::size_t>(i)];
    show.join(ui::scaleTo(entry.root, 2, kShowGrowSeconds))
        .insert(kShowGrowSeconds, ui::scaleTo(entry.root, 1, kShowShrinkSeconds))
        .insert(kShowGrowSeconds, ui::jumpInPlace(entry.root, kShowJumpHeight, 1, kShowJumpSeconds))
        .onComplete([&board] { board.releaseSushiNow = false; });
    gameManager_.audio.playSe("SE/getnigiri");
    for (const auto& child : entry.root->children()) child->active = true;
    // The entry being shown is drawn above its neighbours.
    newSushiSpace->addChild(entry.root);
    gameManager_.tweens.play(std::move(show));
}

void GUIManager::hideBoardControls() {
    for (const auto& node : {nextTableRect, button1}) gameManager_.tweens.play(ui::scaleTo(node, 0, kControlsHideSeconds));
    gameManager_.tweens.play(ui::scaleTo(button2, 0, kControlsHideSeconds).onComplete([this] {
        button1->active = false;
        button2->active = false;
        nextTable->active = false;
    }));
}

void GUIManager::showGameOver(int finalScore) {
    finalScoreText_->txt().text = scoreLabel(finalScore);
    gameEndTable->active = true;
    gameManager_.tweens.play(ui::moveLocalY(gameEndTable, 0, kPanelDropSeconds).ease(Ease::OutBounce));
}

}  // namespace bp
