// The pet mode in a headless scene on a stepped clock: growth and level-ups, death and
// naming, grain respawn with its catch-up, feeding, gifts, moods, skins and backgrounds.
#include <gtest/gtest.h>

#include <optional>

#include "shell/settings_page.h"
#include "tests/fixtures/pet_fixture.h"

namespace bp::testing {
namespace {

using namespace std::chrono_literals;
using Pet = PetFixture;

constexpr int kSkins = 20;
constexpr int kBackgrounds = 12;

TEST_F(Pet, FirstStartShowsLevelOneWithNoneOf25AtSizePointTwoAndAsksForAName) {
    openTitle();
    enterPetRoom();
    EXPECT_EQ(text(room().myLvText), "1");
    EXPECT_EQ(text(room().myExText), "0/25");
    EXPECT_FLOAT_EQ(room().bobblepipRect->localScale.x, 0.2f);
    EXPECT_TRUE(room().bobblepipName->shown());
    EXPECT_EQ(state().myKometubuCount, 10);
    EXPECT_EQ(pet().grains->kometubuList().size(), 10u);
    EXPECT_EQ(state().kisekae, std::vector<bool>(kSkins, false));
    EXPECT_EQ(state().getBg.size(), static_cast<std::size_t>(kBackgrounds));
    EXPECT_TRUE(state().getBg[0]);
    EXPECT_EQ(state().myBg, 0);
    EXPECT_EQ(room().bg->img().picture, "bg/bg_00");
}

struct GrowthCase {
    const char* name;
    bool afterDeath;
    std::vector<int> exMax;   // at levels 1, 2, 3, ...
    std::vector<float> size;
};

class Growth : public PetFixture, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(Growth, EachLevelUpDoublesTheMaximumAndAddsAFifthOfAQuarterToTheSize) {
    saveNamedPet();
    openTitle();
    if (GetParam().afterDeath) pet().bobblepip->Die();
    for (std::size_t level = 0; level < GetParam().exMax.size(); ++level) {
        EXPECT_EQ(state().myLevel, static_cast<int>(level) + 1);
        EXPECT_EQ(state().myExMax, GetParam().exMax[level]);
        EXPECT_NEAR(state().mySize, GetParam().size[level], 1e-5);
        state().myEx = state().myExMax + 7;  // the excess is dropped
        pet().bobblepip->Eff();
        run(0.5f);
        EXPECT_EQ(state().myEx, 0);
    }
    EXPECT_EQ(load(*store, keys::myLevel), state().myLevel);
    EXPECT_EQ(load(*store, keys::myExMax), state().myExMax);
    EXPECT_FLOAT_EQ(load(*store, keys::mySize), state().mySize);
}

INSTANTIATE_TEST_SUITE_P(Cases, Growth,
                         ::testing::Values(GrowthCase{"FirstPet", false, {25, 50, 100, 200, 400},
                                                      {0.2f, 0.25f, 0.3f, 0.35f, 0.4f}},
                                           GrowthCase{"AfterADeath", true, {100, 200, 400, 800, 1600},
                                                      {0.1f, 0.15f, 0.2f, 0.25f, 0.3f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, SizeStopsAtPointEightyFive) {
    openTitle();
    state().mySize = 0.84f;
    state().myEx = 25;
    pet().bobblepip->Eff();
    run(0.5f);
    EXPECT_FLOAT_EQ(state().mySize, 0.85f);
}

TEST_F(Pet, FeedingShowsTheNewExperienceAtOnceAndTheLevelUpFollowsAtTheTest) {
    saveNamedPet();
    save(*store, keys::myEx, 29);
    openTitle();
    enterPetRoom();
    auto& grain = const_cast<Kometubu&>(pet().grains->kometubuList().front());
    const int points = grain.point;
    grain.Touch();
    EXPECT_EQ(text(room().myExText), std::to_string(29 + points) + "/25");
    EXPECT_FLOAT_EQ(room().myBar->img().fillAmount, 1);
    run(0.4f);
    EXPECT_EQ(state().myLevel, 1);
    run(0.1f);
    EXPECT_EQ(state().myLevel, 2);
    EXPECT_EQ(text(room().myExText), "0/50");
    EXPECT_TRUE(played("SE/gan"));
    EXPECT_TRUE(played("SE/max"));
    EXPECT_TRUE(room().bobblepipEff->active);
    run(1.0f);
    EXPECT_FALSE(room().bobblepipEff->active);  // the effect hides itself
}

TEST_F(Pet, OverlappingGrowthChecksLeaveThePetAtItsGrownSize) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    state().myEx = 30;
    pet().bobblepip->Eff();
    run(0.1f);
    pet().bobblepip->Eff();  // its bounce reads the old size and ends after the level-up
    run(1.0f);
    EXPECT_EQ(state().myLevel, 2);  // the second check finds 0 of 50
    EXPECT_FLOAT_EQ(state().mySize, 0.25f);
    EXPECT_FLOAT_EQ(room().bobblepipRect->localScale.x, 0.25f);
    EXPECT_FLOAT_EQ(room().bobblepipRect->localScale.y, 0.25f);
}

TEST_F(Pet, AtTheTopLevelExperienceGrowsPastTheMaximumWithoutALevelUp) {
    saveNamedPet();
    save(*store, keys::myLevel, kSkins + 1);
    save(*store, keys::myExMax, 800);
    save(*store, keys::kisekae, std::vector<bool>(kSkins, true));
    save(*store, keys::myEx, 900);
    openTitle();
    enterPetRoom();
    pet().bobblepip->Eff();
    run(0.5f);
    EXPECT_EQ(state().myLevel, kSkins + 1);
    EXPECT_EQ(text(room().myExText), "900/800");
    EXPECT_FLOAT_EQ(room().myBar->img().fillAmount, 1);
    EXPECT_FALSE(context().popups.anyShown());
}

TEST_F(Pet, EachLevelUpUnlocksTheNextSkinAndAnnouncesItInThePlayersLanguage) {
    save(*store, keys::LANGUAGE, 1);
    saveNamedPet();
    save(*store, keys::kisekae, std::vector<bool>{true});
    openTitle();
    state().myEx = 25;
    pet().bobblepip->Eff();
    run(0.5f);
    std::vector<bool> unlocked(kSkins, false);
    unlocked[0] = unlocked[1] = true;
    EXPECT_EQ(load(*store, keys::kisekae, kSkins), unlocked);
    ASSERT_EQ(popupName(), "pop_kisekae");
    EXPECT_EQ(text(popup()->labels[0]), tables.kisekaeData.text(1, content::ContentTables::kKisekaeName, 1));
    EXPECT_EQ(popup()->pictures[0]->img().picture, "pet/skin_icon_01");
}

struct DeathCase {
    const char* name;
    std::chrono::milliseconds unfed;
    bool dies;
};

class Death : public PetFixture, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(Death, ComesAfterThreeDaysFullAndUnfed) {
    saveNamedPet();
    save(*store, keys::myStartTime, clock.nowUtc() - 30 * 24h);
    save(*store, keys::myKometubuCount, 50);
    save(*store, keys::myTime, clock.nowUtc() - GetParam().unfed);
    save(*store, keys::myLevel, 4);
    save(*store, keys::myKisekae, 2);
    save(*store, keys::kisekae, std::vector<bool>{true, true, true});
    openTitle();
    enterPetRoom();
    EXPECT_EQ(state().myName == keys::kPlaceholderName, GetParam().dies);
    EXPECT_EQ(room().bobblepipName->shown(), GetParam().dies);
    if (!GetParam().dies) return;
    EXPECT_EQ(state().myLevel, 1);
    EXPECT_EQ(text(room().myExText), "0/100");
    EXPECT_FLOAT_EQ(room().bobblepipRect->localScale.x, 0.1f);
    EXPECT_EQ(text(room().statusText), shell().LocaliseOther(7));
    EXPECT_EQ(load(*store, keys::myName), keys::kPlaceholderName);
    EXPECT_EQ(load(*store, keys::myExMax), 100);
    // What a death leaves: the skins, the worn one, the grains.
    EXPECT_EQ(state().myKisekae, 2);
    EXPECT_TRUE(state().kisekae[2]);
    EXPECT_EQ(state().myKometubuCount, 50);
    EXPECT_FALSE(room().bobblepipPart[2]->active);  // worn, but not shown at level 1
}

INSTANTIATE_TEST_SUITE_P(Cases, Death,
                         ::testing::Values(DeathCase{"ASecondBeforeThreeDaysLives", 72h - 1s, false},
                                           DeathCase{"AtExactlyThreeDaysDies", 72h, true},
                                           DeathCase{"AWeekDies", 7 * 24h, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name does not feed the pet: after a death the store is still full and "myTime" still old,
// so entering again before any feeding repeats the death, however recently it was named.
TEST_F(Pet, ReEnteringAfterADeathBeforeAnyFeedingRepeatsTheDeath) {
    save(*store, keys::myKometubuCount, 50);
    save(*store, keys::myTime, clock.nowUtc() - 4 * 24h);
    save(*store, keys::myStartTime, clock.nowUtc() - 10 * 24h);
    save(*store, keys::myName, "Old");
    openTitle();
    enterPetRoom();
    ASSERT_EQ(state().myName, keys::kPlaceholderName);
    room().inputFieldBobblepip_->setText("Kome");
    pet().bobblepip->InputTextEnterBobblepip_First_();
    run(0.3f);
    EXPECT_EQ(load(*store, keys::myStartTime), clock.nowUtc()) << "the naming time is still recorded";
    scene().titleMenu().NodeChange(0);
    run(0.3f);
    enterPetRoom();
    EXPECT_EQ(state().myName, keys::kPlaceholderName);
    EXPECT_TRUE(room().bobblepipName->shown());
}

// Neglect counts from the last respawn only; when the pet was named makes no difference. A pet
// named only on the settings page before the naming time was recorded there has none: it
// still ages and angers (an absent naming time once read as "now" made it immortal).
struct NeglectCase {
    const char* name;
    int level;
    std::chrono::milliseconds unfed;  // with a full store
    std::optional<std::chrono::milliseconds> namedAgo;
    bool dies;
    int speech;
};

class NeglectOfANamedPet : public PetFixture, public ::testing::WithParamInterface<NeglectCase> {};

TEST_P(NeglectOfANamedPet, CountsFromTheLastRespawnWhateverTheNamingTime) {
    const NeglectCase& c = GetParam();
    save(*store, keys::myName, "Mochi");
    if (c.namedAgo) save(*store, keys::myStartTime, clock.nowUtc() - *c.namedAgo);
    save(*store, keys::myKometubuCount, 50);
    save(*store, keys::myTime, clock.nowUtc() - c.unfed);
    save(*store, keys::myLevel, c.level);
    openTitle();
    enterPetRoom();
    EXPECT_EQ(state().myName == keys::kPlaceholderName, c.dies);
    if (c.dies) return;
    pet().moods->BobblepipTouch();
    run(1.6f);  // the longest reaction
    ASSERT_EQ(popupName(), "pop_Action");
    EXPECT_EQ(text(popup()->labels[0]), "Mochi" + shell().LocaliseOther(c.speech));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeglectOfANamedPet,
    ::testing::Values(NeglectCase{"FullForFourDaysNamedADayAgoDies", 4, 96h, 24h, true, 0},
                      NeglectCase{"LevelSixFullForThreeHoursNamedAnHourAgoIsAngry", 6, 3h, 1h, false, 18},
                      NeglectCase{"LevelSixFullForAnHourNamedLongAgoIsGlad", 6, 1h, 30 * 24h, false, 17},
                      NeglectCase{"FullForTwoDaysNamedLongAgoLives", 4, 48h, 30 * 24h, false, 16},
                      NeglectCase{"NoNamingTimeFullForFourDaysDies", 4, 96h, std::nullopt, true, 0},
                      NeglectCase{"NoNamingTimeLevelSixFullForThreeHoursIsAngry", 6, 3h, std::nullopt, false, 18},
                      NeglectCase{"NoNamingTimeLevelSixFedAnHourAgoIsGlad", 6, 1h, std::nullopt, false, 17}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings page records the naming time as the naming view does; neglect still runs on.
TEST_F(Pet, NamingOnTheSettingsPageRecordsTheNamingTimeLikeTheNamingView) {
    save(*store, keys::myKometubuCount, 50);
    save(*store, keys::myTime, clock.nowUtc() - 2 * 24h);
    openTitle();
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.3f);
    scene().settings().petNameField().setText("Dango");
    scene().settings().InputTextBobblepipEnter();
    EXPECT_EQ(load(*store, keys::myStartTime), clock.nowUtc());
    enterPetRoom();
    EXPECT_EQ(state().myName, "Dango");
    clock.advance(24h);
    board().GoTitle();
    run(0.3f);
    enterPetRoom();
    EXPECT_EQ(state().myName, keys::kPlaceholderName) << "three days full since the last respawn";
}

// A store filled before its first respawn step never saved "myTime"; read as "now" at every
// start, the full store would never age and the pet would never die.
TEST_F(Pet, AStoreFilledBeforeItsFirstRespawnStillAges) {
    save(*store, keys::myName, "Mochi");
    save(*store, keys::myKometubuCount, 50);
    openTitle();
    clock.advance(72h);
    board().GoTitle();
    run(0.3f);
    enterPetRoom();
    EXPECT_EQ(state().myName, keys::kPlaceholderName);
}

struct NameCase {
    const char* name;
    const char* typed;
    bool asksAgain;
};

class Naming : public PetFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Naming, StoresTheTextUnchangedAndAsksAgainOnlyForThePlaceholder) {
    openTitle();
    enterPetRoom();
    const UtcTime named = clock.nowUtc() + 5s;
    clock.set(named);
    room().inputFieldBobblepip_->setText(GetParam().typed);
    pet().bobblepip->InputTextEnterBobblepip_First_();
    run(0.3f);
    EXPECT_EQ(load(*store, keys::myName), GetParam().typed);
    EXPECT_EQ(load(*store, keys::myStartTime, UtcTime{}), named);
    // Confirming the placeholder itself leaves the pet unnamed: the hint shows in its place.
    EXPECT_EQ(text(room().myNameText),
              GetParam().asksAgain ? context().localiser.fixed(FixedText::PetUnnamed) : std::string(GetParam().typed));
    EXPECT_FALSE(room().bobblepipName->shown());
    scene().titleMenu().NodeChange(0);
    run(0.3f);
    enterPetRoom();
    EXPECT_EQ(room().bobblepipName->shown(), GetParam().asksAgain);
}

INSTANTIATE_TEST_SUITE_P(Cases, Naming,
                         ::testing::Values(NameCase{"AName", "Mochi", false}, NameCase{"AnEmptyName", "", false},
                                           NameCase{"ThePlaceholder", "请输入昵称", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, RenamingOnTheSettingsPageNamesTheSpeechAndKeepsTheNamingTime) {
    saveNamedPet("Mochi");
    const UtcTime named = load(*store, keys::myStartTime, UtcTime{});
    openTitle();
    scene().titleMenu().NodeChange(TitleMenu::kSettingsPage);
    run(0.3f);
    auto& settings = scene().settings();
    EXPECT_EQ(settings.petNameField().text(), "Mochi");
    settings.petNameField().setText("Dango");
    settings.InputTextBobblepipEnter();
    EXPECT_EQ(load(*store, keys::myName), "Dango");
    EXPECT_EQ(load(*store, keys::myStartTime, UtcTime{}), named);
    enterPetRoom();
    pet().moods->BobblepipTouch();
    ASSERT_EQ(popupName(), "pop_Action");
    EXPECT_EQ(text(popup()->labels[0]), "Dango" + shell().LocaliseOther(12));
}

struct RespawnCase {
    const char* name;
    int stored;
    std::chrono::milliseconds closedFor;
    int expected;
    bool full;
};

class Respawn : public PetFixture, public ::testing::WithParamInterface<RespawnCase> {};

TEST_P(Respawn, CatchesUpOneGrainPerWholeMinuteUpToFifty) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, GetParam().stored);
    save(*store, keys::myTime, clock.nowUtc() - GetParam().closedFor);
    openTitle();
    enterPetRoom();
    EXPECT_EQ(state().myKometubuCount, GetParam().expected);
    EXPECT_EQ(load(*store, keys::myKometubuCount), GetParam().expected);
    EXPECT_EQ(pet().grains->kometubuList().size(), static_cast<std::size_t>(GetParam().expected));
    const std::string countdown = text(room().kometubuSecText);
    if (GetParam().full) {
        EXPECT_EQ(countdown, shell().LocaliseOther(29));
        EXPECT_FLOAT_EQ(room().komeImage->img().fillAmount, 1);
    } else {
        // The remainder of the last minute is dropped: the countdown starts again at 60.
        EXPECT_EQ(countdown, shell().LocaliseOther(23) + "60" + shell().LocaliseOther(24));
        EXPECT_EQ(load(*store, keys::myTime, UtcTime{}), clock.nowUtc());
    }
    EXPECT_EQ(text(room().kometubuCountText),
              std::to_string(GetParam().expected) + "<size=15>/50</size>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Respawn,
    ::testing::Values(RespawnCase{"ClosedFor150SecondsWith40", 40, 150s, 42, false},
                      RespawnCase{"ClosedForADayWith45", 45, 24h, 50, true},
                      RespawnCase{"ASavedCountAboveFiftyIsClamped", 60, 1h, 50, true},
                      RespawnCase{"ASavedNegativeCountIsClampedToNone", -3, 90s, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, RespawnAddsOneGrainAMinuteAndTheCountdownCountsDown) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, 20);
    openTitle();
    enterPetRoom();
    clock.advance(15s);
    run(0.1f);
    EXPECT_EQ(text(room().kometubuSecText), shell().LocaliseOther(23) + "45" + shell().LocaliseOther(24));
    EXPECT_NEAR(room().komeImage->img().fillAmount, 0.15f, 1e-4);
    clock.advance(45s);
    run(0.1f);
    EXPECT_EQ(state().myKometubuCount, 21);
}

// The loop draws a frame for each new second of the countdown, and none in between.
TEST_F(Pet, ANewCountdownSecondDrawsOneFrameWhileNothingAnimates) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, 20);
    openTitle();
    enterPetRoom();
    run(1.0f);
    EXPECT_FALSE(loop->scene().animating());
    const long drawn = host.framesDrawn();
    loop->step();
    EXPECT_EQ(host.framesDrawn(), drawn) << "nothing changed";
    clock.advance(1s);
    loop->step();
    EXPECT_EQ(host.framesDrawn(), drawn + 1);
    loop->step();
    EXPECT_EQ(host.framesDrawn(), drawn + 1);
    EXPECT_FALSE(loop->scene().animating());
}

TEST_F(Pet, ACountdownSecondBehindAnotherPageDrawsNoFrame) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, 20);
    openTitle();
    run(1.0f);
    const long drawn = host.framesDrawn();
    clock.advance(1s);
    loop->step();
    EXPECT_EQ(host.framesDrawn(), drawn);
    EXPECT_FALSE(loop->scene().animating());
}

TEST_F(Pet, FeedingFromAStoreFullForTenMinutesBringsAReplacementAtOnceThenAnOrdinaryMinute) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, 50);
    save(*store, keys::myTime, clock.nowUtc() - 10min);
    openTitle();
    enterPetRoom();
    auto grain = [this] { return const_cast<Kometubu*>(&pet().grains->kometubuList().back()); };
    grain()->Touch();
    loop->step();
    EXPECT_EQ(state().myKometubuCount, 50);
    EXPECT_EQ(state().myTime, clock.nowUtc());
    run(0.5f);
    grain()->Touch();
    run(0.5f);
    EXPECT_EQ(state().myKometubuCount, 49);
    EXPECT_EQ(text(room().kometubuSecText), shell().LocaliseOther(23) + "60" + shell().LocaliseOther(24));
}

TEST_F(Pet, TouchingTheSameGrainTwiceFeedsItOnce) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    auto& grain = const_cast<Kometubu&>(pet().grains->kometubuList().front());
    const int points = grain.point;
    grain.Touch();
    grain.Touch();
    run(0.5f);
    EXPECT_EQ(state().myKometubuCount, 9);
    EXPECT_EQ(load(*store, keys::myEx), points);
    EXPECT_EQ(pet().grains->kometubuList().size(), 9u);  // destroyed after its fly-away
}

TEST_F(Pet, TappingAGrainFeedsIt) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    const auto& grain = pet().grains->kometubuList().back();
    tap(*grain.node());
    EXPECT_TRUE(grain.touch);
    EXPECT_EQ(state().myKometubuCount, 9);
}

