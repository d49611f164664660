// Opens the storage named by a database URL: "sqlite:PATH" or "postgresql://...".
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/storage/storage.h"

namespace prometheus {
class Registry;
}

namespace bp::server {

struct StorageOptions {
    std::size_t connections = 8;  // readers for SQLite, the pool for PostgreSQL
    // The most any storage call may take (also bounded by the request's RequestDeadline).
    std::chrono::milliseconds timeout{10000};
    prometheus::Registry* metrics = nullptr;  // where the storage registers its metrics; none when null
};

// PostgreSQL replicas for reads that tolerate staleness.
struct ReadDatabaseOptions {
    std::string url;  // none when empty
    // A replica further behind than this is not read (the primary answers instead).
    std::chrono::milliseconds staleness{500};
};

// nullptr with the reason in `error` (which never repeats a password from either URL).
std::unique_ptr<Storage> openStorage(const std::string& url, const StorageOptions& options, std::string& error,
                                     const ReadDatabaseOptions& reads = {});

bool isPostgresUrl(const std::string& url);

}  // namespace bp::server
