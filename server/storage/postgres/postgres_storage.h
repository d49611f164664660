// Storage on PostgreSQL, from a "postgresql://" (or "postgres://") URL.
#pragma once

#include <memory>
#include <string>

#include "server/storage/storage_opener.h"

namespace bp::server {

bool isPostgresUrl(const std::string& url);

// A StorageOpener that knows PostgreSQL URLs only.
std::unique_ptr<Storage> openPostgresStorage(const std::string& url, const StorageOptions& options, std::string& error);

}  // namespace bp::server
