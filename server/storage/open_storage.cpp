// Storage selection by URL scheme.
#include "server/storage/open_storage.h"

#include <filesystem>

#include "server/storage/postgres_engine.h"
#include "server/storage/sql_storage.h"
#include "server/storage/sqlite_engine.h"

namespace bp::server {

bool isPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> openStorage(const std::string& url, const StorageOptions& options, std::string& error) {
    try {
        if (isPostgresUrl(url)) {
            return std::make_unique<SqlStorage>(
                std::make_unique<PostgresEngine>(PostgresOptions{url, options.connections, options.timeout}));
        }
        if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) {
            const std::filesystem::path path = url.substr(7);
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
            return std::make_unique<SqlStorage>(
                std::make_unique<SqliteEngine>(path.string(), SqliteOptions{options.connections, options.timeout}));
        }
        error = "the database must be sqlite:PATH or postgresql://...";
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

}  // namespace bp::server