TEST_F(Pet, ThePetStandsInFrontOfTheGrainsAndTakesItsOwnTaps) {
    saveNamedPet();
    save(*store, keys::myLevel, 3);
    openTitle();
    enterPetRoom();
    auto& grain = const_cast<Kometubu&>(pet().grains->kometubuList().front());
    grain.node()->setWorldPosition(room().touchArea->worldPosition());
    tap(*room().touchArea);
    EXPECT_TRUE(pet().moods->isMove) << "the touch reaction started";
    EXPECT_FALSE(grain.touch);
    EXPECT_EQ(state().myKometubuCount, 10);
}

struct MouthCase {
    const char* name;
    int level;
    bool mouth;
};

class EatingMouth : public PetFixture, public ::testing::WithParamInterface<MouthCase> {};

TEST_P(EatingMouth, OpensFromLevelTwo) {
    saveNamedPet();
    save(*store, keys::myLevel, GetParam().level);
    openTitle();
    enterPetRoom();
    const_cast<Kometubu&>(pet().grains->kometubuList().front()).Touch();
    EXPECT_EQ(room().bobblepip_paku->active, GetParam().mouth);
}

INSTANTIATE_TEST_SUITE_P(Cases, EatingMouth,
                         ::testing::Values(MouthCase{"LevelOneEatsWithoutIt", 1, false},
                                           MouthCase{"LevelTwoOpensIt", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TierCase {
    const char* name;
    int myKisekae;
    int baseTier;
    int basePoints, upgradedPoints;
};

class GrainTier : public PetFixture, public ::testing::WithParamInterface<TierCase> {};

TEST_P(GrainTier, IsSetByTheWornSkinAndRaisedByAnUpgrade) {
    saveNamedPet();
    save(*store, keys::myKisekae, GetParam().myKisekae);
    save(*store, keys::kisekae, std::vector<bool>(kSkins, true));
    save(*store, keys::myKometubuCount, 50);
    openTitle();
    int upgraded = 0;
    for (const auto& grain : pet().grains->kometubuList()) {
        const bool up = grain.tier == GetParam().baseTier + 1;
        EXPECT_TRUE(up || grain.tier == GetParam().baseTier);
        EXPECT_EQ(grain.point, up ? GetParam().upgradedPoints : GetParam().basePoints);
        EXPECT_EQ(grain.img()->img().picture, "pet/grain_tier_" + std::to_string(grain.tier));
        const float scale = grain.img()->localScale.x;
        EXPECT_GE(scale, 0.5f);
        EXPECT_LE(scale, 0.8f);
        upgraded += up;
    }
    EXPECT_LT(upgraded, 8);  // about one in fifty
}

INSTANTIATE_TEST_SUITE_P(Cases, GrainTier,
                         ::testing::Values(TierCase{"NoSkin", 0, 0, 1, 5}, TierCase{"SkinThree", 4, 0, 1, 5},
                                           TierCase{"SkinFour", 5, 1, 5, 100}, TierCase{"SkinNine", 10, 2, 100, 500},
                                           TierCase{"SkinFourteen", 15, 3, 500, 2000},
                                           TierCase{"SkinNineteen", 20, 4, 2000, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, ChangingTheSkinKeepsTheGrainsAlreadyPresent) {
    saveNamedPet();
    save(*store, keys::kisekae, std::vector<bool>(kSkins, true));
    save(*store, keys::myKometubuCount, 49);
    openTitle();
    std::vector<int> before;
    for (const auto& grain : pet().grains->kometubuList()) before.push_back(grain.tier);
    state().myKisekae = 10;
    pet().rewards->KomeHousyu();
    std::vector<int> after;
    for (const auto& grain : pet().grains->kometubuList()) after.push_back(grain.tier);
    after.pop_back();
    EXPECT_EQ(after, before);
    EXPECT_GE(pet().grains->kometubuList().back().tier, 2);
}

TEST_F(Pet, TheRiceAdvertisementFillsTheStoreWithRareGrains) {
    saveNamedPet();
    save(*store, keys::myKometubuCount, 10);
    openTitle();
    pet().rewards->KomeHousyu();
    EXPECT_EQ(state().myKometubuCount, 50);
    EXPECT_EQ(load(*store, keys::myKometubuCount), 50);
    EXPECT_EQ(pet().grains->kometubuList().size(), 50u);
    EXPECT_TRUE(played("SE/getnigiri"));
    EXPECT_FALSE(room().AdKometubu->active);
    int upgraded = 0;
    for (const auto& grain : pet().grains->kometubuList()) upgraded += grain.tier == 1;
    EXPECT_GE(upgraded, 1);  // one in ten of the forty new grains
}

TEST_F(Pet, TheRiceAdvertisementButtonFillsTheStoreOnceTheRewardIsEarned) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    ads->at(0, AdUnit::Rice, AdEvent::Loaded);
    ads->at(0.2f, AdUnit::Rice, AdEvent::EarnedReward);
    tap(*room().AdKometubu);
    run(0.5f);
    EXPECT_EQ(state().myKometubuCount, 50);
    EXPECT_FALSE(room().AdKometubu->active);
}

struct GiftCase {
    const char* name;
    int gifts, grains;
    int left, grainsAfter;
    bool panelShown, pulsing;
};

class Gifts : public PetFixture, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(Gifts, BecomeGrainsAsFarAsTheStoreHasRoom) {
    saveNamedPet();
    save(*store, keys::housyu, GetParam().gifts);
    save(*store, keys::myKometubuCount, GetParam().grains);
    openTitle();
    enterPetRoom();
    EXPECT_EQ(room().housyuTable->active, GetParam().gifts > 0);
    pet().rewards->Present();
    EXPECT_EQ(load(*store, keys::housyu), GetParam().left);
    EXPECT_EQ(load(*store, keys::myKometubuCount), GetParam().grainsAfter);
    EXPECT_EQ(pet().grains->kometubuList().size(), static_cast<std::size_t>(GetParam().grainsAfter));
    EXPECT_EQ(room().housyuTable->active, GetParam().panelShown);
    EXPECT_EQ(pet().rewards->buttonAnimating(), GetParam().pulsing);
    if (GetParam().panelShown) {
        EXPECT_EQ(text(room().housyuText), std::to_string(GetParam().left));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Gifts,
                         ::testing::Values(GiftCase{"SevenWithRoomForFour", 7, 46, 3, 50, true, false},
                                           GiftCase{"AllFit", 5, 10, 0, 15, false, false},
                                           GiftCase{"AFullStoreTakesNone", 3, 50, 3, 50, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, ClaimingGiftsWithNoneWaitingShowsMessage21) {
    openTitle();
    pet().rewards->Present();
    ASSERT_EQ(popupName(), "pop_mess");
    EXPECT_EQ(text(popup()->labels[0]), shell().LocaliseOther(21));
    EXPECT_EQ(text(popup()->labels[1]), shell().LocaliseOther(22));
}

TEST_F(Pet, TheMeterPanelTurnsLikeACardAndSwitchesTheMeter) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    EXPECT_FALSE(room().komeMeter->active);
    pet().grains->KomeMeterTap();
    run(0.2f);
    EXPECT_LT(room().komeMeterRect->localScale.x, 0.5f);
    EXPECT_FALSE(room().komeMeter->active);
    run(0.4f);
    EXPECT_TRUE(room().komeMeter->active);
    EXPECT_FLOAT_EQ(room().komeMeterRect->localScale.x, 1);
}

struct MoodCase {
    const char* name;
    int level;
    std::chrono::milliseconds unfed;  // with a full store, so the neglect clock stands still
    int text;
    ui::Color color;
    std::vector<std::string> sounds;
    float seconds;
};

class Mood : public PetFixture, public ::testing::WithParamInterface<MoodCase> {};

TEST_P(Mood, ReactsByLevelAndNeglectAndEndsInTheSpeech) {
    const MoodCase& c = GetParam();
    save(*store, keys::myName, "Mochi");
    save(*store, keys::myStartTime, clock.nowUtc() - 30 * 24h);
    save(*store, keys::myKometubuCount, 50);
    save(*store, keys::myTime, clock.nowUtc() - c.unfed);
    save(*store, keys::myLevel, c.level);
    openTitle();
    enterPetRoom();
    audio.effects.clear();
    const ui::Vec3 stand = room().bobblepipRect->localPosition;
    const ui::Vec3 eyes = room().bobblepipPart[1]->localPosition;
    pet().moods->BobblepipTouch();
    EXPECT_EQ(audio.effects, c.sounds);
    if (c.seconds > 0) {
        EXPECT_TRUE(pet().moods->isMove);
        run(c.seconds - 0.1f);
        EXPECT_FALSE(context().popups.anyShown());
        run(0.2f);
    }
    EXPECT_FALSE(pet().moods->isMove);
    ASSERT_EQ(popupName(), "pop_Action");
    EXPECT_EQ(text(popup()->labels[0]), "Mochi" + shell().LocaliseOther(c.text));
    EXPECT_EQ(popup()->labels[0]->txt().color, c.color);
    EXPECT_EQ(popup()->pictures[0]->img().color, c.color);
    EXPECT_EQ(popup()->pictures[1]->img().color, c.color);
    // Every move is undone and every turn ends upright.
    EXPECT_NEAR(room().bobblepipRect->localPosition.x, stand.x, 1e-3);
    EXPECT_NEAR(room().bobblepipRect->localPosition.y, stand.y, 1e-3);
    EXPECT_NEAR(room().bobblepipRect->localRotation, 0, 1e-3);
    EXPECT_NEAR(room().bobblepipPart[1]->localPosition.y, eyes.y, 1e-3);
    for (int slot : {0, 3, 5}) EXPECT_NEAR(room().bobblepipPart[static_cast<std::size_t>(slot)]->localRotation, 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mood,
    ::testing::Values(
        MoodCase{"LevelOneOnlySpeaks", 1, 0s, 12, Moods::kSpeechColor, {}, 0},
        MoodCase{"LevelTwoIsAngry", 2, 0s, 15, Moods::kAngryColor, {"SE/bobblepip_ikari"}, 1.0f},
        MoodCase{"LevelThreeSways", 3, 0s, 16, Moods::kNormalColor, {"SE/bobblepip_hunhun"}, 1.5f},
        MoodCase{"LevelFiveIsGlad", 5, 0s, 17, Moods::kGladColor, {"SE/bobblepip_grad", "SE/puyon"}, 0.8f},
        MoodCase{"LevelSixFedIsGlad", 6, 119min, 17, Moods::kGladColor, {"SE/bobblepip_grad", "SE/puyon"}, 0.8f},
        MoodCase{"LevelSixNeglectedTwoHoursIsAngry", 6, 2h, 18, Moods::kAngryColor, {"SE/bobblepip_ikari"}, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, ATouchDuringAReactionIsDroppedAndOneAfterItStartsANewOne) {
    saveNamedPet();
    save(*store, keys::myLevel, 3);
    openTitle();
    enterPetRoom();
    pet().moods->BobblepipTouch();
    run(0.5f);
    audio.effects.clear();
    pet().moods->BobblepipTouch();
    EXPECT_TRUE(audio.effects.empty());
    run(1.2f);
    context().popups.closeCurrent();
    pet().moods->BobblepipTouch();
    EXPECT_EQ(audio.effects, std::vector<std::string>{"SE/bobblepip_hunhun"});
}

// The save marks a pet without a name with the placeholder; players read a hint in their own
// language in its place, in the status panel and in the speech.
TEST_F(Pet, AnUnnamedPetShowsAndSpeaksUnderALocalisedHintWhileTheSaveKeepsThePlaceholder) {
    openTitle();
    const std::string hint = context().localiser.fixed(FixedText::PetUnnamed);
    EXPECT_NE(hint, keys::kPlaceholderName);
    pet().moods->BobblepipTouch();
    ASSERT_EQ(popupName(), "pop_Action");
    EXPECT_EQ(text(popup()->labels[0]), hint + shell().LocaliseOther(12));
    context().popups.closeCurrent();
    enterPetRoom();
    EXPECT_EQ(text(room().myNameText), hint);
    EXPECT_EQ(load(*store, keys::myName), keys::kPlaceholderName);
}

TEST_F(Pet, TheSpeechGoesWhenThePetRoomIsLeft) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    pet().moods->BobblepipTouch();
    ASSERT_EQ(popupName(), "pop_Action");
    scene().titleMenu().NodeChange(0);
    run(0.3f);
    EXPECT_FALSE(context().popups.anyShown());
}

// The nodes of the skin list, with the locked flags the player has.
std::vector<bool> unlockedFirst(int count) {
    std::vector<bool> flags(kSkins, false);
    for (int i = 0; i < count; ++i) flags[static_cast<std::size_t>(i)] = true;
    return flags;
}

TEST_F(Pet, TheSkinListShowsLockedSkinsAsSilhouettesAndFramesTheWornOne) {
    saveNamedPet();
    save(*store, keys::kisekae, unlockedFirst(3));
    save(*store, keys::myKisekae, 2);
    openTitle();
    enterPetRoom();
    pet().wardrobe->KisekaeOpen();
    const auto& nodes = pet().wardrobe->nodes();
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(kSkins));
    EXPECT_EQ(room().kisekaeSpace->children().size(), static_cast<std::size_t>(kSkins));
    EXPECT_EQ(nodes[1].waku->img().color.a, 1);  // worn: skin 1
    EXPECT_EQ(nodes[0].waku->img().color.a, 0);
    EXPECT_EQ(nodes[0].neta->img().color, (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(nodes[5].neta->img().color, (ui::Color{0, 0, 0, 1}));
    run(0.3f);
    tap(*nodes[5].root);  // locked: no reaction
    EXPECT_EQ(state().myKisekae, 2);
    EXPECT_TRUE(room().kisekaeList->shown());
}

TEST_F(Pet, TouchingSkinsWearsAndTakesThemOffAndReturnsToThePetRoom) {
    saveNamedPet();
    save(*store, keys::myLevel, 2);
    save(*store, keys::kisekae, unlockedFirst(2));
    openTitle();
    enterPetRoom();
    pet().wardrobe->KisekaeOpen();
    run(0.3f);
    tap(*pet().wardrobe->nodes()[0].root);
    EXPECT_EQ(load(*store, keys::myKisekae), 1);
    EXPECT_TRUE(played("SE/max"));
    EXPECT_EQ(shell().graphController.current(), "startBobblepip");
    run(0.3f);
    EXPECT_FALSE(room().kisekaeList->shown());
    EXPECT_TRUE(room().bobblepipPart[2]->active);
    EXPECT_EQ(room().partPicture(2).picture, "pet/skin_00");
    pet().wardrobe->KisekaeOpen();
    run(0.3f);
    tap(*pet().wardrobe->nodes()[1].root);  // another skin replaces it
    EXPECT_EQ(state().myKisekae, 2);
    pet().wardrobe->KisekaeOpen();
    run(0.3f);
    audio.effects.clear();
    tap(*pet().wardrobe->nodes()[1].root);  // the worn one comes off
    EXPECT_EQ(load(*store, keys::myKisekae), 0);
    EXPECT_EQ(audio.effects, std::vector<std::string>{"SE/cancel"});
    EXPECT_FALSE(room().bobblepipPart[2]->active);
}

TEST_F(Pet, OpeningAListAgainShowsEachNodeOnce) {
    saveNamedPet();
    openTitle();
    enterPetRoom();
    pet().wardrobe->KisekaeOpen();
    run(0.3f);
    pet().wardrobe->KisekaeOpen();
    EXPECT_EQ(room().kisekaeSpace->children().size(), static_cast<std::size_t>(kSkins));
    pet().backgrounds->BgChangeOpen();
    EXPECT_TRUE(room().kisekaeSpace->children().empty());
    EXPECT_EQ(room().bgSpace->children().size(), static_cast<std::size_t>(kBackgrounds));
    EXPECT_EQ(scene().sushiBook().nodeList.size(), static_cast<std::size_t>(kBackgrounds));
}

TEST_F(Pet, TappingALockedOrTheChosenBackgroundDoesNothingAndAnotherIsChosen) {
    saveNamedPet();
    std::vector<bool> backgrounds(kBackgrounds, false);
    backgrounds[3] = true;
    save(*store, keys::getBg, backgrounds);
    openTitle();
    enterPetRoom();
    pet().backgrounds->BgChangeOpen();
    run(0.3f);
    const auto& nodes = pet().backgrounds->nodes();
    EXPECT_TRUE(nodes[0].setIcon->active);
    EXPECT_EQ(nodes[0].image->img().color, (ui::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(nodes[5].lockIcon->active);
    EXPECT_EQ(nodes[5].image->img().color, (ui::Color{0, 0, 0, 1}));
    tap(*nodes[5].root);
    tap(*nodes[0].root);
    EXPECT_FALSE(store->exists(keys::myBg.name));
    tap(*nodes[3].root);
    EXPECT_EQ(load(*store, keys::myBg), 3);
    EXPECT_EQ(room().bg->img().picture, "bg/bg_03");
    EXPECT_EQ(shell().graphController.current(), "startBobblepip");
}

struct DailyCase {
    const char* name;
    std::chrono::milliseconds sinceLastGift;
    int alreadyUnlocked;  // backgrounds 0 .. n-1
    int unlockedAfter;
    bool popup;
};

class DailyGift : public PetFixture, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyGift, GivesAtMostOneBackgroundADay) {
    const DailyCase& c = GetParam();
    const UtcTime last = clock.nowUtc() - c.sinceLastGift;
    save(*store, keys::lastLogin, last);
    std::vector<bool> unlocked(kBackgrounds, false);
    for (int i = 0; i < c.alreadyUnlocked; ++i) unlocked[static_cast<std::size_t>(i)] = true;
    if (c.alreadyUnlocked > 1) save(*store, keys::getBg, unlocked);
    openTitle();
    const auto saved = load(*store, keys::getBg, kBackgrounds);
    EXPECT_EQ(std::count(state().getBg.begin(), state().getBg.end(), true), c.unlockedAfter);
    EXPECT_EQ(popupName() == "pop_mess", c.popup);
    if (c.popup) {
        EXPECT_EQ(text(popup()->labels[0]), shell().LocaliseOther(25));
        EXPECT_EQ(text(popup()->labels[1]), shell().LocaliseOther(26));
        EXPECT_EQ(std::count(saved.begin(), saved.end(), true), c.unlockedAfter);
        EXPECT_TRUE(saved[0]);
        EXPECT_EQ(load(*store, keys::lastLogin, UtcTime{}), clock.nowUtc());
    } else {
        EXPECT_EQ(load(*store, keys::lastLogin, UtcTime{}), last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DailyGift,
    ::testing::Values(DailyCase{"TwentyThreeHoursGiveNothing", 23h, 1, 1, false},
                      DailyCase{"TwentyFiveHoursGiveTheNextOne", 25h, 1, 2, true},
                      DailyCase{"AWeekGivesExactlyOne", 7 * 24h, 3, 4, true},
                      DailyCase{"WithEveryOneUnlockedTheLastGiftStays", 48h, kBackgrounds, kBackgrounds, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pet, TheFirstRunStampsTheLastGiftAndGivesNothing) {
    openScene();
    EXPECT_EQ(load(*store, keys::lastLogin, UtcTime{}), clock.nowUtc());
    EXPECT_FALSE(store->exists(keys::getBg.name));
}

TEST_F(Pet, TheDailyGiftComesAcrossMidnightOnlyAfterAWholeDay) {
    using namespace std::chrono;
    // 23:30 one day; 00:30 the next day is a new date but only an hour later.
    const UtcTime evening = floor<days>(clock.nowUtc()) + 23h + 30min;
    clock.set(evening);
    openTitle();
    loop.reset();
    clock.set(evening + 1h);
    openTitle();
    EXPECT_FALSE(context().popups.anyShown());
    loop.reset();
    clock.set(evening + 24h);
    openTitle();
    EXPECT_EQ(popupName(), "pop_mess");
}

struct ClampCase {
    const char* name;
    int myKisekae, myBg;
    int kisekaeAfter, bgAfter;
};

class SavedChoice : public PetFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SavedChoice, BeyondTheContentIsClampedIntoRange) {
    saveNamedPet();
    save(*store, keys::myLevel, 3);
    save(*store, keys::myKisekae, GetParam().myKisekae);
    save(*store, keys::myBg, GetParam().myBg);
    openTitle();
    enterPetRoom();
    EXPECT_EQ(state().myKisekae, GetParam().kisekaeAfter);
    EXPECT_EQ(state().myBg, GetParam().bgAfter);
    EXPECT_EQ(room().bg->img().picture, content::ContentTables::backgroundPicture(GetParam().bgAfter));
    pet().wardrobe->KisekaeOpen();
    pet().backgrounds->BgChangeOpen();
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedChoice,
                         ::testing::Values(ClampCase{"InRangeIsKept", 3, 2, 3, 2},
                                           ClampCase{"SkinAndBackgroundBeyondTheLists", 99, 50, kSkins, kBackgrounds - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bp::testing
