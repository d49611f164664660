// The backend controller in a headless scene against a scripted service: the custom-ID login,
// offline mode, the display name, the score post, the leaderboard and the currency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "savedata/save_keys.h"
#include "shell/waiting_view.h"
#include "online/backend_controller.h"
#include "online/ranking_view.h"
#include "platform/core/log.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

using Online = GameSceneFixture;

std::string storedId(SaveStore& store) { return store.preferences().get(keys::CUSTOM_ID_SAVE_KEY); }

TEST(CustomId, IsThirtyTwoCharactersOfTheAlphabetAndNeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = BackendController::GenerateCustomID();
        ASSERT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of(BackendController::ID_CHARACTERS), std::string::npos) << id;
        EXPECT_TRUE(seen.insert(id).second) << "two IDs made in a row are equal";
    }
}

TEST_F(Online, FreshInstallCreatesTheAccountAndStoresTheIdOnlyAfterwards) {
    openScene();
    ASSERT_EQ(backend.count("login"), 1u);
    EXPECT_TRUE(backend.calls[0].flag);
    EXPECT_EQ(storedId(*store), backend.calls[0].argument);
    EXPECT_FALSE(shell().waiting->shown());
    // The next start logs in with the stored ID and does not ask to create.
    board().GoTitle();
    run(0.2f);
    ASSERT_EQ(backend.count("login"), 2u);
    EXPECT_EQ(backend.last("login").argument, storedId(*store));
    EXPECT_FALSE(backend.last("login").flag);
}

TEST_F(Online, AGeneratedIdThatIsTakenIsReplacedAndNeverStored) {
    backend.loginAnswers.push_back([](OnResult<LoginResult>& onResult, OnError&) { onResult({"someone", false}); });
    openScene();
    ASSERT_EQ(backend.count("login"), 2u);
    const std::string first = backend.calls[0].argument, second = backend.calls[1].argument;
    EXPECT_NE(first, second);
    EXPECT_TRUE(backend.calls[1].flag);
    EXPECT_EQ(storedId(*store), second);
}

TEST_F(Online, FailedLoginPlaysOfflineAndTheLeaderboardShowsTheOfflineNotice) {
    backend.failEverything = true;
    save(*store, keys::isFirstName, true);
    openScene();
    EXPECT_TRUE(shell().backendController->logginErr);
    EXPECT_FALSE(shell().waiting->shown());
    EXPECT_TRUE(storedId(*store).empty());
    scene().ranking().RankingOpen();
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(30));
    EXPECT_EQ(backend.count("leaderboard"), 0u);
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
}

// The custom ID is the account's only credential: the log shows its first four characters
// and its length, in the login line and in the warning about a taken ID alike.
TEST_F(Online, TheLogNeverShowsAWholeCustomId) {
    std::vector<std::string> lines;
    ScopedLogSink capture([&lines](LogLevel, std::string_view text) { lines.emplace_back(text); });
    backend.loginAnswers.push_back([](OnResult<LoginResult>& onResult, OnError&) { onResult({"someone", false}); });
    openScene();
    ASSERT_EQ(backend.count("login"), 2u);
    const std::string taken = backend.calls[0].argument, stored = storedId(*store);
    ASSERT_EQ(stored, backend.calls[1].argument);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(taken), std::string::npos) << line;
        EXPECT_EQ(line.find(stored), std::string::npos) << line;
    }
    const auto logged = [&lines](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("CustomId : " + taken.substr(0, 4) + "\u2026 (32) は既に使われています。"));
    EXPECT_TRUE(logged("Corvaneのログインに成功\nCorvaneId : player-1, CustomId : " + stored.substr(0, 4) +
                       "\u2026 (32)\nアカウントを作成したか : True"));
}

