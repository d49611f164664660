// The standalone server's storage: SQLite or PostgreSQL, chosen by the database URL's scheme.
#pragma once

#include <memory>
#include <string>

#include "server/storage/storage_opener.h"

namespace bp::server {

// A StorageOpener for "sqlite:PATH" and "postgresql://..." URLs.
std::unique_ptr<Storage> openStorage(const std::string& url, const StorageOptions& options, std::string& error);

}  // namespace bp::server
