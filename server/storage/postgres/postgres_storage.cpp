#include "server/storage/postgres/postgres_storage.h"

#include "server/storage/postgres/postgres_engine.h"

namespace bp::server {

bool isPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> openPostgresStorage(const std::string& url, const StorageOptions& options, std::string& error) {
    if (!isPostgresUrl(url)) {
        error = "the database must be postgresql://...";
        return nullptr;
    }
    return openSqlStorage(url, options, error, [&](const StorageMetrics& metrics) {
        return std::make_unique<PostgresEngine>(PostgresOptions{url, options.connections, options.timeout, &metrics,
                                                                options.readUrl, options.readStaleness,
                                                                options.readSynchronous});
    });
}

}  // namespace bp::server
