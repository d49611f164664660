// A consistent copy of a live SQLite database, taken while the server keeps writing.
#pragma once

#include <string>

namespace bp::server {

// Copies the database at `source` to `destination` with SQLite's online backup API in one
// read transaction (in WAL mode writers go on meanwhile), checks the copy's integrity and
// moves it into place only then, so `destination` is either the old file or a whole copy.
// False with the reason in `error`.
bool backupSqliteDatabase(const std::string& source, const std::string& destination, std::string& error);

}  // namespace bp::server
