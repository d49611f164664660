// The game against a service that is down or never answers: what could not be sent (the name,
// the best score, a verified game's result) is kept in the save and sent after the next login,
// and once a login has failed, later scenes neither wait for the service nor log in again
// before the back-off has passed.
#include <gtest/gtest.h>

#include "savedata/save_keys.h"
#include "shell/waiting_view.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

class Offline : public GameSceneFixture {
public:
    // A new process on the same save: nothing survives but the files.
    void restart(float settleSeconds = 0.5f) {
        loop.reset();
        openScene(settleSeconds);
    }
    BackendController& backendController() { return *shell().backendController; }
    std::string offlineWithUnsent() {
        return shell().LocaliseOther(30) + "\n" + context().localiser.fixed(FixedText::SentWhenOnline);
    }
    // The login the transport gave up on: its error comes when the test releases `hold`.
    void loginTimesOut() {
        backend.loginAnswers.push_back([](OnResult<LoginResult>&, OnError& onError) {
            onError({{0, "timeout", "", {}}, "LoginWithCustomID"});
        });
    }
};

TEST_F(Offline, AFirstNameConfirmedWhileTheServiceIsDownIsSentAfterTheNextLogin) {
    backend.failEverything = true;
    openScene();
    run(0.6f);  // the offline notice has come and gone
    scene().nameEntry().field().setText("Mika");
    scene().nameEntry().InputTextEnter_First();
    EXPECT_EQ(backend.count("name"), 0u) << "nothing is sent while offline";
    EXPECT_EQ(shell().waiting->text(), offlineWithUnsent());
    EXPECT_TRUE(load(*store, keys::displayNameUnsent));

    backend.failEverything = false;
    restart();
    ASSERT_EQ(backend.count("name"), 1u);
    EXPECT_EQ(backend.last("name").argument, "Mika\u3000\u3000");
    EXPECT_FALSE(load(*store, keys::displayNameUnsent));
    restart();
    EXPECT_EQ(backend.count("name"), 1u) << "a name sent once is not sent again";
}

TEST_F(Offline, ABestScoreWhosePostGotNoAnswerIsSentAgainUnderItsKeyAfterTheNextLogin) {
    backend.issueGames = false;
    startGame();
    backend.unanswered = {"statistic"};
    board().GameEnd();
    const int score = board().rules().score();
    run(0.1f);
    ASSERT_EQ(backend.count("statistic"), 1u);
    const std::string key = backend.last("statistic").idempotencyKey;
    EXPECT_EQ(key.size(), 6u + 32u) << key;
    EXPECT_EQ(shell().waiting->text(), offlineWithUnsent());

    backend.unanswered.clear();
    restart();
    ASSERT_EQ(backend.count("statistic"), 2u);
    EXPECT_EQ(backend.last("statistic").argument, "Mobile_Ranking=" + std::to_string(score));
    EXPECT_EQ(backend.last("statistic").idempotencyKey, key) << "a retry can never count twice";
    EXPECT_FALSE(backendController().unsent.bestScore());
    restart();
    EXPECT_EQ(backend.count("statistic"), 2u);
}

TEST_F(Offline, EveryNewBestGoesUnderANewKeyAndAnEqualOneUnderTheWaitingOnesKey) {
    openScene();
    backend.unanswered = {"statistic"};
    backendController().UpdatePlayerStatistics(500);
    backendController().UpdatePlayerStatistics(500);
    backendController().UpdatePlayerStatistics(700);
    run(0.1f);
    ASSERT_EQ(backend.count("statistic"), 3u);
    EXPECT_EQ(backend.calls[backend.calls.size() - 3].idempotencyKey, backend.calls[backend.calls.size() - 2].idempotencyKey);
    EXPECT_NE(backend.calls[backend.calls.size() - 2].idempotencyKey, backend.last("statistic").idempotencyKey);
    ASSERT_TRUE(backendController().unsent.bestScore());
    EXPECT_EQ(backendController().unsent.bestScore()->value, 700);
}

