// Storage selection by URL scheme.
#include "server/storage/open_storage.h"

#include <filesystem>

#include "server/storage/database_url.h"
#include "server/storage/postgres_engine.h"
#include "server/storage/sql_storage.h"
#include "server/storage/sqlite_engine.h"

namespace bp::server {

bool isPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> openStorage(const std::string& url, const StorageOptions& options, std::string& error,
                                     const ReadDatabaseOptions& reads) {
    if (!reads.url.empty() && (!isPostgresUrl(url) || !isPostgresUrl(reads.url))) {
        error = "the read database must be postgresql://... beside a PostgreSQL database, got " +
                redactedDatabaseUrl(reads.url);
        return nullptr;
    }
    try {
        auto metrics = std::make_unique<StorageMetrics>(options.metrics);
        if (isPostgresUrl(url)) {
            auto engine = std::make_unique<PostgresEngine>(PostgresOptions{
                url, options.connections, options.timeout, metrics.get(), reads.url, reads.staleness});
            return std::make_unique<SqlStorage>(std::move(engine), std::move(metrics));
        }
        if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) {
            const std::string path = url.substr(7);
            // A "file:" URI names its own place (and may choose a VFS); a plain path gets its folder.
            if (path.rfind("file:", 0) != 0 && std::filesystem::path(path).has_parent_path())
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            auto engine = std::make_unique<SqliteEngine>(path, SqliteOptions{options.connections, options.timeout, metrics.get()});
            return std::make_unique<SqlStorage>(std::move(engine), std::move(metrics));
        }
        error = "the database must be sqlite:PATH or postgresql://..., got " + redactedDatabaseUrl(url);
    } catch (const ReadDatabaseError& e) {
        error = "cannot open the read database " + redactedDatabaseUrl(reads.url) + ": " +
                withoutPasswordOf(e.what(), reads.url);
    } catch (const std::exception& e) {
        error = "cannot open the database " + redactedDatabaseUrl(url) + ": " + withoutPasswordOf(e.what(), url);
    }
    return nullptr;
}

}  // namespace bp::server
