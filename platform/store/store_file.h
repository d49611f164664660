// Opening the save database file: created when missing, moved aside and replaced when
// damaged (with every row that can still be read copied into the new file), refused with an
// error naming the path when it cannot be written.
#pragma once

#include "platform/store/sqlite.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace bp::store {

// A damaged file that was moved aside, and how many of its rows were read back from it.
struct Recovery {
    std::filesystem::path aside;
    std::size_t values = 0;
    std::size_t preferences = 0;
};

// An open connection in WAL mode with the store's tables in place, or a closed connection
// with `error` set to a one-line reason that names the path. `recovery` is set when the file
// was damaged.
sqlite::Connection openStoreFile(const std::filesystem::path& file, std::string& error,
                                 std::optional<Recovery>& recovery);

}  // namespace bp::store
