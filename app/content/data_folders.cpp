/*
 * Locates the content and asset folders relative to the binary, preferring an installed layout
 * over the build tree.
 */
#include "app/content/data_folders.h"

#include <system_error>

namespace bp::content {

DataFolders findDataFolders(const std::filesystem::path& binaryDir, const std::filesystem::path& installed,
                            const DataFolders& buildTree) {
    const std::filesystem::path shared = (binaryDir / installed).lexically_normal();
    std::error_code error;
    // Both folders must exist, so the two layouts are never mixed. The error_code overloads make a
    // failed lookup count as absent instead of throwing.
    if (std::filesystem::is_directory(shared / "data", error) && std::filesystem::is_directory(shared / "assets", error))
        return {shared / "data", shared / "assets"};
    return {(binaryDir / buildTree.content).lexically_normal(), (binaryDir / buildTree.assets).lexically_normal()};
}

// Gives an empty path when the link cannot be read.
std::filesystem::path runningBinaryDir() {
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : binary.parent_path();
}

}  // namespace bp::content
