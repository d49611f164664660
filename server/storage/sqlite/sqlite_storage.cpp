#include "server/storage/sqlite/sqlite_storage.h"

#include <filesystem>

#include "server/storage/sqlite/sqlite_engine.h"

namespace bp::server {

namespace {

constexpr std::string_view kScheme = "sqlite:";

}  // namespace

bool isSqliteUrl(const std::string& url) { return url.rfind(kScheme, 0) == 0 && url.size() > kScheme.size(); }

std::unique_ptr<Storage> openSqliteStorage(const std::string& url, const StorageOptions& options, std::string& error) {
    if (!isSqliteUrl(url)) {
        error = "the database must be sqlite:PATH";
        return nullptr;
    }
    const std::string path = url.substr(kScheme.size());
    return openSqlStorage(url, options, error, [&](const StorageMetrics& metrics) {
        // A "file:" URI names its own place (and may choose a VFS); a plain path gets its folder.
        if (path.rfind("file:", 0) != 0 && std::filesystem::path(path).has_parent_path())
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return std::make_unique<SqliteEngine>(path, SqliteOptions{options.connections, options.timeout, &metrics});
    });
}

}  // namespace bp::server
