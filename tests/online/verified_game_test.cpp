// Verified games in a headless scene against a scripted service: the issued seed is played and
// its transcript sent at the end, refusals and a slow service are handled like a failed post,
// and a replay from the leaderboard plays the same game on the puzzle's views to its final
// board, saving nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "savedata/save_keys.h"
#include "shell/waiting_view.h"
#include "board/rules/replay.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "platform/core/log.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

using VerifiedGames = GameSceneFixture;

// The board as text: cells "kind:rank" row by row, "." for empty.
std::string boardText(const rules::PuzzleGame& game) {
    std::string out;
    const rules::Board& board = game.board();
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x) {
            const rules::PieceId id = board.cell(x, y);
            out += id.valid() ? std::to_string(board.piece(id).kind) + ":" + std::to_string(board.piece(id).rank) + " " : ". ";
        }
    return out;
}

TEST_F(VerifiedGames, TheIssuedSeedIsPlayedAndItsTranscriptSentWhateverTheScore) {
    save(*store, keys::highScore, 1000000);
    startGame();
    ASSERT_EQ(backend.count("game"), 1u);
    EXPECT_EQ(board().issuedGameId(), "game-1");
    playUntilTheEnd();

    ASSERT_EQ(backend.results.size(), 1u);
    EXPECT_EQ(backend.count("statistic"), 0u) << "a verified game posts no plain statistic";
    const FakeBackend::PostedResult& posted = backend.results[0];
    EXPECT_EQ(posted.gameId, "game-1");
    EXPECT_EQ(posted.score, board().rules().score());
    const rules::ReplayCheck check = rules::replayTranscript(posted.transcript, 1001, false);
    ASSERT_TRUE(check.ok()) << check.detail;
    EXPECT_EQ(check.score, posted.score);
    EXPECT_NE(posted.transcript.find_first_of("rlmf"), std::string::npos) << "the reserved moves are in it";
    EXPECT_EQ(load(*store, keys::highScore), 1000000);
}