// The waiting view stands over everything until the login answers: the first-run name field
// beneath it takes neither taps nor keys, like the buttons beside it.
TEST_F(Online, TheFirstRunNameFieldIsBlockedWhileTheLoginIsAwaited) {
    backend.hold = true;
    openScene();
    auto& entry = scene().nameEntry();
    ASSERT_TRUE(shell().waiting->shown());
    ASSERT_TRUE(entry.view().shown());
    tap(*entry.field().root());
    typeAndReturn("Mika");
    EXPECT_FALSE(entry.field().focused());
    EXPECT_EQ(entry.field().text(), "");
    EXPECT_FALSE(load(*store, keys::isFirstName));
    EXPECT_EQ(backend.count("name"), 0u);

    backend.hold = false;
    run(0.5f);
    ASSERT_FALSE(shell().waiting->shown());
    tap(*entry.field().root());
    typeAndReturn("Mika");
    EXPECT_EQ(load(*store, keys::USER_NAME), "Mika");
    EXPECT_EQ(backend.last("name").argument, "Mika\u3000\u3000");
}

// A name confirmed before the login answers (the --player-name start, a settings rename)
// is sent once the login succeeds: once, and the latest one.
TEST_F(Online, ANameConfirmedWhileLoggingInIsSentOnceAfterTheLogin) {
    backend.hold = true;
    openScene();
    scene().nameEntry().field().setText("Mika");
    scene().nameEntry().InputTextEnter_First();
    shell().confirmUserName("Mio");
    EXPECT_EQ(backend.count("name"), 0u);
    backend.hold = false;
    run(0.2f);
    ASSERT_EQ(backend.count("name"), 1u);
    EXPECT_EQ(backend.last("name").argument, "Mio\u3000\u3000");
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(4));
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
    EXPECT_EQ(backend.count("name"), 1u);
}

// It is kept for the next login, and the offline notice says so.
TEST_F(Online, ANameWaitingForAFailedLoginIsReportedNotDropped) {
    backend.hold = true;
    backend.failEverything = true;
    openScene();
    scene().nameEntry().field().setText("Mika");
    scene().nameEntry().InputTextEnter_First();
    backend.hold = false;
    run(0.1f);
    EXPECT_TRUE(shell().backendController->logginErr);
    EXPECT_EQ(shell().waiting->text(),
              shell().LocaliseOther(30) + "\n" + context().localiser.fixed(FixedText::SentWhenOnline));
    EXPECT_EQ(load(*store, keys::USER_NAME), "Mika");
    EXPECT_TRUE(load(*store, keys::displayNameUnsent));
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
}

