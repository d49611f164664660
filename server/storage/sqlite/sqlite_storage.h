// Storage on SQLite, from a "sqlite:PATH" URL: all the embedded service opens.
#pragma once

#include <memory>
#include <string>

#include "server/storage/storage_opener.h"

namespace bp::server {

bool isSqliteUrl(const std::string& url);

// A StorageOpener that knows "sqlite:" URLs only.
std::unique_ptr<Storage> openSqliteStorage(const std::string& url, const StorageOptions& options, std::string& error);

}  // namespace bp::server
