// Save store and preference store: typed round trips across reopening, absent and
// wrong-typed keys, and values that were tampered with in the file.
#include "platform/store/save_store.h"

#include "store_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace bp {
namespace {

using namespace std::chrono_literals;
using testing_support::LogRecorder;
using testing_support::rawSql;
using testing_support::TempDir;

class SaveStoreTest : public ::testing::Test {
protected:
    SaveStoreTest() { reopen(); }

    void reopen() {
        store.reset();
        std::string error;
        store = SaveStore::open(file(), error);
        ASSERT_TRUE(store) << error;
    }
    std::filesystem::path file() const { return dir / "save.db"; }

    TempDir dir;
    std::unique_ptr<SaveStore> store;
};

TEST_F(SaveStoreTest, IntsSurviveReopening) {
    const std::vector<std::int32_t> values{0, -1, 50, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()};
    for (std::size_t i = 0; i < values.size(); ++i) store->saveInt("int" + std::to_string(i), values[i]);
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(store->loadInt("int" + std::to_string(i), 7), values[i]);
}

TEST_F(SaveStoreTest, FloatsSurviveReopeningBitForBit) {
    const std::vector<float> values{0.5f, -0.0f, 0.1f, 1e30f, std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max()};
    for (std::size_t i = 0; i < values.size(); ++i) store->saveFloat("float" + std::to_string(i), values[i]);
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float loaded = store->loadFloat("float" + std::to_string(i), 7.0f);
        EXPECT_EQ(loaded, values[i]);
        EXPECT_EQ(std::signbit(loaded), std::signbit(values[i]));
    }
}

TEST_F(SaveStoreTest, BoolsSurviveReopening) {
    store->saveBool("yes", true);
    store->saveBool("no", false);
    reopen();
    EXPECT_TRUE(store->loadBool("yes", false));
    EXPECT_FALSE(store->loadBool("no", true));
}

TEST_F(SaveStoreTest, StringsSurviveReopeningByteForByte) {
    const std::vector<std::string> values{"", "请输入昵称", "Bobblepip\u3000\u3000", std::string("nul\0inside", 10),
                                          "\xff\xfe not UTF-8 \xc3", "'; DROP TABLE save_values; --"};
    for (std::size_t i = 0; i < values.size(); ++i) store->saveString("text" + std::to_string(i), values[i]);
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(store->loadString("text" + std::to_string(i), "fallback"), values[i]);
}

TEST_F(SaveStoreTest, TimesSurviveReopeningToTheMillisecond) {
    const std::vector<UtcTime> values{UtcTime{}, UtcTime{-86'400'000ms}, UtcTime{1'766'448'000'123ms}};
    for (std::size_t i = 0; i < values.size(); ++i) store->saveTime("time" + std::to_string(i), values[i]);
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(store->loadTime("time" + std::to_string(i), UtcTime{5ms}), values[i]);
        EXPECT_EQ(store->loadTime("time" + std::to_string(i)), values[i]);
    }
}

TEST_F(SaveStoreTest, BoolArraysSurviveReopeningWithTheirLength) {
    std::vector<bool> mixed(48);
    for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = i % 3 == 0;
    const std::vector<std::vector<bool>> values{{}, {true}, {false, false}, mixed};
    for (std::size_t i = 0; i < values.size(); ++i) store->saveBoolArray("flags" + std::to_string(i), values[i]);
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(store->loadBoolArray("flags" + std::to_string(i)), values[i]);
}

