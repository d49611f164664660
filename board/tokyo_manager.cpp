#include "board/tokyo_manager.h"

#include <algorithm>
#include <limits>

#include "kit/format.h"
#include "localisation/localiser.h"
#include "board/board_warnings.h"
#include "board/flick.h"
#include "board/gui_manager.h"
#include "board/rules/replay.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "platform/core/log.h"
#include "platform/ui/node_tweens.h"

namespace bp {
namespace {

constexpr float kTurnSeconds = 0.2f;
constexpr auto kMoveDelaySeconds = static_cast<float>(rules::kMoveDelaySeconds);
constexpr float kUprightSeconds = 0.15f;
constexpr float kNextIconDropY = -115;
constexpr float kFlourishGrowSeconds = 0.2f;
constexpr float kFlourishShrinkSeconds = 0.2f;
constexpr auto kStartDelaySeconds = static_cast<float>(rules::kStartDelaySeconds);
constexpr float kDebugTurnSeconds = 1.0f;
// Felt, not heard: a tap for a move that merged, a longer one for the game's end.
constexpr int kMergeVibrationMs = 25;
constexpr int kGameEndVibrationMs = 150;
constexpr float kCellUnits = 3.0f;
constexpr float kPlateMarginUnits = 1.6f;
constexpr float kStageUpSeconds = 0.35f;
constexpr float kFireDropUnits = 0.85f;
constexpr float kFireSeconds = 0.35f;
constexpr float kControlsHideSeconds = 0.5f;
constexpr float kEndStepSeconds = 0.5f;
constexpr float kEndUprightSeconds = 0.3f;
constexpr float kScoreMoveSeconds = 1.0f;
constexpr float kScoreEndY = 410;
constexpr float kScoreEndScale = 0.3f;
constexpr float kListOffscreenX = -4200;
constexpr float kCollectionGrowSeconds = 0.2f;
constexpr int kPointsPerGift = 200;

constexpr float kBoardCanvasY = -20;  // where the board's pivot sits on the canvas

// Packs generation above slot, so a slot used again under a new generation gets a new key:
// generation 2, slot 5 gives 131077. The slot must fit in 16 bits.
std::uint32_t key(rules::PieceId id) { return (static_cast<std::uint32_t>(id.generation) << 16) | id.slot; }

// Camera size that fits the active area; 4 and 5 cells are the design values.
float orthographicSizeFor(int width, int height) {
    // The longer side decides, so a 3 by 2 area gets the same 14 as a 3 by 3 one.
    const int cells = std::max(width, height);
    if (cells >= 5) return 25;
    if (cells == 4) return 18;
    if (cells == 3) return 14;
    return 10;
}

// Camera height that puts the board's pivot (world origin) at kBoardCanvasY on the canvas.
float cameraYFor(float orthographicSize) { return -kBoardCanvasY * 2 * orthographicSize / ui::kDesignHeight; }

// A local game's seed from the scene's random numbers, so a run with --seed plays the same games.
std::uint64_t localSeed(Random& random) {
    std::uint64_t seed = 0;
    // Each draw is below 65536 and fills 16 bits; the first one drawn ends up in the highest bits.
    for (int i = 0; i < 4; ++i) seed = (seed << 16) | static_cast<std::uint64_t>(random.range(0, 1 << 16));
    return seed;
}

}  // namespace

TokyoManager::TokyoManager(GameContext& context, SceneHub& gameManager, GUIManager& gUIManager,
                           MessagePopups& popupManager, ScorePosts& backendController)
    : context_(context),
      gameManager_(gameManager),
      gUIManager_(gUIManager),
      popupManager_(popupManager),
      backendController_(backendController) {
    engine_.emplace(0);
}

TokyoManager::~TokyoManager() = default;

// The result is local to the board content, not a world position: cells and slides use it, and the
// parents add the shift and the turn.
ui::Vec3 TokyoManager::GetSpritePos(int gridX, int gridY) {
    return HOME_POS + DIST_W * static_cast<float>(gridX) + DIST_H * static_cast<float>(gridY);
}

void TokyoManager::Init() {
    getNigiri_ = {};
    const auto& saved = context_.saved.getNigiri_;
    for (std::size_t i = 0; i < getNigiri_.size() && i < saved.size(); ++i) getNigiri_[i] = saved[i];
    savedReached_ = getNigiri_;
    isMoving = false;
    isAction = true;
    isNewPop = context_.saved.isNewPop;
    buildBoardObjects();
}

void TokyoManager::buildBoardObjects() {
    auto& world = *context_.scene.worldRoot;
    gridSpace = ui::Node::create("gridSpace");
    boardContent_ = ui::Node::create("boardContent");
    boardPlate_ = ui::Node::image("board", "ui/board", 1, 1);
    boardPlate_->localPosition.z = 0.5f;  // behind the cells
    tUsaParent = ui::Node::create("tUsaParent");
    effectParent = ui::Node::create("effects");
    effectParent->localPosition.z = -3;  // in front of every piece
    gridSpace->addChild(boardContent_);
    boardContent_->addChild(boardPlate_);
    boardContent_->addChild(tUsaParent);
    world.addChild(gridSpace);
    world.addChild(effectParent);
}

void TokyoManager::frame(const InputFrame& input, float frameSeconds) {
    if (replay_) return replayFrame(frameSeconds);
    // A release ends a press whether or not the board could see it.
    auto forgetPressOnRelease = [&] {
        if (input.pointerReleased) pressRecorded_ = false;
    };
    if (!start) return forgetPressOnRelease();
    secondsSinceFlick_ += frameSeconds;
    if (isMoving) {
        slide(frameSeconds);
        forgetPressOnRelease();
    } else if (!isAction) {
        return forgetPressOnRelease();
    } else {
        DetectFlick(input);
        // Keys and the auto-play turn an idle board only, as a flick does, never a sliding one.
        if ((input.leftReleased || input.rightReleased) && takesFlick())
            AllUsagiMove(input.leftReleased ? Swipe::Up : Swipe::Down);
        if (DEBUG_AUTOMODE && DEBUG_TIME >= kDebugTurnSeconds && takesFlick()) {
            DEBUG_TIME = 0;
            AllUsagiMove(Swipe::Up);
        }
    }
    if (!start) return;  // the game may have ended in this frame
    if (!releaseSushiList.empty()) NewSushi_(releaseSushiList.front());
    if (DEBUG_AUTOMODE) DEBUG_TIME = std::min(DEBUG_TIME + frameSeconds, kDebugTurnSeconds);
}

bool TokyoManager::takesFlick() const {
    return secondsSinceFlick_ >= rules::kShortestFlickGapSeconds && engine_->flickRefusal() == rules::Refusal::None;
}

// The slide's frame; it finishes at MOVE_LENGTH, in a replay once the transcript says so.
void TokyoManager::slide(float frameSeconds) {
    moveTime += frameSeconds;
    // Clamped so that a long last frame puts the pieces exactly on their targets and not past
    // them.
    const float progress = std::clamp(moveTime / MOVE_LENGTH, 0.0f, 1.0f);
    for (auto& [k, piece] : pieces_) piece->SlidingSpritePos(progress);
    // When a replay runs behind its board, the pieces rest at their targets until the move finish
    // is next in the transcript.
    if (moveTime < MOVE_LENGTH || (replay_ && !replay_->nextIs(rules::EventKind::MoveFinish, *engine_))) return;
    isMoving = false;
    InMoveFinish();
}

// A replay takes no input: the director makes the flicks and the growth, the board's own
// timing brings each move's start and finish when the transcript has them next.
void TokyoManager::replayFrame(float frameSeconds) {
    if (!start) return;
    if (isMoving) slide(frameSeconds);
    // A move starts only when its delay has run out, counted in movesWaiting_, and the transcript
    // has the move start next. A growth recorded between flick and start is therefore applied
    // first, and the move waits for a later frame.
    while (movesWaiting_ > 0 && replay_->nextIs(rules::EventKind::MoveStart, *engine_)) {
        --movesWaiting_;
        AllUsagiMove_();
    }
    if (replay_->nextIs(rules::EventKind::Growth, *engine_)) applyGrowth();
    if (const auto flick = replay_->flickDue(frameSeconds, *engine_)) AllUsagiMove(*flick);
    // start is tested again because the flick above may have ended the game.
    if (start && !releaseSushiList.empty()) NewSushi_(releaseSushiList.front());
}

// Steps through 1, 2, 4 and back to 1.
void TokyoManager::advanceReplaySpeed() { replaySpeed_ = replaySpeed_ >= 4 ? 1 : replaySpeed_ * 2; }

// Infinity means no automatic turn is coming; an overdue one gives 0, not a negative time.
float TokyoManager::secondsUntilAutoTurn() const {
    if (!DEBUG_AUTOMODE || !start) return std::numeric_limits<float>::infinity();
    return std::max(0.0f, kDebugTurnSeconds - DEBUG_TIME);
}

void TokyoManager::DetectFlick(const InputFrame& input) {
    if (input.pointerPressed) {
        touchStartPos = {input.pointerX, input.pointerY, 0};
        pressRecorded_ = true;
    }
    if (input.pointerReleased) {
        touchEndPos = {input.pointerX, input.pointerY, 0};
        // A release whose press the board never saw (it was busy then) is only a touch, and
        // so is a flick the board cannot take yet.
        const Swipe dir = pressRecorded_ && takesFlick() ? GetDirection() : Swipe::Touch;
        pressRecorded_ = false;
        if (dir != Swipe::Touch) isAction = false;
        AllUsagiMove(dir);
    }
}

// Only the horizontal distance is passed on; vertical movement plays no part.
TokyoManager::Swipe TokyoManager::GetDirection() const { return classifyFlick(touchEndPos.x - touchStartPos.x); }

void TokyoManager::ButtonPC(bool up) {
    if (isMoving || !isAction || !start || replay_ || !takesFlick()) return;
    isAction = false;
    AllUsagiMove(up ? Swipe::Up : Swipe::Down);
}

// The common way of events into the engine. The director is told of each event, refused or not, so
// a replay moves past it.
rules::Outcome TokyoManager::take(const rules::Event& event) {
    rules::Outcome outcome = engine_->apply(event);
    if (!outcome.accepted()) Log::warning(std::string("TokyoManager : ") + rules::describe(outcome.refusal));
    if (replay_) replay_->taken();
    return outcome;
}

void TokyoManager::AllUsagiMove(Swipe dir) {
    if (dir == Swipe::Touch) return;
    const rules::Outcome turn = take(rules::Event::flickTo(dir));
    if (!turn.accepted()) return;
    secondsSinceFlick_ = 0;
    context_.audio.playSe("SE/flick");
    context_.tweens.play(ui::rotateTo(gridSpace, static_cast<float>(turn.angle), kTurnSeconds));
    context_.tweens.play(ui::moveLocalY(gUIManager_.nextIconRect, kNextIconDropY, kTurnSeconds));
    if (turn.gameOver) return GameEnd();
    context_.tweens.delayedCall(kMoveDelaySeconds, [this] {
        if (replay_) return void(++movesWaiting_);
        AllUsagiMove_();
    });
}

void TokyoManager::AllUsagiMove_() {
    // The delay leaves time for the game to stop, so this is checked again when the call arrives.
    if (!start) return;
    const rules::Outcome move = take(rules::Event::moveStart());
    if (!move.accepted() || !warnUnlessSide(move.side)) return;
    for (const rules::Slide& slide : move.slides)
        if (TUsaProcess* piece = visual(slide.id))
            piece->beginSlide(GetSpritePos(slide.fromX, slide.fromY), GetSpritePos(slide.toX, slide.toY));
    // Set even when no piece has anywhere to go: the slide phase still runs its MOVE_LENGTH, and
    // InMoveFinish follows with the new piece.
    isMoving = true;
    moveTime = 0;
}

void TokyoManager::InMoveFinish() {
    for (auto& [k, piece] : pieces_) context_.tweens.play(ui::rotateWorldTo(piece->node(), 0, kUprightSeconds));

    const rules::Outcome finish = take(rules::Event::moveFinish());
    if (!finish.merges.empty() && !replaying()) gameManager_.vibrate(kMergeVibrationMs);
    for (const rules::PieceOutcome& outcome : finish.merges) {
        auto found = pieces_.find(key(outcome.id));
        if (found == pieces_.end()) continue;
        TUsaProcess& piece = *found->second;
        if (outcome.rankChanged) {
            context_.audio.playSe("SE/gan");
            piece.ApplySprite(outcome.newRank);
            Fire(piece.node()->worldPosition());
            gUIManager_.ScoreAdd(outcome.points);
            if (outcome.topGlow) piece.showParticle(true);
        }
        if (outcome.exits) {
            auto leaving = std::move(found->second);
            pieces_.erase(found);
            RankMax(std::move(leaving));
        } else if (outcome.vanished) {
            pieces_.erase(found);
        }
    }
    NewUsaUsa(finish);
    NewSushi(finish.newlyReached);
    isAction = true;
}

void TokyoManager::RankMax(std::unique_ptr<TUsaProcess> piece) {
    context_.audio.playSe("SE/max");
    const ui::NodePtr node = piece->node();
    std::shared_ptr<TUsaProcess> owned(std::move(piece));
    Sequence flourish;
    flourish.append(ui::scaleTo(node, ui::Vec3{2, 2, 0}, kFlourishGrowSeconds))
        .join(ui::rotateTo(node, node->localRotation + 360, kFlourishGrowSeconds, ui::RotateMode::Beyond360))
        .append(ui::scaleTo(node, ui::Vec3{0, 0, 0}, kFlourishShrinkSeconds))
        .onComplete([owned]() mutable { owned.reset(); });
    context_.tweens.play(std::move(flourish));
}

void TokyoManager::Fire(ui::Vec3 v) {
    auto burst = ui::Node::image("fire", "ui/sparkle", 2.4f, 2.4f);
    effectParent->addChild(burst);
    burst->setWorldPosition({v.x, v.y - kFireDropUnits, effectParent->worldPosition().z});
    burst->localScale = {0.4f, 0.4f, 1};
    Sequence sequence;
    sequence.append(ui::scaleTo(burst, 1.6f, kFireSeconds))
        .join(ui::imageColorTo(burst, {1, 0.95f, 0.7f, 0}, kFireSeconds))
        .onComplete([weak = std::weak_ptr<ui::Node>(burst)] {
            if (auto node = weak.lock()) node->removeFromParent();
        });
    context_.tweens.play(std::move(sequence));
}

// Only stores the id and seed for FirstGameStart, so it must come before it; once a game is
// running the call is ignored. An empty id means a local game.
void TokyoManager::PlayIssuedGame(std::string gameId, std::uint64_t seed) {
    if (isGameStart) return;
    issuedGameId_ = std::move(gameId);
    issuedSeed_ = seed;
}

void TokyoManager::FirstGameStart(bool grid4) {
    if (isGameStart) return;
    isGameStart = true;
    gameManager_.hideTitleViews();
    gameManager_.tryCount += 1;
    gameManager_.saveTryCount();
    gameManager_.dataManager.retry = false;
    beginBoard(issuedSeed_ ? *issuedSeed_ : localSeed(context_.random), grid4);

    if (gameManager_.isFirstInfo) {
        context_.tweens.delayedCall(kStartDelaySeconds, [this] { start = true; });
    } else {
        gameManager_.showFirstInfo();
        gameManager_.isFirstInfo = true;
        gameManager_.saveIsFirstInfo();
    }
    StageUp();
}

bool TokyoManager::PlayReplay(std::uint64_t seed, bool largerStart, const std::string& transcript) {
    auto steps = ReplayDirector::read(transcript);
    // A game these rules refuse (one stored before they held transcripts to what the board
    // can make) would stop the board halfway: it is not shown.
    if (isGameStart || !steps || !rules::replayTranscript(transcript, seed, largerStart).ok()) {
        Log::warning("TokyoManager : リプレイを再生できません");
        return false;
    }
    replay_ = std::make_unique<ReplayDirector>(std::move(*steps));
    isGameStart = true;
    gameManager_.hideTitleViews();
    beginBoard(seed, largerStart);
    context_.tweens.delayedCall(kStartDelaySeconds, [this] { start = true; });
    StageUp();
    return true;
}

// The cells, the music, the first piece and the new-sushi strip of a game on `seed`.
void TokyoManager::beginBoard(std::uint64_t seed, bool grid4) {
    for (int x = 0; x < MAX_WIDTH; ++x)
        for (int y = 0; y < MAX_HEIGHT; ++y) {
            auto cell = ui::Node::image("grid", "ui/cell", kCellUnits, kCellUnits);
            const ui::Vec3 at = GetSpritePos(x, y);
            cell->localPosition = {at.x, at.y, 0};
            boardContent_->addChild(cell);
            gridList[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = cell;
        }
    context_.audio.playBgm("BGM/music", {.volumeRate = 1, .loop = true});

    context_.audio.playSe("SE/tyakuti");
    engine_.emplace(seed);
    const rules::Outcome begun = take(rules::Event::start(grid4));
    createPieceVisual(*begun.spawn);
    gUIManager_.NextKindPrint();
    NewSushi(begun.newlyReached);
    gUIManager_.FirstNewSushiNode();
}

void TokyoManager::growForDemo() {
    // A board set up by hand is no game of events: it can no longer be verified.
    issuedGameId_.clear();
    releaseSushiList.clear();
    for (const rules::Spawn& spawn : engine_->fillForDemo()) createPieceVisual(spawn);
    gUIManager_.NextKindPrint();
    StageUp();
}

// The other way for `start` to become true, used when the first information was shown in place of
// the delay.
void TokyoManager::FirstInfoClose() {
    start = true;
    gameManager_.hideFirstInfo();
}

void TokyoManager::TurnFirst() { gameManager_.saveReached(getNigiri_); }

void TokyoManager::NewUsaUsa(const rules::Outcome& outcome) {
    context_.audio.playSe("SE/tyakuti");
    if (!outcome.spawn) {
        context_.audio.playSe("SE/cancel");
        context_.tweens.play(ui::moveLocalY(gUIManager_.nextIconRect, 0, kTurnSeconds).ease(Ease::OutBack));
        return;
    }
    createPieceVisual(*outcome.spawn);
    gUIManager_.NextKindPrint();
}

void TokyoManager::createPieceVisual(const rules::Spawn& spawn) {
    warnAboutPlacement(spawn.problem);
    auto piece = std::make_unique<TUsaProcess>(context_, gameManager_, *this, spawn.id, *tUsaParent);
    piece->Init(spawn.x, spawn.y, spawn.kind);
    pieces_[key(spawn.id)] = std::move(piece);
}

// Null when the id has no visual. The pointer is borrowed and holds only while the entry stays in
// pieces_.
TUsaProcess* TokyoManager::visual(rules::PieceId id) {
    const auto found = pieces_.find(key(id));
    return found == pieces_.end() ? nullptr : found->second.get();
}

void TokyoManager::NewSushi(const rules::ReachedEntries& entries) {
    // The queue is filled in a replay too, since the strip shows its sushi; only the saving below
    // is skipped.
    for (const std::uint8_t entry : entries) releaseSushiList.push_back(entry);
    if (replay_) return;  // another player's sushi are not this player's book
    rules::markEverReached(getNigiri_, entries);
    saveReachedIfChanged();
}

// A sushi reached for the first time is saved at once, so quitting mid-game keeps it.
void TokyoManager::saveReachedIfChanged() {
    // Compares the whole book, so a move that reaches nothing new writes nothing.
    if (getNigiri_ == savedReached_) return;
    gameManager_.saveReached(getNigiri_);
    savedReached_ = getNigiri_;
}

void TokyoManager::NewSushi_(int id) {
    if (releaseSushiNow) return;
    gUIManager_.NewSushiNodeUpdate(id);
    // A replay grows the board where its transcript does.
    if (!replay_ && engine_->growthDue()) applyGrowth();
    if (auto it = std::find(releaseSushiList.begin(), releaseSushiList.end(), id); it != releaseSushiList.end())
        releaseSushiList.erase(it);
}

void TokyoManager::applyGrowth() {
    // StageUp reads the board's size from the engine, so it runs after the event and only if it
    // was accepted.
    if (take(rules::Event::growth()).accepted()) StageUp();
}

void TokyoManager::StageUp() {
    const int width = rules().board().width(), height = rules().board().height();
    auto& camera = context_.scene.camera;
    const float targetSize = orthographicSizeFor(width, height);
    const float startSize = camera.orthographicSize;
    context_.tweens.play(Tween::custom(
        kStageUpSeconds, [] {},
        [&camera, startSize, targetSize](float t) {
            camera.orthographicSize = startSize + (targetSize - startSize) * t;
            camera.position.y = cameraYFor(camera.orthographicSize);
        }));
    for (int x = 0; x < MAX_WIDTH; ++x)
        for (int y = 0; y < MAX_HEIGHT; ++y)
            gridList[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]->active = x < width && y < height;

    // Keep the active area centred on the pivot, so the board turns about its middle.
    const ui::Vec3 farCorner = GetSpritePos(width - 1, height - 1);
    const ui::Vec3 centre{(HOME_POS.x + farCorner.x) / 2, (HOME_POS.y + farCorner.y) / 2, 0};
    context_.tweens.play(ui::moveLocal(boardContent_, {-centre.x, -centre.y, 0}, kStageUpSeconds));
    boardPlate_->localPosition = {centre.x, centre.y, boardPlate_->localPosition.z};
    const ui::Vec3 plateSize{DIST_W.x * static_cast<float>(width) + kPlateMarginUnits,
                             -DIST_H.y * static_cast<float>(height) + kPlateMarginUnits, 1};
    context_.tweens.play(ui::scaleTo(boardPlate_, plateSize, kStageUpSeconds));
}

void TokyoManager::GameEnd() {
    if (ended_) return;
    ended_ = true;
    isGameStart = false;
    start = false;
    // A replay ends on its final board: nothing of it is this player's to save or post.
    if (replay_) {
        Log::info("TokyoManager : リプレイ終了 " + std::to_string(rules().score()));
        // The last flick turned the board for nothing: it turns back upright with its pieces,
        // and the next piece, which no move places, returns to its plate.
        context_.tweens.play(ui::rotateTo(gridSpace, 0, kEndStepSeconds));
        for (auto& [k, piece] : pieces_) context_.tweens.play(ui::rotateTo(piece->node(), 0, kEndStepSeconds));
        context_.tweens.play(ui::moveLocalY(gUIManager_.nextIconRect, 0, kTurnSeconds).ease(Ease::OutBack));
        return gUIManager_.showReplayEnded();
    }
    auto& gui = gUIManager_;
    gui.leaveBoardForResults();
    for (const auto& node : {gui.nextTableRect, gui.button1})
        context_.tweens.play(ui::scaleTo(node, 0, kControlsHideSeconds));
    context_.tweens.play(ui::scaleTo(gui.button2, 0, kControlsHideSeconds).onComplete([&gui] {
        gui.button1->active = false;
        gui.button2->active = false;
        gui.nextTable->active = false;
    }));
    const int score = rules().score();
    // A verified game's transcript goes whatever its score: the service keeps the best it replays.
    if (!issuedGameId_.empty()) backendController_.PostGameResult(issuedGameId_, engine_->transcript(), score);
    if (score >= gameManager_.highScore) {
        if (issuedGameId_.empty()) backendController_.UpdatePlayerStatistics(score);
        gameManager_.highScore = score;
        gameManager_.saveHighScore();
    }
    gameManager_.saveReached(getNigiri_);
    savedReached_ = getNigiri_;
    // The gifts are banked at once: retry and title are on screen before the reward step.
    gameManager_.housyu += score / kPointsPerGift;
    gameManager_.saveHousyu();
    context_.audio.fadeOutBgm(1.0f);
    Log::info("TokyoManager : ゲーム終了 " + std::to_string(score));
    GameEnd_();
}

void TokyoManager::GameEnd_() {
    if (!replaying()) gameManager_.vibrate(kGameEndVibrationMs);
    auto& gui = gUIManager_;
    auto& localiser = context_.localiser;
    const int reachedCount = rules().reachedCount();
    localiser.write(*gui.sushinetaText, localiser.LocaliseOther(6) + "：" + std::to_string(reachedCount) + "/" +
                                            std::to_string(rules::kSushiCount));

    for (auto& [k, piece] : pieces_) {
        context_.tweens.play(ui::rotateWorldTo(piece->node(), 0, kEndUprightSeconds));
        piece->showParticle(false);
    }
    Sequence sequence;
    sequence.append(ui::rotateTo(gridSpace, 0, kEndStepSeconds))
        .appendCallback([this] { context_.audio.playSe("SE/puyon"); })
        .append(ui::moveLocalX(gui.newSushiStrip, kListOffscreenX, kEndStepSeconds))
        .append(ui::rotateTo(gridSpace, 360, kEndStepSeconds))
        .append(ui::scaleTo(gridSpace, 0, kEndStepSeconds))
        .appendCallback([this] { context_.audio.playSe("BGM/zingle"); })
        .append(ui::moveLocalY(gui.score, kScoreEndY, kScoreMoveSeconds).ease(Ease::OutBounce))
        .join(ui::scaleTo(gui.score, kScoreEndScale, kScoreMoveSeconds))
        .appendCallback([this] { buildCollectionList(); })
        .append(ui::moveLocalY(gui.gameEndTable, 0, kEndStepSeconds).ease(Ease::OutBounce))
        .appendCallback([this] { rewardStep(); });
    context_.tweens.play(std::move(sequence));
}

void TokyoManager::buildCollectionList() {
    auto& gui = gUIManager_;
    for (int i = 0; i < rules::kSushiCount; ++i) {
        BookNode entry = gui.addCollectionEntry(i);
        const auto index = static_cast<std::size_t>(i);
        // Reached in this game: full colour; in an earlier game only: pale; never: a faint shadow.
        if (!rules().reached()[index]) {
            entry.chara->img().color = getNigiri_[index] ? ui::Color{1, 1, 1, 0.3f} : ui::Color{0, 0, 0, 0.3f};
            entry.root->img().color = {0, 0, 0, 0};
        }
        entry.levelText->active = false;
        entry.table->active = false;
        context_.tweens.play(ui::scaleTo(entry.root, 1, kCollectionGrowSeconds).ease(Ease::OutBack));
    }
}

void TokyoManager::rewardStep() {
    auto& gui = gUIManager_;
    auto& localiser = context_.localiser;
    context_.audio.playSe("SE/money");
    const int score = rules().score();
    const int reward = score / kPointsPerGift;
    gui.scoreText->txt().text = GUIManager::scoreLabel(score);
    localiser.write(*gui.lastText, "\n<size=130>" + localiser.LocaliseOther(27) + formatN0(reward) +
                                       localiser.LocaliseOther(28) + "</size>");
    if (!isNewPop) {
        isNewPop = true;
        gameManager_.saveIsNewPop(true);
        popupManager_.PopMess(19);
    }
}

void TokyoManager::GoRetry() {
    context_.audio.stopAllSe();
    gameManager_.WaitStart(true, "Loading");
    gameManager_.WaitStart(false, "");
    gameManager_.dataManager.retry = true;
    gameManager_.LoadScene();
}

void TokyoManager::GoTitle() {
    context_.audio.stopBgm();
    gameManager_.LoadScene();
}

}  // namespace bp
