// Where the game reads its content tables and its generated pictures and sounds: the shared
// data folder beside the running binary (installed, unpacked or moved anywhere), else the
// build tree the binary was built in.
#pragma once

#include <filesystem>

namespace bp {

struct DataFolders {
    std::filesystem::path content;  // the tables of data/
    std::filesystem::path assets;   // the generated pictures and sounds
};

// `installed` is the shared data folder relative to the binary's folder, holding "data" and
// "assets"; when it is not there but `buildTree` (relative to the binary's folder) is, that.
DataFolders findDataFolders(const std::filesystem::path& binaryDir, const std::filesystem::path& installed,
                            const DataFolders& buildTree);

// The folder of the running program's binary, symbolic links resolved; empty when unknown.
std::filesystem::path runningBinaryDir();

}  // namespace bp
