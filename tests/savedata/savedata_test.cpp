// The start-up load of the save data: fresh-install defaults, every field from its own key,
// the bounds applied on loading and the fitting of flag arrays to the content.
#include "savedata/saved_state.h"

#include "savedata/save_keys.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include <stdlib.h>

namespace bp {
namespace {

using namespace std::chrono_literals;

class SavedStateTest : public ::testing::Test {
protected:
    SavedStateTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bobblepip-savedata-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        std::string error;
        store = SaveStore::open(dir_ / "save.db", error);
        EXPECT_TRUE(store) << error;
    }
    ~SavedStateTest() override {
        store.reset();
        std::filesystem::remove_all(dir_);
    }

    SavedState loadNow() { return loadSavedState(*store, clock, lengths); }
    std::size_t warningsWhile(const std::function<void()>& action) {
        const std::size_t before = warnings_;
        action();
        return warnings_ - before;
    }

    std::size_t warnings_ = 0;
    ScopedLogSink countWarnings_{[this](LogLevel level, std::string_view) { warnings_ += level == LogLevel::Warning; }};
    std::filesystem::path dir_;
    std::unique_ptr<SaveStore> store;
    ManualClock clock{UtcTime{1'766'448'000'000ms}};
    ArrayLengths lengths{.sushi = 48, .skins = 5, .backgrounds = 3};
};

TEST_F(SavedStateTest, AFreshInstallStartsFromTheDefaults) {
    const SavedState s = loadNow();
    EXPECT_EQ(s.USER_NAME, "请输入昵称");
    EXPECT_FALSE(s.isFirstName);
    EXPECT_EQ(s.LANGUAGE, std::nullopt);
    EXPECT_EQ(s.BGMVol, 0.5f);
    EXPECT_EQ(s.SEVol, 0.5f);
    EXPECT_EQ(s.tryCount, 0);
    EXPECT_EQ(s.highScore, 0);
    EXPECT_FALSE(s.isFirstInfo);
    EXPECT_EQ(s.getNigiri_, std::vector<bool>(48, false));
    EXPECT_FALSE(s.isNewPop);
    EXPECT_EQ(s.housyu, 0);
    EXPECT_EQ(s.myKometubuCount, 10);
    EXPECT_EQ(s.myTime, clock.nowUtc());
    EXPECT_EQ(s.myName, "请输入昵称");
    EXPECT_EQ(s.myStartTime, std::nullopt) << "an absent naming time must not read as now: neglect would never grow";
    EXPECT_EQ(s.myLevel, 1);
    EXPECT_EQ(s.myEx, 0);
    EXPECT_EQ(s.myExMax, 25);
    EXPECT_EQ(s.mySize, 0.2f);
    EXPECT_EQ(s.myKisekae, 0);
    EXPECT_EQ(s.kisekae, std::vector<bool>(5, false));
    EXPECT_EQ(s.myBg, 0);
    EXPECT_EQ(s.getBg, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.lastLogin, clock.nowUtc());
}

TEST_F(SavedStateTest, TheFirstLoadWritesOnlyLastLogin) {
    loadNow();
    for (std::string_view key : keys::allSaveKeys) EXPECT_EQ(store->exists(key), key == "lastLogin") << key;
    EXPECT_EQ(store->loadTime("lastLogin"), clock.nowUtc());
    EXPECT_FALSE(store->exists("getBg")) << "background 0 is unlocked in memory only";
}

TEST_F(SavedStateTest, ALaterLoadKeepsTheStoredLastLogin) {
    const UtcTime firstStart = clock.nowUtc();
    loadNow();
    clock.advance(48h);
    EXPECT_EQ(loadNow().lastLogin, firstStart);
}

TEST_F(SavedStateTest, AnUnreadableLastLoginIsStampedAfresh) {
    store->saveString("lastLogin", "yesterday");
    EXPECT_EQ(loadNow().lastLogin, clock.nowUtc());
    EXPECT_EQ(store->loadTime("lastLogin"), clock.nowUtc());
}

// A distinct value under every key must come back in the field of that name.
TEST_F(SavedStateTest, EveryFieldIsReadFromItsOwnKey) {
    const UtcTime t1 = UtcTime{1'000ms}, t2 = UtcTime{2'000ms}, t3 = UtcTime{3'000ms};
    save(*store, keys::USER_NAME, "player");
    save(*store, keys::isFirstName, true);
    save(*store, keys::LANGUAGE, 3);
    save(*store, keys::BGMVol, 0.25f);
    save(*store, keys::SEVol, 0.75f);
    save(*store, keys::tryCount, 11);
    save(*store, keys::highScore, 12);
    save(*store, keys::isFirstInfo, true);
    save(*store, keys::getNigiri_, std::vector<bool>{false, true});
    save(*store, keys::isNewPop, true);
    save(*store, keys::housyu, 13);
    save(*store, keys::myKometubuCount, 14);
    save(*store, keys::myTime, t1);
    save(*store, keys::myName, "pet");
    save(*store, keys::myStartTime, t2);
    save(*store, keys::myLevel, 15);
    save(*store, keys::myEx, 16);
    save(*store, keys::myExMax, 17);
    save(*store, keys::mySize, 0.35f);
    save(*store, keys::myKisekae, 4);
    save(*store, keys::kisekae, std::vector<bool>{true});
    save(*store, keys::myBg, 2);
    save(*store, keys::getBg, std::vector<bool>{false, false, true});
    save(*store, keys::lastLogin, t3);

    const SavedState s = loadNow();
    EXPECT_EQ(s.USER_NAME, "player");
    EXPECT_TRUE(s.isFirstName);
    EXPECT_EQ(s.LANGUAGE, 3);
    EXPECT_EQ(s.BGMVol, 0.25f);
    EXPECT_EQ(s.SEVol, 0.75f);
    EXPECT_EQ(s.tryCount, 11);
    EXPECT_EQ(s.highScore, 12);
    EXPECT_TRUE(s.isFirstInfo);
    EXPECT_TRUE(s.getNigiri_[1]);
    EXPECT_FALSE(s.getNigiri_[0]);
    EXPECT_TRUE(s.isNewPop);
    EXPECT_EQ(s.housyu, 13);
    EXPECT_EQ(s.myKometubuCount, 14);
    EXPECT_EQ(s.myTime, t1);
    EXPECT_EQ(s.myName, "pet");
    EXPECT_EQ(s.myStartTime, t2);
    EXPECT_EQ(s.myLevel, 15);
    EXPECT_EQ(s.myEx, 16);
    EXPECT_EQ(s.myExMax, 17);
    EXPECT_EQ(s.mySize, 0.35f);
    EXPECT_EQ(s.myKisekae, 4);
    EXPECT_EQ(s.kisekae, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(s.myBg, 2);
    EXPECT_EQ(s.getBg, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s.lastLogin, t3);
}

TEST_F(SavedStateTest, StoredValuesAreBoundedOnLoadingButNotRewritten) {
    using Field = std::function<double(const SavedState&)>;
    const Field grains = [](const SavedState& s) { return s.myKometubuCount; };
    const Field skin = [](const SavedState& s) { return s.myKisekae; };
    const Field background = [](const SavedState& s) { return s.myBg; };
    const Field music = [](const SavedState& s) { return s.BGMVol; };
    const Field effects = [](const SavedState& s) { return s.SEVol; };
    const Field expNeeded = [](const SavedState& s) { return s.myExMax; };
    struct Case {
        const char* what;
        std::function<void(SaveStore&)> stored;
        Field field;
        double expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
        {"60 grains", [](SaveStore& s) { save(s, keys::myKometubuCount, 60); }, grains, 50},
        {"-3 grains", [](SaveStore& s) { save(s, keys::myKometubuCount, -3); }, grains, 0},
        {"50 grains", [](SaveStore& s) { save(s, keys::myKometubuCount, 50); }, grains, 50},
        {"skin past the last", [](SaveStore& s) { save(s, keys::myKisekae, 9); }, skin, 5},
        {"the last skin", [](SaveStore& s) { save(s, keys::myKisekae, 5); }, skin, 5},
        {"negative skin", [](SaveStore& s) { save(s, keys::myKisekae, -2); }, skin, 0},
        {"background past the last", [](SaveStore& s) { save(s, keys::myBg, 3); }, background, 2},
        {"negative background", [](SaveStore& s) { save(s, keys::myBg, -1); }, background, 0},
        {"music too loud", [](SaveStore& s) { save(s, keys::BGMVol, 1.5f); }, music, 1.0},
        {"music NaN", [nan](SaveStore& s) { save(s, keys::BGMVol, nan); }, music, 0.5},
        {"effects below zero", [](SaveStore& s) { save(s, keys::SEVol, -0.25f); }, effects, 0.0},
        {"zero experience needed", [](SaveStore& s) { save(s, keys::myExMax, 0); }, expNeeded, 1},
    };
    for (const Case& c : cases) {
        c.stored(*store);
        const auto before = store->loadInt("myKometubuCount");
        EXPECT_DOUBLE_EQ(c.field(loadNow()), c.expected) << c.what;
        EXPECT_EQ(store->loadInt("myKometubuCount"), before) << c.what;
    }
}

TEST_F(SavedStateTest, NoBackgroundsAtAllLeavesNothingToIndex) {
    lengths.backgrounds = 0;
    save(*store, keys::myBg, 4);
    const SavedState s = loadNow();
    EXPECT_TRUE(s.getBg.empty());
    EXPECT_EQ(s.myBg, 0);
}

TEST_F(SavedStateTest, StoredFlagArraysAreFittedToTheContentLength) {
    struct Case {
        std::optional<std::vector<bool>> stored;
        std::vector<bool> skins;  // kisekae for 5 skins
        std::vector<bool> backgrounds;  // getBg for 3 backgrounds
    };
    const std::vector<Case> cases{
        {std::nullopt, {false, false, false, false, false}, {true, false, false}},
        {std::vector<bool>{}, {false, false, false, false, false}, {true, false, false}},
        {std::vector<bool>{true, true}, {true, true, false, false, false}, {true, true, false}},
        {std::vector<bool>{false, true, false, true, false, true, true}, {false, true, false, true, false},
         {true, true, false}},
    };
    // The absent case comes first, while the store is still empty.
    for (const Case& c : cases) {
        for (const keys::BoolArray& key : {keys::kisekae, keys::getBg}) {
            if (c.stored) save(*store, key, *c.stored);
        }
        const SavedState s = loadNow();
        EXPECT_EQ(s.kisekae, c.skins);
        EXPECT_EQ(s.getBg, c.backgrounds);
    }
}

TEST_F(SavedStateTest, AMalformedFlagArrayCountsAsAbsentWithAWarning) {
    store->saveString("kisekae", "11111");
    SavedState s;
    EXPECT_EQ(warningsWhile([&] { s = loadNow(); }), 1u);
    EXPECT_EQ(s.kisekae, std::vector<bool>(5, false));
}

TEST_F(SavedStateTest, ALanguageOutsideTheFiveCountsAsNotChosenWithAWarning) {
    struct Case {
        std::function<void(SaveStore&)> stored;
        std::optional<std::int32_t> expected;
        std::size_t warnings;
    };
    const std::vector<Case> cases{
        {[](SaveStore& s) { save(s, keys::LANGUAGE, 0); }, 0, 0},
        {[](SaveStore& s) { save(s, keys::LANGUAGE, 4); }, 4, 0},
        {[](SaveStore& s) { save(s, keys::LANGUAGE, 5); }, std::nullopt, 1},
        {[](SaveStore& s) { save(s, keys::LANGUAGE, -1); }, std::nullopt, 1},
        {[](SaveStore& s) { s.saveString("LANGUAGE", "ja"); }, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        c.stored(*store);
        SavedState s;
        EXPECT_EQ(warningsWhile([&] { s = loadNow(); }), c.warnings);
        EXPECT_EQ(s.LANGUAGE, c.expected);
    }
}

TEST(SaveKeysTest, EveryKeyNameIsDistinct) {
    const std::set<std::string_view> names(keys::allSaveKeys.begin(), keys::allSaveKeys.end());
    EXPECT_EQ(names.size(), keys::allSaveKeys.size());
    EXPECT_FALSE(names.contains(keys::CUSTOM_ID_SAVE_KEY));
}

}  // namespace
}  // namespace bp
