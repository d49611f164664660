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
};

// nullptr with the reason in `error` (which never repeats a password from the URL).
using StorageOpener =
    std::function<std::unique_ptr<Storage>(const std::string& url, const StorageOptions& options, std::string& error)>;

// The SQL storage over the engine `startEngine` makes with the storage's metrics; nullptr with
// the reason in `error` when it throws.
std::unique_ptr<Storage> openSqlStorage(const StorageOptions& options, std::string& error,
                                        const std::function<std::unique_ptr<SqlEngine>(const StorageMetrics&)>& startEngine);

}  // namespace bp::server
