// Opens the storage named by a database URL: "sqlite:PATH" or "postgresql://...".
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "server/storage/storage.h"

namespace bp::server {

struct StorageOptions {
    std::size_t connections = 8;  // readers for SQLite, the pool for PostgreSQL
    std::chrono::milliseconds timeout{10000};
};

// nullptr with the reason in `error` (which never repeats a password from the URL).
std::unique_ptr<Storage> openStorage(const std::string& url, const StorageOptions& options, std::string& error);

bool isPostgresUrl(const std::string& url);

}  // namespace bp::server
