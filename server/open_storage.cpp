// Storage selection by URL scheme.
#include "server/open_storage.h"

#include "server/storage/database_url.h"
#include "server/storage/postgres/postgres_storage.h"
#include "server/storage/sqlite/sqlite_storage.h"

namespace bp::server {

std::unique_ptr<Storage> openStorage(const std::string& url, const StorageOptions& options, std::string& error) {
    if (!options.readUrl.empty() && (!isPostgresUrl(url) || !isPostgresUrl(options.readUrl))) {
        error = "the read database must be postgresql://... beside a PostgreSQL database, got " +
                redactedDatabaseUrl(options.readUrl);
        return nullptr;
    }
    if (isPostgresUrl(url)) return openPostgresStorage(url, options, error);
    if (isSqliteUrl(url)) return openSqliteStorage(url, options, error);
    error = "the database must be sqlite:PATH or postgresql://..., got " + redactedDatabaseUrl(url);
    return nullptr;
}

}  // namespace bp::server