TEST_F(VerifiedGames, ARefusedResultIsReportedLikeAFailedPostAndTheLocalBestIsKept) {
    backend.refuseResults = "score_mismatch";
    startGame();
    std::vector<std::string> errors;
    {
        ScopedLogSink sink([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        backend.hold = true;
        playUntilTheEnd();
        backend.hold = false;
        run(0.1f);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("スコア(統計情報)更新に失敗しました\n", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("score_mismatch"), std::string::npos);
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(5));
    EXPECT_EQ(load(*store, keys::highScore), board().rules().score());
}

TEST_F(VerifiedGames, ASlowServiceGivesALocalGameAfterTheWaitAndItsLateAnswerIsDropped) {
    openScene();
    scene().nameEntry().view().hide(true);
    backend.hold = true;
    shell().startPuzzleGame();
    run(0.5f);
    EXPECT_FALSE(board().isGameStart);
    EXPECT_TRUE(shell().waiting->shown()) << "the wait shows once it is not short";
    run(BackendController::kGameWaitSeconds);
    EXPECT_FALSE(board().isGameStart) << "frames alone do not end the wait: the clock does";
    clock.advance(std::chrono::seconds(3));
    run(0.2f);
    ASSERT_TRUE(board().isGameStart);
    EXPECT_TRUE(board().issuedGameId().empty());
    backend.hold = false;
    run(0.2f);
    EXPECT_TRUE(board().issuedGameId().empty()) << "the answer that came too late changes nothing";
    EXPECT_FALSE(shell().waiting->shown());
}

TEST_F(VerifiedGames, OfflineTheGameStartsAtOnceOnALocalSeed) {
    backend.failEverything = true;
    openScene();
    scene().nameEntry().view().hide(true);
    shell().startPuzzleGame();
    EXPECT_TRUE(board().isGameStart);
    EXPECT_EQ(backend.count("game"), 0u);
}

struct PlayedGame {
    std::string transcript, board;
    int score = 0, turn = 0;
    rules::GrowthState growth;
};

class Replays : public GameSceneFixture {
protected:
    // Plays a verified game to its end and offers it as the leaderboard's first place.
    PlayedGame playAndPublish() {
        save(*store, keys::isFirstName, true);
        startGame();
        playUntilTheEnd();
        PlayedGame played{backend.results.at(0).transcript, boardText(board().rules()), board().rules().score(),
                          board().rules().turn(), board().rules().growth()};
        backend.replays["game-1"] = {"game-1", 1001, rules::kRulesVersion, false, played.transcript, played.score,
                                     "player-2", "Hana\u3000\u3000"};
        backend.leaderboard = {{0, "player-2", "Hana\u3000\u3000", played.score, true, "game-1"},
                               {1, "player-3", "Sora", 10, false, ""}};
        return played;
    }
    // Opens the leaderboard from the title and taps the first row; returns when the replay runs.
    void openTheReplay() {
        board().GoTitle();
        run(0.5f);
        scene().ranking().RankingOpen();
        run(0.3f);
        ASSERT_EQ(scene().ranking().rows().size(), 2u);
        ASSERT_TRUE(scene().ranking().rows()[0].seal->active);
        ASSERT_FALSE(scene().ranking().rows()[1].seal->active);
        tap(*scene().ranking().rows()[0].root);
        run(0.3f);
        ASSERT_TRUE(board().replaying());
    }
    void openTheReplayFromTitle() {
        board().GoTitle();
        run(0.5f);
        scene().ranking().RankingOpen();
        run(0.3f);
        tap(*scene().ranking().rows()[0].root);
        run(0.3f);
    }
    // Seconds of frames until the replay has ended (at most `limit`).
    float runToTheEnd(float limit) {
        float seconds = 0;
        while (!board().ended() && seconds < limit) {
            loop->step();
            seconds += kFrame;
        }
        return seconds;
    }
};

TEST_F(Replays, ATappedVerifiedRowPlaysTheGameAsPlayedAndEndsOnItsFinalBoard) {
    const PlayedGame played = playAndPublish();
    const int tryCount = load(*store, keys::tryCount);
    const int best = load(*store, keys::highScore);
    const auto reached = load(*store, keys::getNigiri_, 48);
    openTheReplay();
    EXPECT_EQ(backend.last("replay").argument, "game-1");
    runToTheEnd(600);

    ASSERT_TRUE(board().ended());
    EXPECT_EQ(boardText(board().rules()), played.board);
    EXPECT_EQ(board().rules().score(), played.score);
    EXPECT_EQ(board().rules().turn(), played.turn);
    EXPECT_EQ(board().rules().growth(), played.growth);
    EXPECT_EQ(board().engine().transcript(), played.transcript);
    run(0.5f);
    EXPECT_EQ(shell().gUIManager->shownScore(), played.score);
    // Every piece's picture stands on its piece's cell.
    std::size_t shownPieces = 0;
    for (const auto& node : board().tUsaParent->children()) {
        if (!node->active) continue;
        ++shownPieces;
        bool onACell = false;
        for (const rules::PieceId id : board().rules().board().pieces()) {
            const rules::Piece& p = board().rules().board().piece(id);
            const ui::Vec3 cell = TokyoManager::GetSpritePos(p.gridX, p.gridY);
            onACell = onACell || (std::abs(node->localPosition.x - cell.x) < 0.01f && std::abs(node->localPosition.y - cell.y) < 0.01f);
        }
        EXPECT_TRUE(onACell);
    }
    EXPECT_EQ(shownPieces, board().rules().board().pieces().size());
    // Nothing of the replay is the watching player's.
    EXPECT_EQ(backend.results.size(), 1u);
    EXPECT_EQ(backend.count("statistic"), 0u);
    EXPECT_EQ(load(*store, keys::tryCount), tryCount);
    EXPECT_EQ(load(*store, keys::highScore), best);
    EXPECT_EQ(load(*store, keys::getNigiri_, 48), reached);
    EXPECT_GT(shell().gUIManager->gameEndTable->localPosition.y, 1000) << "no result table drops in";
}

TEST_F(Replays, FourTimesTheSpeedTakesAQuarterOfTheTimeAndCloseComesBackToTheLeaderboard) {
    playAndPublish();
    openTheReplay();
    const float normal = runToTheEnd(600);
    ASSERT_TRUE(board().ended());
    shell().closeReplay();
    run(0.5f);
    ASSERT_TRUE(scene().ranking().shown());
    tap(*scene().ranking().rows()[0].root);
    run(0.3f);
    ASSERT_TRUE(board().replaying());
    tap(*context().boardLayer->find("replaySpeed"));
    tap(*context().boardLayer->find("replaySpeed"));
    EXPECT_EQ(board().replaySpeed(), 4.0f);
    EXPECT_EQ(context().boardLayer->find("replaySpeedText")->txt().text, "\u00d74");
    const float fast = runToTheEnd(600);
    ASSERT_TRUE(board().ended());
    EXPECT_NEAR(fast, normal / 4, normal * 0.05f);
    EXPECT_EQ(shell().gUIManager->shownScore(), board().rules().score());

    shell().closeReplay();
    run(0.5f);
    EXPECT_FALSE(board().replaying());
    EXPECT_TRUE(scene().ranking().shown());
}

// The fixture's scripted input at a frame length the test sets.
class RetimedHost final : public FrameHost {
public:
    explicit RetimedHost(headless::HeadlessHost& input) : input_(input) {}
    float seconds = GameSceneFixture::kFrame;

    InputFrame poll(float maxWaitSeconds) override { return input_.poll(maxWaitSeconds); }
    float frameSeconds() override { return seconds; }
    void draw(const ui::Scene& scene) override { input_.draw(scene); }
    ui::CanvasSize canvas() const override { return input_.canvas(); }
    long framesDrawn() const override { return input_.framesDrawn(); }
    void preload(const std::string& picture) override { input_.preload(picture); }
    bool saveScreenshot(const ui::Scene&, const std::filesystem::path&) override { return false; }

private:
    headless::HeadlessHost& input_;
};

TEST_F(Replays, EverySpeedKeepsItsPaceWhateverTheFrameRate) {
    RetimedHost retimed(host);
    frameHost = &retimed;
    playAndPublish();
    openTheReplay();
    // Seconds until the replay has ended at `speedTaps` taps on the speed control and frames
    // of `frameSeconds`; then back to the leaderboard and into the replay again.
    auto replaySeconds = [&](int speedTaps, float frameSeconds) {
        for (int tapCount = 0; tapCount < speedTaps; ++tapCount) tap(*context().boardLayer->find("replaySpeed"));
        retimed.seconds = frameSeconds;
        float seconds = 0;
        while (!board().ended() && seconds < 600) {
            loop->step();
            seconds += frameSeconds;
        }
        retimed.seconds = kFrame;
        EXPECT_TRUE(board().ended());
        shell().closeReplay();
        run(0.5f);
        tap(*scene().ranking().rows()[0].root);
        run(0.3f);
        return seconds;
    };
    const float normal = replaySeconds(0, kFrame);
    ASSERT_GT(normal, 20);
    for (const auto& [taps, speed] : {std::pair{0, 1.0f}, std::pair{1, 2.0f}, std::pair{2, 4.0f}}) {
        const float slowFrames = replaySeconds(taps, 0.5f);
        EXPECT_NEAR(slowFrames, normal / speed, normal * 0.05f + 1.0f) << "x" << speed << " at 0.5 s frames";
    }
}

// Whether every piece stands upright on screen (its world rotation a whole turn).
bool everyPieceUpright(const TokyoManager& board) {
    for (const auto& node : board.tUsaParent->children()) {
        const float off = std::fmod(std::fabs(node->worldRotation()) + 1.0f, 360.0f);
        if (off > 2.0f) return false;
    }
    return true;
}

TEST_F(Replays, PiecesStandUprightBeforeEveryMoveOnAStillBoardAndAtTheEnd) {
    save(*store, keys::isFirstName, true);
    startGame();
    // Bursts of three arrow keys a move: each burst's first flick comes on a still board, and
    // every move after it starts after a finish.
    InputFrame left, right;
    left.leftReleased = true;
    right.rightReleased = true;
    for (int frame = 0; frame < 40000 && !board().ended(); ++frame) {
        if (frame % 90 == 0 || frame % 90 == 8) host.queue(left);
        if (frame % 90 == 4) host.queue(right);
        loop->step();
    }
    ASSERT_TRUE(board().ended());
    const FakeBackend::PostedResult played = backend.results.at(0);
    ASSERT_NE(played.transcript.find("rlr"), std::string::npos);
    backend.replays["game-1"] = {"game-1", 1001, rules::kRulesVersion, false, played.transcript, played.score,
                                 "player-2", "Hana"};
    backend.leaderboard = {{0, "player-2", "Hana", played.score, true, "game-1"}};
    openTheReplayFromTitle();
    ASSERT_TRUE(board().replaying());
    int stillFlicks = 0;
    while (!board().ended()) {
        const bool still = !board().engine().sliding() && board().engine().turnedMoves() == 0;
        const bool upright = everyPieceUpright(board());
        const int flicks = board().engine().flicks();
        loop->step();
        if (still && board().engine().flicks() > flicks) {
            ++stillFlicks;
            ASSERT_TRUE(upright) << "before flick " << flicks << " of " << played.transcript;
        }
    }
    EXPECT_GT(stillFlicks, 10);
    run(0.6f);
    EXPECT_TRUE(everyPieceUpright(board())) << "the replay ends on its board upright";
    EXPECT_NEAR(std::fmod(board().gridSpace->localRotation, 360.0f), 0, 0.01) << "and so does the board";
}

TEST_F(Replays, CloseTakesATapInTheReplaysVeryFirstFrames) {
    playAndPublish();
    board().GoTitle();
    run(0.5f);
    scene().ranking().RankingOpen();
    run(0.3f);
    for (int frame = 1; frame <= 8; ++frame) {
        tap(*scene().ranking().rows()[0].root);
        for (int wait = 0; wait < 60 && !board().replaying(); ++wait) loop->step();
        ASSERT_TRUE(board().replaying());
        for (int before = 1; before < frame; ++before) loop->step();
        tap(*context().boardLayer->find("replayClose"));
        for (int after = 0; after < 30 && board().replaying(); ++after) loop->step();
        EXPECT_FALSE(board().replaying()) << "a tap on Close in frame " << frame << " of the replay";
        run(0.3f);
        ASSERT_TRUE(scene().ranking().shown());
    }
}

TEST_F(Replays, AStoredGameTheRulesNowRefuseIsNotShown) {
    save(*store, keys::isFirstName, true);
    // Withheld growth: thousands of moves on the 2x2 board before the one growth.
    const std::string forged = "1:b" + std::string(3000, 'R') + "gR";
    backend.replays["game-9"] = {"game-9", 1001, rules::kRulesVersion, false, forged, 99999, "player-2", "Hana"};
    backend.leaderboard = {{0, "player-2", "Hana", 99999, true, "game-9"}};
    openScene();
    scene().ranking().RankingOpen();
    run(0.3f);
    tap(*scene().ranking().rows()[0].root);
    bool told = false;
    for (int frame = 0; frame < 30; ++frame) {
        loop->step();
        told = told || shell().waiting->text() == context().localiser.fixed(FixedText::ReplayUnavailable);
        ASSERT_FALSE(board().replaying());
    }
    EXPECT_TRUE(told);
}

TEST_F(Replays, AReplayThatCannotBeFetchedShowsANoticeAndStaysOnTheLeaderboard) {
    save(*store, keys::isFirstName, true);
    backend.leaderboard = {{0, "player-2", "Hana", 500, true, "game-gone"}};
    openScene();
    scene().ranking().RankingOpen();
    run(0.3f);
    tap(*scene().ranking().rows()[0].root);
    run(0.1f);
    EXPECT_EQ(shell().waiting->text(), context().localiser.fixed(FixedText::ReplayUnavailable));
    EXPECT_FALSE(board().replaying());
    EXPECT_TRUE(scene().ranking().shown());
}

}  // namespace
}  // namespace bp::testing
