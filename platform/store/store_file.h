// Opening the save database file: created when missing, moved aside and replaced when
// damaged, refused with an error naming the path when it cannot be written.
#pragma once

#include "platform/store/sqlite.h"

#include <filesystem>
#include <string>

namespace bp::store {

// An open connection in WAL mode with the store's tables in place, or a closed connection
// with `error` set to a one-line reason that names the path.
sqlite::Connection openStoreFile(const std::filesystem::path& file, std::string& error);

}  // namespace bp::store