TEST_F(SaveStoreTest, AbsentKeysGiveTheFallbackWithoutWarning) {
    LogRecorder log;
    EXPECT_FALSE(store->exists("tryCount"));
    EXPECT_EQ(store->loadInt("tryCount", 3), 3);
    EXPECT_EQ(store->loadInt("tryCount"), std::nullopt);
    EXPECT_EQ(store->loadFloat("BGMVol", 0.5f), 0.5f);
    EXPECT_TRUE(store->loadBool("isFirstName", true));
    EXPECT_EQ(store->loadString("USER_NAME", "请输入昵称"), "请输入昵称");
    EXPECT_EQ(store->loadTime("myTime", UtcTime{9ms}), UtcTime{9ms});
    EXPECT_EQ(store->loadTime("myTime"), std::nullopt);
    EXPECT_EQ(store->loadBoolArray("kisekae"), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveStoreTest, ASaveReplacesTheValueAndItsType) {
    store->saveInt("key", 1);
    store->saveString("key", "now a string");
    EXPECT_EQ(store->loadString("key", ""), "now a string");
    LogRecorder log;
    EXPECT_EQ(store->loadInt("key", -1), -1);
}

// Every loader meets a value saved as an integer; each must give its fallback and warn.
TEST_F(SaveStoreTest, LoadingAnotherTypeGivesTheFallbackAndWarns) {
    store->saveInt("highScore", 1200);
    struct Case {
        const char* loader;
        std::function<bool()> givesFallback;
    };
    const std::vector<Case> cases{
        {"float", [&] { return store->loadFloat("highScore", 0.25f) == 0.25f; }},
        {"bool", [&] { return store->loadBool("highScore", true); }},
        {"string", [&] { return store->loadString("highScore", "x") == "x"; }},
        {"time", [&] { return store->loadTime("highScore", UtcTime{3ms}) == UtcTime{3ms}; }},
        {"bool array", [&] { return !store->loadBoolArray("highScore"); }},
    };
    for (const Case& c : cases) {
        LogRecorder log;
        EXPECT_TRUE(c.givesFallback()) << c.loader;
        ASSERT_EQ(log.lines().size(), 1u) << c.loader;
        EXPECT_NE(log.lines()[0].find("highScore"), std::string::npos) << log.lines()[0];
    }
    EXPECT_TRUE(store->exists("highScore"));
    store->saveString("USER_NAME", "pip");
    LogRecorder log;
    EXPECT_EQ(store->loadInt("USER_NAME", 4), 4);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SaveStoreTest, NonFiniteFloatsGiveTheFallback) {
    const std::vector<float> values{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
    for (float value : values) {
        store->saveFloat("SEVol", value);
        LogRecorder log;
        EXPECT_EQ(store->loadFloat("SEVol", 0.5f), 0.5f) << value;
        EXPECT_EQ(log.lines().size(), 1u) << value;
    }
}

// Values edited in the file behind the store's back: each decodes as absent, with a warning.
TEST_F(SaveStoreTest, MalformedStoredValuesGiveTheFallbackAndWarn) {
    using FallsBack = std::function<bool(const SaveStore&, const std::string&)>;
    const FallsBack boolArray = [](const SaveStore& s, const std::string& k) { return !s.loadBoolArray(k); };
    const FallsBack boolean = [](const SaveStore& s, const std::string& k) { return s.loadBool(k, true); };
    const FallsBack integer = [](const SaveStore& s, const std::string& k) { return s.loadInt(k, -5) == -5; };
    const FallsBack real = [](const SaveStore& s, const std::string& k) { return s.loadFloat(k, 0.75f) == 0.75f; };
    const FallsBack text = [](const SaveStore& s, const std::string& k) { return s.loadString(k, "fb") == "fb"; };
    const FallsBack time = [](const SaveStore& s, const std::string& k) { return !s.loadTime(k); };
    struct Case {
        const char* type;
        const char* sqlValue;
        FallsBack fallsBack;
    };
    const std::vector<Case> cases{
        {"bool[]", "'01x1'", boolArray},  {"bool[]", "X'3031'", boolArray}, {"bool", "2", boolean},
        {"int", "4294967296", integer},   {"int", "'12'", integer},         {"float", "'0.5'", real},
        {"float", "NULL", real},          {"float", "1e300", real},         {"string", "'text, not bytes'", text},
        {"time", "1.5", time},
    };
    store.reset();
    for (std::size_t i = 0; i < cases.size(); ++i)
        rawSql(file(), "INSERT INTO save_values(key, type, value) VALUES('k" + std::to_string(i) + "', '" +
                           cases[i].type + "', " + cases[i].sqlValue + ")");
    reopen();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        LogRecorder log;
        EXPECT_TRUE(cases[i].fallsBack(*store, "k" + std::to_string(i))) << cases[i].type << " " << cases[i].sqlValue;
        EXPECT_EQ(log.lines().size(), 1u) << cases[i].type << " " << cases[i].sqlValue;
    }
}

TEST_F(SaveStoreTest, PreferencesAreSeparateFromSaveValuesAndPersist) {
    PreferenceStore& prefs = store->preferences();
    EXPECT_EQ(prefs.get("CUSTOM_ID_SAVE_KEY"), "");
    EXPECT_TRUE(prefs.set("CUSTOM_ID_SAVE_KEY", "0123456789abcdefghijklmnopqrstuv"));
    store->saveString("CUSTOM_ID_SAVE_KEY", "save value");
    reopen();
    EXPECT_EQ(store->preferences().get("CUSTOM_ID_SAVE_KEY"), "0123456789abcdefghijklmnopqrstuv");
    EXPECT_EQ(store->loadString("CUSTOM_ID_SAVE_KEY", ""), "save value");
    store->preferences().set("CUSTOM_ID_SAVE_KEY", std::string("a\0b", 3));
    EXPECT_EQ(store->preferences().get("CUSTOM_ID_SAVE_KEY"), std::string("a\0b", 3));
}

// A write the database refuses (here a trigger stands in for a full disk) is reported, not thrown.
TEST_F(SaveStoreTest, ARefusedWriteReturnsFalseAndLogsAnError) {
    store->saveInt("highScore", 100);
    rawSql(file(), "CREATE TRIGGER refuse BEFORE UPDATE ON save_values BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    LogRecorder log;
    EXPECT_FALSE(store->saveInt("highScore", 200));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("disk full"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(store->loadInt("highScore", 0), 100);
}

TEST_F(SaveStoreTest, TheFileUsesWriteAheadLogging) {
    EXPECT_EQ(rawSql(file(), "PRAGMA journal_mode"), "wal");
}

}  // namespace
}  // namespace bp
