// How storage is opened from a database URL. Each binary's opener knows the engines it links:
// the game's SQLite alone, the standalone server's SQLite and PostgreSQL.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/core/metrics.h"
#include "server/storage/sql.h"
#include "server/storage/storage.h"

namespace bp::server {

struct StorageOptions {
    std::size_t connections = 8;  // readers for SQLite, the pool for PostgreSQL
    // The most any storage call may take (also bounded by the request's RequestDeadline).
    std::chrono::milliseconds timeout{10000};
    Metrics* metrics = nullptr;  // where the storage reports; nowhere when null
    // PostgreSQL replicas for reads that tolerate staleness (pages, replays); none when empty.
    std::string readUrl{};
    // A replica further behind than this is not read (the primary answers instead).
    std::chrono::milliseconds readStaleness{500};
    // The replicas of readUrl are synchronous standbys that apply each commit before it is
    // acknowledged: reads that must see every acknowledged write go there too.
    bool readSynchronous = false;
};

// The read database of StorageOptions::readUrl cannot be reached at start.
class ReadDatabaseError : public StorageError {
public:
    using StorageError::StorageError;
};

// nullptr with the reason in `error` (which never repeats a password from the URL).
using StorageOpener =
    std::function<std::unique_ptr<Storage>(const std::string& url, const StorageOptions& options, std::string& error)>;

// The SQL storage over the engine `startEngine` makes with the storage's metrics; nullptr with
// the reason in `error` when it throws, naming the database of `url` (or the read database)
// without its password.
std::unique_ptr<Storage> openSqlStorage(const std::string& url, const StorageOptions& options, std::string& error,
                                        const std::function<std::unique_ptr<SqlEngine>(const StorageMetrics&)>& startEngine);

}  // namespace bp::server
