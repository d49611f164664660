// Finding the game's tables and pictures from its binary: an installed or moved tree uses its
// own shared data folder, a build tree its sources and generated assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/data_folders.h"

namespace bp {
namespace {

namespace fs = std::filesystem;

const fs::path kInstalled = "../share/games/bobblepip";
const DataFolders kBuildTree{"../../../data", "../assets"};

class DataFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        // One folder per case and process: cases run in parallel, other trees' runs too.
        root_ = fs::path(testing::TempDir()) /
                ("data_folders_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(::getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path make(const fs::path& relative) {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }
    fs::path root_;
};

TEST_F(DataFoldersTest, AnInstalledTreeUsesItsSharedDataFolderWhereverItLies) {
    for (const char* prefix : {"usr", "opt/elsewhere/moved"}) {
        const fs::path games = make(fs::path(prefix) / "games");
        make(fs::path(prefix) / "share/games/bobblepip/data");
        make(fs::path(prefix) / "share/games/bobblepip/assets");
        const DataFolders found = findDataFolders(games, kInstalled, kBuildTree);
        EXPECT_EQ(found.content, root_ / prefix / "share/games/bobblepip/data") << prefix;
        EXPECT_EQ(found.assets, root_ / prefix / "share/games/bobblepip/assets") << prefix;
    }
}

TEST_F(DataFoldersTest, ABuildTreeUsesItsSourcesAndGeneratedAssets) {
    const fs::path app = make("src/build/release/app");
    make("src/data");
    make("src/build/release/assets");
    make("src/build/release/share/games/bobblepip/data");  // no assets/ beside it
    const DataFolders found = findDataFolders(app, kInstalled, kBuildTree);
    EXPECT_EQ(found.content, root_ / "src/data");
    EXPECT_EQ(found.assets, root_ / "src/build/release/assets");
}

TEST_F(DataFoldersTest, WithNeitherThereTheInstalledFoldersAreNamed) {
    const fs::path games = make("usr/games");
    make("usr/share/games/bobblepip/assets");  // its data/ is gone
    const DataFolders found = findDataFolders(games, kInstalled, kBuildTree);
    EXPECT_EQ(found.content, root_ / "usr/share/games/bobblepip/data");
    EXPECT_EQ(found.assets, root_ / "usr/share/games/bobblepip/assets");
}

TEST(RunningBinaryDir, IsTheFolderOfThisTestBinary) {
    const fs::path dir = runningBinaryDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::exists(dir / fs::read_symlink("/proc/self/exe").filename()));
}

}  // namespace
}  // namespace bp