TEST_F(Offline, AVerifiedResultThatCouldNotBeSentIsSentAfterTheNextLoginWhileItsGameLasts) {
    struct Case {
        const char* name;
        std::chrono::hours laterBy;
        bool sent;
    };
    for (const Case& c : {Case{"before the game expires", std::chrono::hours(1), true},
                          Case{"after it expired", std::chrono::hours(24 * 400), false}}) {
        SCOPED_TRACE(c.name);
        backend.calls.clear();
        backend.results.clear();
        startGame();
        const std::string gameId = board().issuedGameId();
        ASSERT_FALSE(gameId.empty());
        backend.unanswered = {"result"};
        board().GameEnd();
        run(0.1f);
        ASSERT_EQ(backend.results.size(), 1u);
        const std::string transcript = backend.results.back().transcript;
        EXPECT_EQ(shell().waiting->text(), offlineWithUnsent());

        backend.unanswered.clear();
        clock.advance(c.laterBy);
        restart();
        EXPECT_EQ(backend.results.size(), c.sent ? 2u : 1u);
        if (c.sent) {
            EXPECT_EQ(backend.results.back().gameId, gameId);
            EXPECT_EQ(backend.results.back().transcript, transcript);
        }
        EXPECT_FALSE(backendController().unsent.result()) << "sent or expired, it no longer waits";
        clock.advance(-c.laterBy);
    }
}

// A result and a post whose answers arrive after the player left the scene still count as sent.
TEST_F(Offline, AnAnswerAfterTheSceneWasLeftStillSettlesWhatWasSent) {
    startGame();
    backend.hold = true;
    board().GameEnd();
    backendController().UpdatePlayerStatistics(board().rules().score());
    board().GoTitle();
    run(0.1f);
    backend.hold = false;
    run(0.2f);
    EXPECT_FALSE(backendController().unsent.any());
}

// The service never answers: the first scene waits for the login until the transport gives up,
// then says once that the game is offline; later scenes neither wait nor log in again before
// the back-off, so taps, keys and a typed name work at once.
TEST_F(Offline, AfterALoginTimedOutLaterScenesDoNotWaitAndRetryInTheBackgroundWithBackOff) {
    backend.hold = true;
    loginTimesOut();
    openScene(2.0f);
    EXPECT_TRUE(shell().waiting->shown()) << "the first login is waited for";
    backend.hold = false;
    loop->step();
    EXPECT_TRUE(backendController().logginErr);
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(30)) << "the offline notice, once";
    run(1.0f);
    ASSERT_FALSE(shell().waiting->onScreen());

    backend.hold = true;  // from now on the service hangs
    board().GoTitle();
    loop->step();
    EXPECT_FALSE(shell().waiting->onScreen()) << "a later scene does not wait for the service";
    EXPECT_TRUE(backendController().logginErr);
    EXPECT_EQ(backend.count("login"), 1u) << "and logs in only once the back-off has passed";
    auto& entry = scene().nameEntry();
    ASSERT_TRUE(entry.view().shown());
    run(0.5f);
    tap(*entry.field().root());
    typeAndReturn("Mika");
    EXPECT_EQ(load(*store, keys::USER_NAME), "Mika") << "a name typed offline is kept";
    EXPECT_TRUE(load(*store, keys::displayNameUnsent));
    EXPECT_EQ(shell().waiting->text(), offlineWithUnsent());

    loginTimesOut();  // the retry's fate
    clock.advance(OnlineSession::kFirstRetry - std::chrono::seconds(1));
    run(1.5f);
    EXPECT_EQ(backend.count("login"), 1u);
    clock.advance(std::chrono::seconds(1));
    run(1.5f);
    ASSERT_EQ(backend.count("login"), 2u) << "the retry, in the background";
    EXPECT_FALSE(shell().waiting->onScreen());
    board().GoTitle();
    run(0.5f);
    EXPECT_EQ(backend.count("login"), 2u) << "a login on its way is not sent twice";

    // It times out too: the next one waits twice as long.
    backend.hold = false;
    run(0.2f);
    EXPECT_EQ(backend.count("name"), 0u);
    EXPECT_FALSE(shell().waiting->onScreen()) << "no second offline notice";
    clock.advance(OnlineSession::kFirstRetry * 2 - std::chrono::seconds(1));
    run(1.5f);
    EXPECT_EQ(backend.count("login"), 2u);
    clock.advance(std::chrono::seconds(1));
    run(1.5f);
    ASSERT_EQ(backend.count("login"), 3u);
    // This one answers: online again, and the name goes.
    EXPECT_FALSE(backendController().logginErr);
    ASSERT_EQ(backend.count("name"), 1u);
    EXPECT_EQ(backend.last("name").argument, "Mika\u3000\u3000");
    board().GoTitle();
    run(0.1f);
    EXPECT_EQ(backend.count("login"), 4u) << "online, every scene logs in again";
}

}  // namespace
}  // namespace bp::testing