// The account's custom ID lives in the save file: a damaged file still gives it back, so the
// next login is to the same account, and the player is told once what happened.
TEST_F(Online, ADamagedSaveKeepsTheAccountAndTellsThePlayerOnce) {
    const std::string id(32, '7');
    store->preferences().set(keys::CUSTOM_ID_SAVE_KEY, id);
    save(*store, keys::isFirstName, true);
    store.reset();
    std::string bytes;
    {
        std::ifstream in(dir_ / "save.db", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes.replace(4096, 4096, std::string(4096, '\xA5'));  // the values' page
    std::ofstream(dir_ / "save.db", std::ios::binary | std::ios::trunc) << bytes;
    std::string error;
    ::testing::internal::CaptureStderr();
    store = SaveStore::open(dir_ / "save.db", error);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store) << error;

    backend.hold = true;
    openScene();
    ASSERT_EQ(backend.count("login"), 1u);
    EXPECT_EQ(backend.calls[0].argument, id);
    EXPECT_FALSE(backend.calls[0].flag) << "no new account";
    EXPECT_EQ(shell().waiting->text(), "Loading") << "the login's wait first";
    backend.hold = false;
    loop->step();
    loop->step();
    const std::string told = context().localiser.fixed(FixedText::SaveRecovered);
    EXPECT_EQ(shell().waiting->text(), told);
    run(1.0f);
    board().GoTitle();
    run(0.5f);
    EXPECT_NE(shell().waiting->text(), told) << "once";
}

struct LanguageCase {
    const char* name;
    int language;
    const char* code;
};

class ProfileLanguage : public GameSceneFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ProfileLanguage, IsSentAfterTheLogin) {
    save(*store, keys::LANGUAGE, GetParam().language);
    openScene();
    ASSERT_EQ(backend.count("language"), 1u);
    for (const auto& call : backend.calls) {
        if (call.name == "language") {
            EXPECT_EQ(call.argument, GetParam().code);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLanguage,
                         ::testing::Values(LanguageCase{"Japanese", 0, "ja"}, LanguageCase{"Traditional", 3, "zh-Hant"},
                                           LanguageCase{"Korean", 4, "ko"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Online, ANameChangeShowsSendingThenAcceptedThenCopiesTheName) {
    save(*store, keys::isFirstName, true);
    openScene();
    shell().confirmUserName("Mika");
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(3));
    EXPECT_EQ(backend.last("name").argument, "Mika\u3000\u3000");
    loop->step();
    EXPECT_EQ(shell().waiting->text(), shell().LocaliseOther(4));
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
}

TEST_F(Online, ScoreIsPostedWhenItReachesTheBestAndNotBelow) {
    backend.issueGames = false;  // games on local seeds post their best as a plain statistic
    save(*store, keys::highScore, 1000000);
    startGame();
    board().GameEnd();
    EXPECT_EQ(backend.count("statistic"), 0u);
    board().GoRetry();
    run(0.5f);
    save(*store, keys::highScore, 0);
    board().GoRetry();
    run(0.5f);
    board().GameEnd();
    ASSERT_EQ(backend.count("statistic"), 1u);
    EXPECT_EQ(backend.calls.back().argument, "Mobile_Ranking=0");
}

TEST_F(Online, AnAnswerAfterTheSceneWasReloadedIsDropped) {
    save(*store, keys::isFirstName, true);
    openScene();
    backend.hold = true;
    shell().confirmUserName("Ren");  // its answer waits in the service
    board().GoTitle();
    run(0.2f);
    std::vector<std::string> logged;
    {
        ScopedLogSink sink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
        backend.hold = false;
        run(0.2f);
    }
    bool dropped = false;
    for (const auto& line : logged) dropped = dropped || line.find("display name") != std::string::npos;
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(shell().waiting->shown());
}

std::vector<LeaderboardEntry> places(int count) {
    std::vector<LeaderboardEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({i, "p" + std::to_string(i), "Player " + std::to_string(i), 100000 - i * 7, false, ""});
    return entries;
}

TEST_F(Online, TheLeaderboardShowsAHundredNumberedRowsWithCrownsForTheFirstFour) {
    backend.leaderboard = places(100);
    backend.aroundMe = {{1234, "player-1", "Me", 12, false, ""}};
    save(*store, keys::isFirstName, true);
    openScene();
    scene().ranking().RankingOpen();
    run(0.1f);
    const auto& rows = scene().ranking().rows();
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0].noText->txt().text, "No.1");
    EXPECT_EQ(rows[99].noText->txt().text, "No.100");
    EXPECT_EQ(rows[0].pointText->txt().text, "100,000");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)].kanmuri->active, i < 4) << i;
    EXPECT_EQ(rows[3].nameText->txt().color, RankingView::kHighlight);
    EXPECT_NE(rows[4].nameText->txt().color, RankingView::kHighlight);
    // The player's own place comes as one more row under the hundred.
    ASSERT_NE(scene().ranking().ownRow(), nullptr);
    EXPECT_EQ(scene().ranking().ownRow()->noText->txt().text, "No.1,235");
    EXPECT_FALSE(shell().waiting->shown());
    scene().ranking().close();
    scene().ranking().RankingOpen();
    run(0.1f);
    EXPECT_EQ(scene().ranking().rows().size(), 100u) << "opening again shows the places once";
}

TEST_F(Online, AnEmptyLeaderboardMakesNoRowsAndHidesTheWaitingView) {
    save(*store, keys::isFirstName, true);
    openScene();
    scene().ranking().RankingOpen();
    run(0.1f);
    EXPECT_TRUE(scene().ranking().rows().empty());
    EXPECT_FALSE(shell().waiting->shown());
}

