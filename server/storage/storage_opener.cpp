// The part of opening storage that every engine shares.
#include "server/storage/storage_opener.h"

#include "server/storage/database_url.h"
#include "server/storage/sql_storage.h"

namespace bp::server {

std::unique_ptr<Storage> openSqlStorage(const std::string& url, const StorageOptions& options, std::string& error,
                                        const std::function<std::unique_ptr<SqlEngine>(const StorageMetrics&)>& startEngine) {
    try {
        auto metrics = std::make_unique<StorageMetrics>(options.metrics);
        auto engine = startEngine(*metrics);
        return std::make_unique<SqlStorage>(std::move(engine), std::move(metrics));
    } catch (const ReadDatabaseError& e) {
        error = "cannot open the read database " + redactedDatabaseUrl(options.readUrl) + ": " +
                withoutPasswordOf(e.what(), options.readUrl);
    } catch (const std::exception& e) {
        error = "cannot open the database " + redactedDatabaseUrl(url) + ": " + withoutPasswordOf(e.what(), url);
    }
    return nullptr;
}

}  // namespace bp::server
