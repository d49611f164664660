// The board controller in a headless scene: turn and slide timings, input while busy,
// the shown score, saving reached sushi at once, vibration, the game end and scene reloads.
#include <gtest/gtest.h>

#include <algorithm>

#include "savedata/save_keys.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

using BoardController = GameSceneFixture;

TEST_F(BoardController, FirstGameStartsWithKindZeroAtTheOriginAndSavesAtOnce) {
    startGame();
    ASSERT_EQ(board().rules().board().pieces().size(), 1u);
    const auto& first = board().rules().board().piece(board().rules().board().pieces().front());
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.gridX, 0);
    EXPECT_EQ(first.gridY, 0);
    EXPECT_EQ(load(*store, keys::tryCount), 1);
    EXPECT_TRUE(load(*store, keys::isFirstInfo));
    // Entry 0 was reached by the first piece and is in the book before any game ends.
    EXPECT_TRUE(load(*store, keys::getNigiri_, 48)[0]);
}

TEST_F(BoardController, FirstPlayViewHoldsTheBoardUntilClosed) {
    startGame(false);
    EXPECT_FALSE(board().start);
    flick(120);
    EXPECT_EQ(board().rules().turn(), 0);
    board().FirstInfoClose();
    run(0.1f);
    flick(120);
    EXPECT_EQ(board().rules().turn(), 90);
}

TEST_F(BoardController, FlickTurnsThenSlidesAfterTheDelayThenPlacesAPiece) {
    startGame();
    flick(120);
    EXPECT_FALSE(board().isAction);
    EXPECT_FALSE(board().isMoving);
    run(0.2f);
    EXPECT_NEAR(board().gridSpace->localRotation, 90, 0.01);
    run(0.1f);  // 0.25 s after the flick the slide has begun
    EXPECT_TRUE(board().isMoving);
    run(0.25f);
    EXPECT_FALSE(board().isMoving);
    EXPECT_TRUE(board().isAction);
    EXPECT_EQ(board().rules().board().pieces().size(), 2u);
}

struct FlickCase {
    const char* name;
    float dx;
    int turn;
};