// Instead of an empty panel, a short line says why the list is empty.
TEST_F(Online, AnEmptyOrUnreadableLeaderboardSaysSoInAShortLine) {
    save(*store, keys::isFirstName, true);
    openScene();
    const RankingView& view = scene().ranking();
    scene().ranking().RankingOpen();
    run(0.1f);
    EXPECT_TRUE(view.note().activeInHierarchy());
    EXPECT_EQ(view.note().textVisual->text, context().localiser.fixed(FixedText::RankingEmpty));
    scene().ranking().close();
    backend.failEverything = true;
    scene().ranking().RankingOpen();
    run(0.1f);
    EXPECT_TRUE(view.note().activeInHierarchy());
    EXPECT_EQ(view.note().textVisual->text, context().localiser.fixed(FixedText::RankingUnavailable));
    scene().ranking().close();
    backend.failEverything = false;
    backend.leaderboard = places(3);
    scene().ranking().RankingOpen();
    run(0.1f);
    EXPECT_EQ(view.rows().size(), 3u);
    EXPECT_FALSE(view.note().active) << "rows need no line";
}

// Scrolled to the end, the list shows its last places in every slot, No. 93 at the top, and
// No. 100 stands clear of the player's own row; a drag comes to rest on whole rows.
TEST_F(Online, AtFullScrollTheLastPlacesFillEverySlotClearOfTheOwnRow) {
    backend.leaderboard = places(100);
    backend.aroundMe = {{1234, "player-1", "Me", 12, false, ""}};
    save(*store, keys::isFirstName, true);
    openScene();
    scene().ranking().RankingOpen();
    run(0.1f);
    InputFrame wheel;
    wheel.wheel = -200;
    host.queue(wheel);
    run(0.1f);
    const auto& rows = scene().ranking().rows();
    std::vector<std::string> shown;
    float top = -1e9f, bottom = 1e9f;
    for (const auto& row : rows)
        if (row.root->active) {
            shown.push_back(row.noText->txt().text);
            top = std::max(top, row.root->localPosition.y);
            bottom = std::min(bottom, row.root->localPosition.y - row.root->imageVisual->height / 2);
        }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "No.93");
    EXPECT_EQ(shown.back(), "No.100");
    EXPECT_FLOAT_EQ(top, 330) << "the top slot is filled";
    const auto& own = *scene().ranking().ownRow()->root;
    EXPECT_GE(bottom - (own.localPosition.y + own.imageVisual->height / 2), 16) << "No.100 clear of the own row";
    // A drag of a row and a half rests on whole rows again.
    InputFrame press, drag, release;
    press.pointerPressed = press.pointerHeld = true;
    press.pointerX = 360;
    press.pointerY = 640;
    drag = press;
    drag.pointerPressed = false;
    drag.pointerY = 640 - 1.5f * RankingView::kRowHeight;
    release = drag;
    release.pointerHeld = false;
    release.pointerReleased = true;
    for (const InputFrame& frame : {press, drag, release}) host.queue(frame);
    run(0.1f);
    const float offset = rows.front().root->localPosition.y - 330;
    EXPECT_NEAR(std::fmod(offset + 1000 * RankingView::kRowHeight, RankingView::kRowHeight), 0, 0.01f);
}

TEST_F(Online, TheBalanceIsTheGameCurrencyOnly) {
    backend.inventory.currencies = {{"GG", 120}, {"XP", 5}};
    openScene();
    shell().backendController->GetUserInventory();
    run(0.1f);
    EXPECT_EQ(shell().MONEY, 120);
    backend.inventory.currencies = {};
    shell().backendController->GetUserInventory();
    run(0.1f);
    EXPECT_EQ(shell().MONEY, 120);
    shell().backendController->AddUserVirtualCurrency(10);
    run(0.1f);
    EXPECT_EQ(shell().MONEY, 120);
}

TEST_F(Online, AFailedBalanceReadIsLoggedAsTheReadItWas) {
    openScene();
    backend.failEverything = true;
    std::vector<std::string> errors;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    shell().backendController->GetUserInventory();
    run(0.1f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("インベントリの情報の取得に失敗\n")) << errors[0];
    EXPECT_EQ(errors[0].find("仮想通貨の追加"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace bp::testing
