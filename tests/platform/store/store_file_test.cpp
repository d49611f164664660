// Opening the save file: damaged files are kept aside and replaced, unusable locations are
// reported with their path, and a foreign database is refused rather than moved.
#include "platform/store/save_store.h"

#include "store_test_support.h"

#include <gtest/gtest.h>

namespace bp {
namespace {

namespace fs = std::filesystem;
using testing_support::rawSql;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("save.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::unique_ptr<SaveStore> openQuietly(const fs::path& file, std::string& error, std::string* stderrText = nullptr) {
    ::testing::internal::CaptureStderr();
    auto store = SaveStore::open(file, error);
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (stderrText) *stderrText = text;
    return store;
}

std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    return bytes;
}

// A real store file whose first table page has been overwritten.
std::string storeWithDamagedPage(const TempDir& dir) {
    const fs::path donor = dir / "donor.db";
    {
        std::string error;
        auto store = SaveStore::open(donor, error);
        for (int i = 0; i < 300; ++i) store->saveString("key" + std::to_string(i), std::string(40, 'x'));
    }
    std::string bytes = readBytes(donor);
    const std::size_t pageSize = 4096;
    for (std::size_t i = pageSize; i < 2 * pageSize; ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

TEST(StoreFileTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"random bytes", garbage(8192)},
        {"a short text", "hello, not a database"},
        {"a database header over garbage", std::string("SQLite format 3\0", 16) + garbage(4080)},
        {"a store with a damaged page", storeWithDamagedPage(dir)},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        const fs::path file = caseDir / "save.db";
        writeBytes(file, c.bytes);

        std::string error, note;
        auto store = openQuietly(file, error, &note);
        ASSERT_TRUE(store) << c.what << ": " << error;

        const std::vector<fs::path> aside = asideFiles(caseDir.path());
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(readBytes(aside[0]), c.bytes) << c.what;
        EXPECT_NE(note.find(file.string()), std::string::npos) << note;
        EXPECT_NE(note.find(aside[0].string()), std::string::npos) << note;
        EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1) << note;

        EXPECT_FALSE(store->exists("key0")) << c.what;
        EXPECT_TRUE(store->damageToReport()) << c.what;
        store->saveInt("tryCount", 3);
        EXPECT_EQ(store->loadInt("tryCount", 0), 3) << c.what;
    }
}

// A closed store (everything folded into the file) with an account, a name, a best score and
// enough other values to fill several pages.
struct PlayedStore {
    static constexpr const char* kCustomId = "0123456789abcdefghijklmnopqrstuv";
    std::string bytes;
    std::size_t valuesPage = 0, preferencesPage = 0;  // 1-based page numbers of the tables' roots
};

PlayedStore playedStore(const TempDir& dir) {
    const fs::path donor = dir / "played.db";
    {
        std::string error;
        auto store = SaveStore::open(donor, error);
        store->preferences().set("CUSTOM_ID_SAVE_KEY", PlayedStore::kCustomId);
        store->saveString("USER_NAME", "Mika");
        store->saveInt("highScore", 4321);
        for (int i = 0; i < 200; ++i) store->saveString("key" + std::to_string(i), std::string(40, 'x'));
    }
    const auto page = [&](const char* table) {
        return static_cast<std::size_t>(
            std::stoul(rawSql(donor, std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + table + "'")));
    };
    return {readBytes(donor), page("save_values"), page("preferences")};
}

std::string withGarbagePage(std::string bytes, std::size_t page) {
    constexpr std::size_t kPageSize = 4096;
    for (std::size_t i = (page - 1) * kPageSize; i < page * kPageSize && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

// The account's custom ID is the one value that cannot be made again: whatever still reads of
// a damaged file goes into the fresh one, and the file set aside stays as it was found.
TEST(StoreFileTest, WhatADamagedFileStillHoldsIsKeptTheAccountAboveAll) {
    TempDir dir;
    const PlayedStore played = playedStore(dir);
    ASSERT_GE(played.bytes.size(), 8 * 4096u);
    struct Case {
        const char* what;
        std::string bytes;
        bool valuesKept;
    };
    const std::vector<Case> cases{
        {"truncated past the tables' roots", played.bytes.substr(0, std::max(played.valuesPage, played.preferencesPage) * 4096 + 100), false},
        {"garbage over the values' root page", withGarbagePage(played.bytes, played.valuesPage), false},
        {"garbage over the last page", withGarbagePage(played.bytes, played.bytes.size() / 4096), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        const fs::path file = caseDir / "save.db";
        writeBytes(file, c.bytes);
        std::string error, note;
        auto store = openQuietly(file, error, &note);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(asideFiles(caseDir.path()).size(), 1u) << "the damage was noticed";
        EXPECT_EQ(readBytes(asideFiles(caseDir.path())[0]), c.bytes);
        EXPECT_TRUE(store->damageToReport());
        EXPECT_EQ(store->preferences().get("CUSTOM_ID_SAVE_KEY"), PlayedStore::kCustomId);
        EXPECT_NE(note.find("1 preferences that could still be read"), std::string::npos) << note;
        if (c.valuesKept) {
            EXPECT_EQ(store->loadString("USER_NAME", ""), "Mika");
            EXPECT_EQ(store->loadInt("highScore", 0), 4321);
        }
        EXPECT_TRUE(store->saveInt("tryCount", 3));
        EXPECT_EQ(store->loadInt("tryCount", 0), 3);
    }
}

TEST(StoreFileTest, ASecondDamageInTheSameSecondGetsItsOwnAsideName) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    for (const std::string& bytes : {garbage(100), garbage(200)}) {
        writeBytes(file, bytes);
        std::string error;
        ASSERT_TRUE(openQuietly(file, error)) << error;
    }
    const std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::size_t> sizes{readBytes(aside[0]).size(), readBytes(aside[1]).size()};
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 200}));
}

TEST(StoreFileTest, TheLogOfADamagedFileTravelsWithIt) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    writeBytes(file, garbage(4096));
    writeBytes(dir / "save.db-wal", "stale log");
    std::string error;
    auto store = openQuietly(file, error);
    ASSERT_TRUE(store) << error;
    const std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    fs::path movedLog = aside[0];
    movedLog += "-wal";
    EXPECT_EQ(readBytes(movedLog), "stale log");
}

TEST(StoreFileTest, UnusableLocationsAreReportedWithTheirPath) {
    TempDir dir;
    writeBytes(dir / "plain-file", "x");
    fs::create_directory(dir / "folder.db");
    const std::vector<fs::path> files{dir / "plain-file" / "save.db", dir / "folder.db"};
    for (const fs::path& file : files) {
        std::string error;
        EXPECT_FALSE(SaveStore::open(file, error)) << file;
        EXPECT_NE(error.find(file.parent_path().string()), std::string::npos) << error;
    }
}

TEST(StoreFileTest, AMissingFolderIsCreated) {
    TempDir dir;
    const fs::path file = dir / "xdg" / "bobblepip" / "save.db";
    std::string error;
    auto store = SaveStore::open(file, error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->saveBool("isFirstName", true));
    EXPECT_TRUE(fs::exists(file));
}

TEST(StoreFileTest, AForeignDatabaseIsRefusedAndLeftInPlace) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    rawSql(file, "CREATE TABLE save_values(name TEXT)");
    std::string error;
    EXPECT_FALSE(SaveStore::open(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << "the way out: " << error;
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    EXPECT_EQ(rawSql(file, "SELECT count(*) FROM sqlite_schema"), "1");
}

}  // namespace
}  // namespace bp
