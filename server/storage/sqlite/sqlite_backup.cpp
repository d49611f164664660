// The copy goes to DESTINATION.partial beside the destination, is synced, then renamed.
#include "server/storage/sqlite/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace bp::server {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

Database open(const std::string& path, int flags, std::string& error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        error = path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    // A writer's commit holds the database only briefly; wait for it rather than fail.
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

bool synced(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool copyIsWhole(sqlite3* copy, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(copy, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(copy);
        return false;
    }
    const bool ok = sqlite3_step(statement) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
    if (!ok) error = "the copy failed its integrity check";
    sqlite3_finalize(statement);
    return ok;
}

}  // namespace

bool backupSqliteDatabase(const std::string& source, const std::string& destination, std::string& error) {
    if (!std::filesystem::exists(source)) {
        error = source + ": no such database";
        return false;
    }
    const std::string partial = destination + ".partial";
    std::filesystem::remove(partial);
    {
        const Database from = open(source, SQLITE_OPEN_READONLY, error);
        if (!from) return false;
        const Database to = open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!to) return false;
        sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup) {
            error = sqlite3_errmsg(to.get());
            return false;
        }
        // All pages in one step: one read transaction, so one moment of the database.
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            error = std::string("backup: ") + sqlite3_errstr(rc);
            std::filesystem::remove(partial);
            return false;
        }
        if (!copyIsWhole(to.get(), error)) {
            std::filesystem::remove(partial);
            return false;
        }
    }
    if (!synced(partial) || std::rename(partial.c_str(), destination.c_str()) != 0) {
        error = destination + ": cannot write the copy";
        std::filesystem::remove(partial);
        return false;
    }
    const auto folder = std::filesystem::absolute(destination).parent_path();
    synced(folder.string());
    return true;
}

}  // namespace bp::server