class FlickDistance : public GameSceneFixture, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(FlickDistance, OnlyMoreThanThirtyPixelsSidewaysTurns) {
    startGame();
    flick(GetParam().dx);
    run(0.6f);
    EXPECT_EQ(board().rules().turn(), GetParam().turn);
    EXPECT_TRUE(board().isAction);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlickDistance,
                         ::testing::Values(FlickCase{"Right31TurnsCounterClockwise", 31, 90},
                                           FlickCase{"Right30IsATouch", 30, 0}, FlickCase{"Left30IsATouch", -30, 0},
                                           FlickCase{"Left31TurnsClockwise", -31, -90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardController, ReleaseOfAPressMadeWhileBusyIsOnlyATouch) {
    startGame();
    flick(120);
    // Pressed while the board turns, released far away once it is idle again.
    InputFrame press;
    press.pointerPressed = true;
    press.pointerX = 100;
    press.pointerY = 640;
    host.queue(press);
    run(0.8f);
    ASSERT_TRUE(board().idle());
    InputFrame release;
    release.pointerReleased = true;
    release.pointerX = 400;
    release.pointerY = 640;
    host.queue(release);
    run(0.6f);
    EXPECT_EQ(board().rules().turn(), 90);
}

TEST_F(BoardController, ShownScoreSettlesOnTheExactTotalAfterEveryMove) {
    startGame();
    int moves = 0;
    while (!board().ended() && moves < 400) {
        flick(moves % 3 == 0 ? -120 : 120);
        run(0.9f);
        ++moves;
        ASSERT_EQ(loop->scene().gameManager().gUIManager->shownScore(), board().rules().score()) << "move " << moves;
    }
    EXPECT_GT(moves, 10);
    EXPECT_GT(board().rules().score(), 0);
}

TEST_F(BoardController, ReachedSushiAreSavedAsSoonAsTheyAreReached) {
    startGame();
    for (int move = 0; move < 200 && !board().ended(); ++move) {
        flick(120);
        run(0.9f);
        const auto saved = load(*store, keys::getNigiri_, 48);
        for (int i = 0; i < 48; ++i)
            ASSERT_EQ(saved[static_cast<std::size_t>(i)], board().getNigiri_[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(BoardController, GameEndSavesTheBestScoreAndStopsTheBoard) {
    startGame();
    for (int move = 0; move < 2000 && !board().ended(); ++move) {
        flick(move % 2 ? 120 : -120);
        run(0.9f);
    }
    ASSERT_TRUE(board().ended());
    EXPECT_FALSE(board().start);
    EXPECT_FALSE(board().isGameStart);
    EXPECT_EQ(load(*store, keys::highScore), board().rules().score());
    const int turn = board().rules().turn();
    flick(120);
    run(0.6f);
    EXPECT_EQ(board().rules().turn(), turn);
}

// A short vibration for a move that merged and a longer one at the end, only while the
// setting allows it and sound effects are on.
struct VibrationCase {
    const char* name;
    bool setting;
    float effectsVolume;
    bool felt;
};

TEST_F(BoardController, MergesAndTheEndVibrateWhileTheSettingAndTheSoundAllowIt) {
    const VibrationCase cases[] = {
        {"on, with sound", true, 0.5f, true},
        {"turned off in the settings", false, 0.5f, false},
        {"sound effects off", true, 0.0f, false},
    };
    for (const VibrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        save(*store, keys::vibration, c.setting);
        save(*store, keys::SEVol, c.effectsVolume);
        desktop.vibrations.clear();
        startGame();
        playUntilTheEnd();
        run(0.5f);
        if (!c.felt) {
            EXPECT_TRUE(desktop.vibrations.empty());
            continue;
        }
        ASSERT_GE(desktop.vibrations.size(), 2u);
        EXPECT_LT(desktop.vibrations.front(), desktop.vibrations.back()) << "the end is felt longer than a merge";
        EXPECT_EQ(std::count(desktop.vibrations.begin(), desktop.vibrations.end(), desktop.vibrations.back()), 1);
    }
}

TEST_F(BoardController, RetryReloadsTheSceneAndDropsTheOldScenesTimers) {
    startGame();
    flick(120);  // its delayed move belongs to the scene about to go
    board().GoRetry();
    run(0.6f);
    EXPECT_EQ(load(*store, keys::tryCount), 2);
    EXPECT_EQ(board().rules().turn(), 0);
    EXPECT_EQ(board().rules().board().pieces().size(), 1u);
    EXPECT_FALSE(loop->data().retry);
}

TEST_F(BoardController, FlicksAndKeysUnderAPopupDoNotTurnTheBoard) {
    startGame();
    shell().popupManager.PopMess(19);
    InputFrame left;
    left.leftReleased = true;
    host.queue(left);
    run(0.6f);
    flick(120);  // its release on the popup closes it
    run(0.6f);
    EXPECT_EQ(board().rules().turn(), 0);
    EXPECT_FALSE(context().popups.anyShown());
    flick(120);
    run(0.6f);
    EXPECT_EQ(board().rules().turn(), 90);
}

TEST_F(BoardController, TwoArrowKeysWithinTheDelayRunBothMoves) {
    startGame();
    InputFrame left;
    left.leftReleased = true;
    host.queue(left);
    run(0.1f);
    host.queue(left);
    run(1.0f);
    EXPECT_EQ(board().rules().turn(), 180);
    EXPECT_TRUE(board().idle());
}

// Every piece as "kind.rank@x,y", and the score: what a turned phone must not lose.
std::string boardAndScore(const TokyoManager& board) {
    const rules::Board& cells = board.rules().board();
    std::string out = std::to_string(board.rules().score()) + ":";
    for (int x = 0; x < cells.width(); ++x)
        for (int y = 0; y < cells.height(); ++y)
            if (cells.occupied(x, y)) {
                const rules::Piece& piece = cells.piece(cells.cell(x, y));
                out += " " + std::to_string(piece.kind) + "." + std::to_string(piece.rank) + "@" + std::to_string(x) +
                       "," + std::to_string(y);
            }
    return out;
}

// Turning the phone or resizing the window mid-game lays the board out anew by the next frame:
// the score keeps to the top edge, the turn buttons to the bottom, and the game goes on as it was.
TEST_F(BoardController, TurningThePhoneMidGameRelaysOutWithinAFrameAndKeepsTheGame) {
    startGame();
    for (int move = 0; move < 6; ++move) {
        flick(move % 2 ? 120 : -120);
        run(0.8f);
    }
    const std::string before = boardAndScore(board());
    ASSERT_NE(before.find('@'), std::string::npos);
    auto& gui = *shell().gUIManager;
    const float designScoreY = gui.score->worldPosition().y;
    for (const auto& [width, height] : {std::pair{390.0f, 844.0f}, std::pair{844.0f, 390.0f}, std::pair{360.0f, 640.0f}}) {
        host.setCanvas(ui::canvasFor(width, height));
        loop->step();
        const ui::CanvasSize& canvas = context().scene.canvas();
        EXPECT_EQ(canvas, ui::canvasFor(width, height)) << width << "x" << height;
        const float spare = (canvas.height - ui::kDesignHeight) / 2;
        EXPECT_FLOAT_EQ(gui.score->worldPosition().y, designScoreY + spare) << width << "x" << height;
        EXPECT_FLOAT_EQ(context().scene.backdropRoot->children().front()->imageVisual->height, canvas.height);
        EXPECT_EQ(boardAndScore(board()), before) << width << "x" << height;
    }
    flick(120);
    run(0.8f);
    EXPECT_NE(boardAndScore(board()), before) << "the game plays on";
}

}  // namespace
}  // namespace bp::testing
