/*
 * Resolves two candidate folder pairs against the binary's folder and takes the one whose content
 * and assets are both directories, the installed pair winning when both or neither qualify.
 */
#include "app/data_folders.h"

#include <system_error>

namespace bp {

DataFolders findDataFolders(const std::filesystem::path& binaryDir, const std::filesystem::path& installed,
                            const DataFolders& buildTree) {
    const std::filesystem::path shared = (binaryDir / installed).lexically_normal();
    const DataFolders installedFolders{shared / "data", shared / "assets"};
    const DataFolders buildFolders{(binaryDir / buildTree.content).lexically_normal(),
                                   (binaryDir / buildTree.assets).lexically_normal()};
    const auto present = [](const DataFolders& folders) {
        // The overloads taking an error_code return false on failure instead of throwing, so an
        // unreadable path counts as absent.
        std::error_code error;
        return std::filesystem::is_directory(folders.content, error) && std::filesystem::is_directory(folders.assets, error);
    };
    // With neither there, the installed folders are the ones an error should name.
    return present(installedFolders) || !present(buildFolders) ? installedFolders : buildFolders;
}

std::filesystem::path runningBinaryDir() {
    std::error_code error;
    // This link is Linux's name for the running executable; if it cannot be read, the result is an
    // empty path.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : binary.parent_path();
}

}  // namespace bp
