// The board controller: turns the board on flicks, replays the rules engine's moves as
// slides, merges and flourishes, places new pieces and announces newly reached sushi.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "board/replay_director.h"
#include "board/rules/engine.h"
#include "board/tusa_process.h"
#include "context/peers.h"
#include "platform/core/input.h"
#include "platform/ui/node.h"

namespace bp {

class SceneHub;
struct GameContext;
class GUIManager;

class TokyoManager : public BoardProgress {
public:
    using Swipe = rules::Swipe;

    static constexpr int MAX_WIDTH = rules::kMaxWidth;
    static constexpr int MAX_HEIGHT = rules::kMaxHeight;
    static constexpr float MOVE_LENGTH = static_cast<float>(rules::kSlideSeconds);
    static constexpr ui::Vec3 DIST_W{3.2f, 0, -0.1f};
    static constexpr ui::Vec3 DIST_H{0, -3.2f, -0.1f};
    static constexpr ui::Vec3 HOME_POS{-3, 3, -1};

    TokyoManager(GameContext& context, SceneHub& gameManager, GUIManager& gUIManager, MessagePopups& popupManager,
                 ScorePosts& backendController);
    ~TokyoManager();

    void Init();
    void frame(const InputFrame& input, float frameSeconds);

    // Board geometry: local position of cell (x, y) inside the piece container.
    static ui::Vec3 GetSpritePos(int gridX, int gridY);

    // The next game plays this seed and sends its transcript as the result of `gameId`.
    void PlayIssuedGame(std::string gameId, std::uint64_t seed);
    void FirstGameStart(bool grid4);
    // Plays a verified game back from its transcript on the same views, saving and posting
    // nothing; false (and nothing shown) when the transcript cannot be read.
    bool PlayReplay(std::uint64_t seed, bool largerStart, const std::string& transcript);
    bool replaying() const { return replay_ != nullptr; }
    // Replays run at 1, 2 or 4 times normal speed; a game at 1.
    float replaySpeed() const { return replay_ ? replaySpeed_ : 1.0f; }
    void advanceReplaySpeed();
    void ButtonPC(bool up);
    void FirstInfoClose();
    void GameStart(bool s) { start = s; }
    void TurnFirst();
    void AutoMode() { DEBUG_AUTOMODE = !DEBUG_AUTOMODE; }
    // Every way a game ends comes through here.
    void GameEnd();
    void GoRetry();
    void GoTitle();

    // Opens the whole board with every kind and fills all but one cell (benchmarks, screenshots).
    void growForDemo();

    const rules::PuzzleGame& rules() const { return engine_->game(); }
    const rules::Engine& engine() const { return *engine_; }
    bool idle() const { return start && !isMoving && isAction; }
    // Seconds until the debug auto-play's next turn (infinity when it is off).
    float secondsUntilAutoTurn() const;
    bool ended() const override { return ended_; }
    const std::array<bool, rules::kSushiCount>& reachedEver() const override { return getNigiri_; }
    // The verified game being played; empty for a game on a local seed.
    const std::string& issuedGameId() const { return issuedGameId_; }

    // Board state the interface reads.
    bool start = false;
    bool isMoving = false;
    bool isAction = true;
    bool isGameStart = false;
    bool releaseSushiNow = false;
    bool DEBUG_AUTOMODE = false;
    float PeaceSize = 1.5f;
    std::array<bool, rules::kSushiCount> getNigiri_{};
    bool isNewPop = false;
    // Entries reached in this game and not yet announced, in the order they were reached.
    std::deque<int> releaseSushiList;

    ui::NodePtr gridSpace;   // the turning board object
    ui::NodePtr tUsaParent;  // piece container, turns with the board
    ui::NodePtr effectParent;

private:
    void buildBoardObjects();
    void beginBoard(std::uint64_t seed, bool grid4);
    void replayFrame(float frameSeconds);
    void slide(float frameSeconds);
    void applyGrowth();
    void DetectFlick(const InputFrame& input);
    Swipe GetDirection() const;
    // Whether the board takes a flick now: the rules would, and the last one is at least the
    // shortest flick gap ago (a key held faster than that, or repeated, counts once).
    bool takesFlick() const;
    // Every event goes to the rules engine through here; a refusal is logged.
    rules::Outcome take(const rules::Event& event);
    void AllUsagiMove(Swipe dir);
    void AllUsagiMove_();
    void InMoveFinish();
    void RankMax(std::unique_ptr<TUsaProcess> piece);
    void Fire(ui::Vec3 worldPosition);
    void NewUsaUsa(const rules::Outcome& outcome);
    void createPieceVisual(const rules::Spawn& spawn);
    void NewSushi(const rules::ReachedEntries& entries);
    void NewSushi_(int id);
    void StageUp();
    void GameEnd_();
    void buildCollectionList();
    void rewardStep();
    void saveReachedIfChanged();
    TUsaProcess* visual(rules::PieceId id);

    GameContext& context_;
    SceneHub& gameManager_;
    GUIManager& gUIManager_;
    MessagePopups& popupManager_;
    ScorePosts& backendController_;
    std::optional<rules::Engine> engine_;  // a new one for every game, on that game's seed
    std::map<std::uint32_t, std::unique_ptr<TUsaProcess>> pieces_;  // by handle
    std::array<std::array<ui::NodePtr, MAX_HEIGHT>, MAX_WIDTH> gridList{};
    ui::NodePtr boardContent_;  // centres the active area on the board's pivot
    ui::NodePtr boardPlate_;
    ui::Vec3 touchStartPos{}, touchEndPos{};
    bool pressRecorded_ = false;
    float moveTime = 0;
    float DEBUG_TIME = 0;
    double secondsSinceFlick_ = rules::kShortestFlickGapSeconds;
    bool ended_ = false;
    std::array<bool, rules::kSushiCount> savedReached_{};
    std::string issuedGameId_;
    std::optional<std::uint64_t> issuedSeed_;
    std::unique_ptr<ReplayDirector> replay_;
    float replaySpeed_ = 1;
    int movesWaiting_ = 0;  // replays: move starts the board's timing has brought, not yet due
};

}  // namespace bp
