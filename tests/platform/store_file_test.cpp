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

// Collects the damaged files that were set aside, one entry per file. A log or shared-memory
// companion moved along with a database carries the same prefix, so the suffix checks keep it from
// being counted as a second damaged file.
std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("save.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// Opens the store with stderr captured, so the expected complaint stays out of the test output and
// can be handed to the caller through `stderrText`.
std::unique_ptr<SaveStore> openQuietly(const fs::path& file, std::string& error, std::string* stderrText = nullptr) {
    ::testing::internal::CaptureStderr();
    auto store = SaveStore::open(file, error);
    // Runs whether or not the open succeeded: googletest allows one stderr capture at a time, so
    // an unfinished one would abort the next call.
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (stderrText) *stderrText = text;
    return store;
}

// Repeatable filler with byte values 0 to 250, starting 13, 151. A shorter result is a prefix of a
// longer one, so two of them differ by length alone.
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
        // The values alone take 300 * 40 = 12,000 bytes, so the file reaches past the second
        // 4096-byte page. The store is destroyed with this block, before its file is read.
        for (int i = 0; i < 300; ++i) store->saveString("key" + std::to_string(i), std::string(40, 'x'));
    }
    std::string bytes = readBytes(donor);
    const std::size_t pageSize = 4096;
    // Overwrites bytes 4096 to 8191, the second page. The first page, with the database header,
    // stays intact, so the header alone does not reveal the damage.
    for (std::size_t i = pageSize; i < 2 * pageSize; ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

TEST(StoreFileTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The header text needs its explicit length of 16: built from the bare literal, the string
    // would stop before the zero byte that belongs to the header. With 4080 bytes of filler it
    // makes 4096.
    const std::vector<Case> cases{
        {"random bytes", garbage(8192)},
        {"a short text", "hello, not a database"},
        {"a database header over garbage", std::string("SQLite format 3\0", 16) + garbage(4080)},
        {"a store with a damaged page", storeWithDamagedPage(dir)},
    };
    for (const Case& c : cases) {
        // A folder per case, so that the count of set-aside files below covers this case only.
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

        // The donor store held `key0`, so for the damaged page this shows that the replacement
        // starts empty rather than with salvaged rows.
        EXPECT_FALSE(store->exists("key0")) << c.what;
        store->saveInt("tryCount", 3);
        EXPECT_EQ(store->loadInt("tryCount", 0), 3) << c.what;
    }
}

TEST(StoreFileTest, ASecondDamageInTheSameSecondGetsItsOwnAsideName) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    // The store returned in each round is a temporary, destroyed before the next round overwrites
    // the file.
    for (const std::string& bytes : {garbage(100), garbage(200)}) {
        writeBytes(file, bytes);
        std::string error;
        ASSERT_TRUE(openQuietly(file, error)) << error;
    }
    const std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    // The sizes tell which damage each file holds; they are sorted because name order need not
    // follow the order of damage.
    std::vector<std::size_t> sizes{readBytes(aside[0]).size(), readBytes(aside[1]).size()};
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 200}));
}

TEST(StoreFileTest, TheLogOfADamagedFileTravelsWithIt) {
    TempDir dir;
    const fs::path file = dir / "save.db";
    writeBytes(file, garbage(4096));
    // Left behind, this log would lie beside the fresh database under the very name SQLite looks
    // for.
    writeBytes(dir / "save.db-wal", "stale log");
    std::string error;
    auto store = openQuietly(file, error);
    ASSERT_TRUE(store) << error;
    const std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    fs::path movedLog = aside[0];
    // `+=` appends to the file name itself, where `/=` would add a path component.
    movedLog += "-wal";
    EXPECT_EQ(readBytes(movedLog), "stale log");
}

TEST(StoreFileTest, UnusableLocationsAreReportedWithTheirPath) {
    TempDir dir;
    writeBytes(dir / "plain-file", "x");
    fs::create_directory(dir / "folder.db");
    // In the first path a regular file stands where a folder is needed; in the second the database
    // path is itself a folder.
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
    // Creates a healthy SQLite file whose only table was not made by the store.
    rawSql(file, "CREATE TABLE save_values(name TEXT)");
    std::string error;
    EXPECT_FALSE(SaveStore::open(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    // Still one schema entry: the refused open added no tables of its own.
    EXPECT_EQ(rawSql(file, "SELECT count(*) FROM sqlite_schema"), "1");
}

}  // namespace
}  // namespace bp
