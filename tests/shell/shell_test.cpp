// The application shell in a headless scene: the start handler's ordered steps, the title
// pages, language changes, message popups, the end of a game and the settings page.
#include <gtest/gtest.h>

#include <set>

#include "kit/share.h"
#include "savedata/save_keys.h"
#include "shell/name_entry.h"
#include "shell/settings_page.h"
#include "shell/title_menu.h"
#include "shell/waiting_view.h"
#include "board/gui_manager.h"
#include "book/sushi_book.h"
#include "tests/fixtures/game_scene_fixture.h"

namespace bp::testing {
namespace {

using Shell = GameSceneFixture;

struct StartCase {
    const char* name;
    bool firstNameDone;
    bool retry;
    bool titleShown, nameViewShown, gameStarted;
};

class StartHandler : public GameSceneFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartHandler, ShowsTheFirstViewOfItsRun) {
    const StartCase& c = GetParam();
    if (c.firstNameDone) save(*store, keys::isFirstName, true);
    openScene();
    if (c.retry) {
        loop->data().retry = true;
        board().GoRetry();
        run(0.5f);
    }
    EXPECT_EQ(scene().titleMenu().titleView(0).shown(), c.titleShown);
    EXPECT_EQ(scene().nameEntry().view().shown(), c.nameViewShown);
    EXPECT_EQ(board().isGameStart, c.gameStarted);
    EXPECT_FALSE(loop->data().retry);
    EXPECT_FALSE(shell().waiting->shown());
    EXPECT_TRUE(store->exists(keys::lastLogin.name));
    EXPECT_TRUE(shell().start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartHandler,
    ::testing::Values(StartCase{"FirstRunAsksForTheName", false, false, false, true, false},
                      StartCase{"LaterRunOpensTheTitle", true, false, true, false, false},
                      StartCase{"RetryGoesStraightIntoAGame", true, true, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocaleCase {
    const char* name;
    const char* locale;
    int language;
};

class DeviceLanguage : public GameSceneFixture, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(DeviceLanguage, FirstStartTakesTheDesktopLocaleAndSavesIt) {
    desktop.locale = GetParam().locale;
    openScene();
    EXPECT_EQ(shell().LANGUAGE, GetParam().language);
    EXPECT_EQ(load(*store, keys::LANGUAGE), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceLanguage,
                         ::testing::Values(LocaleCase{"Japanese", "ja_JP.UTF-8", 0},
                                           LocaleCase{"GenericChineseIsEnglish", "zh", 1},
                                           LocaleCase{"Korean", "ko_KR", 4},
                                           LocaleCase{"HongKongIsTraditional", "zh_HK", 3},
                                           LocaleCase{"SingaporeIsSimplified", "zh_SG", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, SavedLanguageOutOfRangeIsDetectedAgainAndSaved) {
    store->saveInt(keys::LANGUAGE.name, 7);
    desktop.locale = "ko_KR";
    openScene();
    EXPECT_EQ(shell().LANGUAGE, 4);
    EXPECT_EQ(load(*store, keys::LANGUAGE), 4);
}

TEST_F(Shell, FivePressesOfTheLanguageButtonReturnToTheStartAndEachIsSaved) {
    save(*store, keys::isFirstName, true);
    desktop.locale = "ja_JP";
    openScene();
    auto& settings = scene().settings();
    for (int press = 1; press <= 5; ++press) {
        settings.LanguageChange();
        EXPECT_EQ(load(*store, keys::LANGUAGE), press % 5);
        EXPECT_EQ(settings.languageText()->txt().font, fontFace(press % 5));
    }
    EXPECT_EQ(shell().LANGUAGE, 0);
    EXPECT_EQ(settings.languageText()->txt().text, "日本語");
}

TEST_F(Shell, LanguageChangeRewritesBoundTextsWithTheirFont) {
    save(*store, keys::isFirstName, true);
    desktop.locale = "en_US";
    openScene();
    const std::string english = shell().gUIManager->firstInfo->find("title")->txt().text;
    scene().settings().LanguageChange();  // 1 -> 2, simplified Chinese
    const auto& title = shell().gUIManager->firstInfo->find("title")->txt();
    EXPECT_NE(title.text, english);
    EXPECT_EQ(title.font, "sc");
}

// A title view pops in from a smaller scale; an opaque backdrop behind it keeps the board's
// interface from showing around it meanwhile.
TEST_F(Shell, TitleViewsPopInOverABackdropNotOverTheBoard) {
    for (const bool firstRun : {true, false}) {
        save(*store, keys::isFirstName, !firstRun);
        openScene(2 * kFrame);
        const ui::Node& view = firstRun ? *scene().nameEntry().view().node() : scene().titleMenu().page(0);
        ASSERT_LT(view.localScale.x, 1.0f) << "still popping in";
        const ui::Node* backdrop = context().titleLayer->find("titleBackdrop");
        ASSERT_NE(backdrop, nullptr);
        EXPECT_TRUE(backdrop->activeInHierarchy());
        EXPECT_EQ(backdrop->worldTransform().a, 1.0f) << "the backdrop itself does not scale";
        EXPECT_EQ(backdrop->imageVisual->width, ui::kDesignWidth);
        EXPECT_EQ(backdrop->imageVisual->height, ui::kDesignHeight);
        EXPECT_EQ(backdrop->imageVisual->color.a, 1.0f);
        shell().startPuzzleGame();
        waitForTheGame();
        EXPECT_FALSE(backdrop->activeInHierarchy()) << "the game shows once it starts";
        loop.reset();
    }
}

TEST_F(Shell, TheCreditsLineIsWrittenInEveryLanguage) {
    save(*store, keys::isFirstName, true);
    openScene();
    const ui::Node& team = *scene().titleMenu().page(3).find("team");
    std::set<std::string> lines;
    for (int language = 0; language < kLanguageCount; ++language) {
        EXPECT_EQ(team.textVisual->text, texts.fixed(FixedText::CreditsTeam, shell().LANGUAGE));
        EXPECT_EQ(team.textVisual->font, fontFace(shell().LANGUAGE));
        lines.insert(team.textVisual->text);
        scene().settings().LanguageChange();
    }
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kLanguageCount));
}

struct SwipeCase {
    const char* name;
    int from;
    bool left;
    int to;
    const char* node;
};

class TitleSwipe : public GameSceneFixture, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(TitleSwipe, WrapsAroundAndEntersThePagesNode) {
    save(*store, keys::isFirstName, true);
    openScene();
    auto& title = scene().titleMenu();
    title.NodeChange(GetParam().from);
    run(0.3f);
    title.SwipeGet(GetParam().left);
    run(0.3f);
    EXPECT_EQ(title.view, GetParam().to);
    EXPECT_EQ(shell().graphController.current(), GetParam().node);
    EXPECT_TRUE(title.titleView(GetParam().to).shown());
    EXPECT_FALSE(title.titleView(GetParam().from).shown());
    EXPECT_FLOAT_EQ(title.titleView(GetParam().to).node()->localPosition.x, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleSwipe,
                         ::testing::Values(SwipeCase{"LeftFromCreditsWrapsToStart", 3, true, 0, "StartScreen"},
                                           SwipeCase{"RightFromStartWrapsToCredits", 0, false, 3, "startCrezit"},
                                           SwipeCase{"LeftFromStartShowsThePetRoom", 0, true, 1, "startBobblepip"},
                                           SwipeCase{"RightFromSettingsShowsThePetRoom", 2, false, 1,
                                                     "startBobblepip"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, FlickWhileAPageSlidesIsIgnoredAndNoPageGoesBlank) {
    save(*store, keys::isFirstName, true);
    openScene();
    auto& title = scene().titleMenu();
    title.SwipeGet(true);
    title.SwipeGet(true);
    run(0.3f);
    EXPECT_EQ(title.view, 1);
    title.NodeChange(1);  // the page already shown
    run(0.3f);
    EXPECT_TRUE(title.titleView(1).shown());
    EXPECT_EQ(shell().graphController.current(), "startBobblepip");
}

TEST_F(Shell, MessagePopupsQueueAndShowTextsNAndNPlusOne) {
    save(*store, keys::isFirstName, true);
    openScene();
    shell().popupManager.PopMess(19);
    shell().popupManager.PopMess(25);
    const auto& first = context().popups.current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->labels[0]->txt().text, shell().LocaliseOther(19));
    EXPECT_EQ(first->labels[1]->txt().text, shell().LocaliseOther(20));
    context().popups.closeCurrent();
    ASSERT_TRUE(context().popups.current());
    EXPECT_EQ(context().popups.current()->labels[0]->txt().text, shell().LocaliseOther(25));
    context().popups.closeCurrent();
    EXPECT_FALSE(context().popups.anyShown());
}

TEST_F(Shell, ConfirmedNameIsSavedAsTypedAndShownWithoutTheBackendSpaces) {
    save(*store, keys::isFirstName, true);
    openScene();
    auto& settings = scene().settings();
    settings.nameField().setText("Mika");
    settings.InputTextEnter();
    EXPECT_EQ(load(*store, keys::USER_NAME), "Mika");
    EXPECT_EQ(shell().USER_NAME, "Mika\u3000\u3000");
    settings.ConfigStart();
    EXPECT_EQ(settings.nameField().text(), "Mika");
    settings.InputTextEnter();  // confirming the refilled field again
    EXPECT_EQ(load(*store, keys::USER_NAME), "Mika");
    EXPECT_EQ(shell().USER_NAME, "Mika\u3000\u3000");
}

// Name fields follow the font rule like every text, and a placeholder name is a hint, not
// text to type after.
TEST_F(Shell, NameFieldsFollowTheFontRuleAndShowNoNameAsAHint) {
    save(*store, keys::isFirstName, true);
    language = 4;
    openScene();
    auto& settings = scene().settings();
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.3f);
    for (ui::TextField* field : {&settings.nameField(), &settings.petNameField(), &scene().nameEntry().field()}) {
        EXPECT_EQ(field->label()->txt().font, "kr");
        EXPECT_EQ(field->hintLabel()->txt().font, "kr");
    }
    ui::TextField& petName = settings.petNameField();
    EXPECT_EQ(petName.text(), "");
    EXPECT_TRUE(petName.hintLabel()->activeInHierarchy());
    EXPECT_EQ(petName.hintLabel()->txt().text, context().localiser.fixed(FixedText::NameHint));
    EXPECT_EQ(settings.nameField().text(), "") << "the player has no name yet either";
    tap(*petName.root());
    typeAndReturn("Pip");
    EXPECT_EQ(load(*store, keys::myName), "Pip");
    EXPECT_FALSE(petName.hintLabel()->active);
    EXPECT_EQ(load(*store, keys::USER_NAME), keys::kPlaceholderName) << "the stored marker stays as it is";
}

// The vibration toggle shows on the effects row where the device can vibrate.
TEST_F(Shell, TheSettingsToggleSavesVibrationAndShowsWhereItStands) {
    save(*store, keys::isFirstName, true);
    openScene();
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.5f);
    ui::Node& page = scene().titleMenu().page(TitleMenu::kSettingsPage);
    ui::Node* on = page.find("vibrationOn");
    ui::Node* off = page.find("vibrationOff");
    ASSERT_TRUE(on && off);
    EXPECT_TRUE(on->activeInHierarchy());
    EXPECT_FALSE(off->activeInHierarchy());
    tap(*on);
    EXPECT_FALSE(load(*store, keys::vibration));
    EXPECT_TRUE(off->activeInHierarchy());
    EXPECT_FALSE(on->activeInHierarchy());
    tap(*off);
    EXPECT_TRUE(load(*store, keys::vibration));
}

// Back (Esc, a browser's back) closes one thing at a time, the top one first, and says when
// nothing was open, so the platform may leave.
TEST_F(Shell, BackClosesThePopupThenTheBookThenThePageThenNothing) {
    save(*store, keys::isFirstName, true);
    openScene();
    const auto back = [&] {
        InputFrame frame;
        frame.backReleased = frame.anyEvent = true;
        host.queue(frame);
        loop->step();
        run(0.5f);
    };
    scene().sushiBook().BookOpen();
    shell().popupManager.PopMess(25);
    run(0.5f);
    ASSERT_TRUE(context().popups.anyShown());
    back();
    EXPECT_FALSE(context().popups.anyShown());
    EXPECT_TRUE(scene().sushiBook().shown());
    back();
    EXPECT_FALSE(scene().sushiBook().shown());
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.5f);
    EXPECT_TRUE(loop->scene().back().anythingOpen());
    back();
    EXPECT_EQ(scene().titleMenu().view, 0);
    EXPECT_FALSE(loop->scene().back().anythingOpen());
    EXPECT_FALSE(loop->scene().back().closeTop());
}

// An input method's composition shows underlined after the text, and only its commit types.
TEST_F(Shell, NameFieldShowsTheTextAnInputMethodComposes) {
    openScene();
    ui::TextField& field = scene().nameEntry().field();
    tap(*field.root());
    ASSERT_TRUE(field.focused());
    const auto compose = [&](std::string text, std::string commit = "") {
        InputFrame frame;
        frame.composing = std::move(text);
        frame.typed = std::move(commit);
        frame.anyEvent = true;
        host.queue(frame);
        loop->step();
    };
    compose("ㅂ");
    EXPECT_EQ(field.label()->txt().text, "<u>ㅂ</u>|");
    compose("바");
    EXPECT_EQ(field.label()->txt().text, "<u>바</u>|");
    EXPECT_EQ(field.text(), "") << "nothing is typed until the input method commits";
    compose("", "바");
    EXPECT_EQ(field.text(), "바");
    EXPECT_EQ(field.label()->txt().text, "바|");
    compose("ㄴ");
    field.blur();
    EXPECT_EQ(field.label()->txt().text, "바") << "leaving the field drops what was not committed";
}

TEST_F(Shell, EmptyFirstRunNameIsRefusedWithoutSavingAnything) {
    openScene();
    save(*store, keys::USER_NAME, "Kept");
    auto& entry = scene().nameEntry();
    entry.field().setText("");
    entry.InputTextEnter_First();
    EXPECT_EQ(load(*store, keys::USER_NAME), "Kept");
    EXPECT_FALSE(load(*store, keys::isFirstName));
    EXPECT_TRUE(entry.view().shown());
    entry.field().setText("Ren");
    entry.InputTextEnter_First();
    EXPECT_EQ(load(*store, keys::USER_NAME), "Ren");
    EXPECT_TRUE(load(*store, keys::isFirstName));
}

// Names the online service refuses are refused on both paths, before anything is saved or
// sent, with a message saying why; the first-run view stays open with what was typed.
struct RefusedNameCase {
    const char* name;
    const char* typed;
    FixedText message;
};

class RefusedName : public Shell, public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedName, OnTheFirstRunViewKeepsTheViewOpen) {
    const RefusedNameCase& c = GetParam();
    openScene();
    save(*store, keys::USER_NAME, "Kept");
    auto& entry = scene().nameEntry();
    entry.field().setText(c.typed);
    entry.InputTextEnter_First();
    EXPECT_EQ(shell().waiting->text(), context().localiser.fixed(c.message));
    EXPECT_EQ(load(*store, keys::USER_NAME), "Kept");
    EXPECT_FALSE(load(*store, keys::isFirstName));
    run(0.6f);
    EXPECT_TRUE(entry.view().shown());
    EXPECT_EQ(entry.field().text(), c.typed);
    EXPECT_EQ(backend.count("name"), 0u);
}

TEST_P(RefusedName, OnTheSettingsPageKeepsTheNameAsItWas) {
    const RefusedNameCase& c = GetParam();
    save(*store, keys::isFirstName, true);
    save(*store, keys::USER_NAME, "Kept");
    openScene();
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.3f);
    auto& settings = scene().settings();
    settings.nameField().setText(c.typed);
    settings.InputTextEnter();
    EXPECT_EQ(shell().waiting->text(), context().localiser.fixed(c.message));
    EXPECT_EQ(load(*store, keys::USER_NAME), "Kept");
    EXPECT_EQ(shell().savedUserName(), "Kept");
    EXPECT_EQ(backend.count("name"), 0u);
    EXPECT_EQ(settings.nameField().text(), c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    ::testing::Values(RefusedNameCase{"Empty", "", FixedText::NameBlank},
                      RefusedNameCase{"Spaces", "   ", FixedText::NameBlank},
                      RefusedNameCase{"IdeographicSpaces", "\u3000\u3000", FixedText::NameBlank},
                      RefusedNameCase{"HangulFiller", "\u3164", FixedText::NameBlank},
                      RefusedNameCase{"ZeroWidthSpaces", "\u200B\u200B", FixedText::NameBlank},
                      RefusedNameCase{"BlankBraille", "\u2800", FixedText::NameBlank},
                      RefusedNameCase{"AControlCharacter", "Ren\u0007", FixedText::NameRefused},
                      RefusedNameCase{"ABidiOverride", "Ren\u202E", FixedText::NameRefused}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, ANameWithOneVisibleLetterAmongBlanksIsSentOnBothPaths) {
    openScene();
    auto& entry = scene().nameEntry();
    entry.field().setText("\u3000Ren\u200B");
    entry.InputTextEnter_First();
    EXPECT_EQ(load(*store, keys::USER_NAME), "\u3000Ren\u200B");
    EXPECT_TRUE(load(*store, keys::isFirstName));
    run(1.0f);
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.3f);
    scene().settings().nameField().setText("Pip\u3164");
    scene().settings().InputTextEnter();
    EXPECT_EQ(load(*store, keys::USER_NAME), "Pip\u3164");
    EXPECT_EQ(backend.count("name"), 2u);
}

TEST_F(Shell, MovingOneVolumeSliderSavesAndAppliesBoth) {
    save(*store, keys::isFirstName, true);
    openScene();
    auto& title = scene().titleMenu();
    title.NodeChange(TitleMenu::kSettingsPage);
    run(0.3f);
    auto& slider = scene().settings().bgmSlider();
    // Drag the music knob to the right end of its track.
    const InputFrame press = pressOn(*slider.root());
    host.queue(press);
    InputFrame release = press;
    release.pointerPressed = release.pointerHeld = false;
    release.pointerReleased = true;
    release.pointerX += 400;
    host.queue(release);
    run(0.1f);
    EXPECT_FLOAT_EQ(load(*store, keys::BGMVol), 1.0f);
    EXPECT_FLOAT_EQ(load(*store, keys::SEVol), 0.5f);
    EXPECT_FLOAT_EQ(audio.bgmBaseVolume(), 1.0f);
    EXPECT_TRUE(store->exists(keys::SEVol.name));
}

struct ShareCase {
    const char* name;
    int language;
    int score;
    const char* text;
};

class ShareText : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareText, PutsTheScoreBetweenPrefixAndSuffix) {
    EXPECT_EQ(shareText(GetParam().language, GetParam().score), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareText,
    ::testing::Values(
        ShareCase{"JapaneseHasNoTrailingSpace", 0, 12345, "Bobblepipで12,345点もBobblepipった！ #Bobblepip #PipsqueakParade"},
        ShareCase{"EnglishScoreFollowsThePrefixDirectly", 1, 980,
                  "I got980pt at Pipsqueak Parade! #Bobblepip #PipsqueakParade "},
        ShareCase{"Korean", 4, 5, "Pipsqueak Parade에서 5点마리 토끼를 잡은 #Pipsqueaky #Bobblepip #PipsqueakParade "},
        ShareCase{"OutOfRangeIsJapanese", 9, 0, "Bobblepipで0点もBobblepipった！ #Bobblepip #PipsqueakParade"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, ShareHandsTheTextAndAddressToTheDesktopAndConfirms) {
    save(*store, keys::isFirstName, true);
    save(*store, keys::LANGUAGE, 1);
    openScene();
    shell().Twitter();
    ASSERT_EQ(desktop.shared.size(), 1u);
    EXPECT_EQ(desktop.shared[0], shareText(1, 0) + "\n" + links.webSite);
    EXPECT_TRUE(shell().waiting->shown());
    run(0.6f);
    EXPECT_FALSE(shell().waiting->shown());
}

// Plays a seeded game on a grown board until it ends; returns its final score.
int playToTheEnd(GameSceneFixture& fixture) {
    fixture.board().growForDemo();
    fixture.run(0.5f);
    for (int move = 0; move < 500 && !fixture.board().ended(); ++move) {
        fixture.flick(move % 2 ? 120 : -120);
        fixture.run(0.6f);
    }
    return fixture.board().rules().score();
}

TEST_F(Shell, GameEndBanksTheGiftsAtOnceAndRunsTheSequenceOnTime) {
    save(*store, keys::housyu, 3);
    startGame();
    const int score = playToTheEnd(*this);
    ASSERT_TRUE(board().ended());
    // Banked before the retry and title controls can be reached.
    EXPECT_EQ(load(*store, keys::housyu), 3 + score / 200);
    auto& gui = *shell().gUIManager;
    EXPECT_TRUE(gui.lastNodeSpace->children().empty());
    EXPECT_TRUE(gui.lastText->txt().text.empty());
}

TEST_F(Shell, EndSequenceBuildsTheCollectionAtThreeAndTheRewardAtThreeAndAHalf) {
    startGame();
    board().growForDemo();
    run(0.5f);
    auto& gui = *shell().gUIManager;
    while (!board().ended()) {
        flick(120);
        for (int frame = 0; frame < 36 && !board().ended(); ++frame) loop->step();
    }
    run(2.9f);
    EXPECT_TRUE(gui.lastNodeSpace->children().empty());
    run(0.2f);
    EXPECT_EQ(gui.lastNodeSpace->children().size(), 48u);
    EXPECT_TRUE(gui.lastText->txt().text.empty());
    run(0.5f);
    EXPECT_NE(gui.lastText->txt().text.find("<size=130>"), std::string::npos);
    EXPECT_TRUE(load(*store, keys::isNewPop));
    ASSERT_TRUE(context().popups.current());
    EXPECT_EQ(context().popups.current()->labels[0]->txt().text, shell().LocaliseOther(19));
}

struct BestCase {
    const char* name;
    int storedOffset;  // stored best relative to the game's final score
    int expectedOffset;
};

class BestScore : public GameSceneFixture, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestScore, IsSavedWhenReachedOrBeaten) {
    // A first game learns the seeded game's final score; the same game is then played again
    // (on local seeds: the scene's random numbers give the same one again).
    backend.issueGames = false;
    startGame();
    const int finalScore = playToTheEnd(*this);
    save(*store, keys::highScore, finalScore + GetParam().storedOffset);
    random.reseed(kSeed);
    board().GoRetry();
    run(0.5f);
    ASSERT_EQ(playToTheEnd(*this), finalScore);
    EXPECT_EQ(load(*store, keys::highScore), finalScore + GetParam().expectedOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestScore,
                         ::testing::Values(BestCase{"Above", -1, 0}, BestCase{"Equal", 0, 0},
                                           BestCase{"Below", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, FirstRewardMessageIsShownOnlyOnce) {
    save(*store, keys::isNewPop, true);
    startGame();
    playToTheEnd(*this);
    run(4);
    EXPECT_FALSE(context().popups.anyShown());
}

TEST_F(Shell, TitleReloadOpensTheTitleAndRetryStartsAGame) {
    save(*store, keys::isFirstName, true);
    startGame();
    board().GoTitle();
    run(0.5f);
    EXPECT_FALSE(board().isGameStart);
    EXPECT_TRUE(scene().titleMenu().titleView(0).shown());
    shell().startPuzzleGame();
    run(0.5f);
    board().GoRetry();
    run(0.5f);
    EXPECT_TRUE(board().isGameStart);
    EXPECT_EQ(load(*store, keys::tryCount), 3);
}

}  // namespace
}  // namespace bp::testing
