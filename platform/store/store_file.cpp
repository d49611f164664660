// Opening the save database file, with recovery from damaged files.
#include "platform/store/store_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <system_error>

namespace bp::store {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;
// SQLite keeps a database's pending writes and their index beside it; they travel with it.
constexpr const char* kSidecarSuffixes[] = {"-wal", "-shm"};

// Marks the file as ours, so that a database of another program is refused, never moved.
constexpr std::int32_t kApplicationId = 0x42504950;  // "BPIP"

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS save_values (
    key   TEXT PRIMARY KEY NOT NULL,
    type  TEXT NOT NULL,
    value ANY
) STRICT;
CREATE TABLE IF NOT EXISTS preferences (
    key   TEXT PRIMARY KEY NOT NULL,
    value BLOB NOT NULL
) STRICT;
)sql";

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

bool existsQuietly(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

struct Damage {
    std::string reason;
};

// SQLite reports integrity problems one per line; the note on stderr stays on one line.
std::string oneLine(std::string text) {
    constexpr std::size_t kMaxLength = 200;
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > kMaxLength) text = text.substr(0, kMaxLength) + "...";
    return text;
}

bool isForeign(sqlite::Connection& db, std::string& why) {
    const auto tables = db.queryText("SELECT count(*) FROM sqlite_schema", why);
    const auto id = db.queryText("PRAGMA application_id", why);
    return tables && id && *tables != "0" && *id != std::to_string(kApplicationId);
}

// Looks at an existing file without changing it. Returns the damage found, nothing when the
// file is a sound database, and sets `error` when the file cannot be examined at all (then it
// must not be touched: a locked or unreadable file is not a damaged one).
std::optional<Damage> inspect(const fs::path& file, std::string& error) {
    sqlite::Connection db;
    if (!db.open(file.string(), SQLITE_OPEN_READWRITE, error)) {
        error = "cannot open the save file \"" + file.string() + "\": " + error;
        return std::nullopt;
    }
    // Closing must not fold the pending log into a file that may be damaged.
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);

    std::string why;
    const std::optional<std::string> verdict = db.queryText("PRAGMA integrity_check", why);
    if (verdict && *verdict != "ok") return Damage{"integrity check: " + oneLine(*verdict)};
    if (verdict) {
        if (isForeign(db, why))
            error = "\"" + file.string() +
                    "\" is not a save file of this game; it was left untouched (move it elsewhere to start a new "
                    "save there, or start the game with --data-dir naming another folder)";
        return std::nullopt;
    }
    const int code = db.lastErrorCode();
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return Damage{why};
    error = "cannot read the save file \"" + file.string() + "\": " + why;
    return std::nullopt;
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return text;
}

// A name beside `file` that neither it nor its sidecars would overwrite.
fs::path freeAsideName(const fs::path& file) {
    const fs::path stamped = withSuffix(file, ".corrupt-" + utcStamp());
    auto taken = [](const fs::path& candidate) {
        if (existsQuietly(candidate)) return true;
        for (const char* suffix : kSidecarSuffixes)
            if (existsQuietly(withSuffix(candidate, suffix))) return true;
        return false;
    };
    fs::path candidate = stamped;
    for (int n = 2; taken(candidate); ++n) candidate = withSuffix(stamped, "-" + std::to_string(n));
    return candidate;
}

// Renames the file and its sidecars to `aside`; a stale log left behind would be replayed
// into the fresh database.
bool moveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        error = "cannot move the damaged save file \"" + file.string() + "\" to \"" + aside.string() + "\": " +
                ec.message();
        return false;
    }
    for (const char* suffix : kSidecarSuffixes) {
        const fs::path sidecar = withSuffix(file, suffix);
        if (!existsQuietly(sidecar)) continue;
        fs::rename(sidecar, withSuffix(aside, suffix), ec);
        if (ec) {
            error = "cannot move \"" + sidecar.string() + "\" beside the damaged save: " + ec.message();
            return false;
        }
    }
    return true;
}

bool ensureParentFolder(const fs::path& file, std::string& error) {
    const fs::path parent = file.parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (!ec && fs::is_directory(parent, ec)) return true;
    error = "cannot create the save folder \"" + parent.string() + "\": " +
            (ec ? ec.message() : std::string("not a directory"));
    return false;
}

// Moves a damaged file aside; `damage` tells why, `aside` where to.
bool setAsideIfDamaged(const fs::path& file, std::string& error, std::optional<Damage>& damage, fs::path& aside) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    if (!fs::is_regular_file(file, ec)) {
        error = "the save file \"" + file.string() + "\" is not a regular file";
        return false;
    }
    damage = inspect(file, error);
    if (!error.empty()) return false;
    if (!damage) return true;
    aside = freeAsideName(file);
    return moveAside(file, aside, error);
}

// The rowids of `table` that a scan reaches, from both ends: a damaged page stops a scan, so
// the rows past it are reached from the other end. The table itself, not its key index,
// which may be the part that is lost.
std::set<std::int64_t> reachableRows(sqlite::Connection& db, const std::string& table) {
    std::set<std::int64_t> rows;
    for (const char* order : {"ASC", "DESC"}) {
        sqlite::Statement scan(db.handle(), "SELECT rowid FROM damaged." + table + " NOT INDEXED ORDER BY rowid " + order);
        if (!scan.valid()) return rows;
        while (scan.step() == SQLITE_ROW) rows.insert(scan.columnInt(0));
    }
    return rows;
}

// Copies each readable row on its own, so an unreadable one costs only itself.
std::size_t copyReadableRows(sqlite::Connection& db, const std::string& table, const std::string& columns) {
    std::size_t copied = 0;
    for (const std::int64_t row : reachableRows(db, table)) {
        sqlite::Statement copy(db.handle(), "INSERT OR REPLACE INTO main." + table + "(" + columns + ") SELECT " +
                                                columns + " FROM damaged." + table + " WHERE rowid = ?1");
        if (!copy.valid()) break;
        copy.bindInt(1, row);
        if (copy.step() == SQLITE_DONE && sqlite3_changes(db.handle()) == 1) ++copied;
    }
    return copied;
}

void removeQuietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* suffix : kSidecarSuffixes) fs::remove(withSuffix(file, suffix), ec);
}

// Reads back what the damaged file still holds (the account's custom ID above all) from a
// copy of it and its log, so the file set aside stays exactly as it was found.
Recovery readBack(sqlite::Connection& db, const fs::path& aside) {
    Recovery recovery{aside, 0, 0};
    const fs::path copy = withSuffix(aside, ".reading");
    std::error_code ec;
    removeQuietly(copy);
    fs::copy_file(aside, copy, ec);
    if (ec) return recovery;
    const fs::path log = withSuffix(aside, "-wal");
    if (existsQuietly(log)) fs::copy_file(log, withSuffix(copy, "-wal"), ec);
    std::string ignored;
    // Lets SQLite read a file shorter than its header says, as a cut-off copy is; set before the
    // file is attached, which reads its schema.
    const bool lenient = db.exec("PRAGMA writable_schema = ON", ignored);
    bool attached = false;
    if (lenient) {
        sqlite::Statement attach(db.handle(), "ATTACH DATABASE ?1 AS damaged");
        attach.bindText(1, copy.string());
        attached = attach.step() == SQLITE_DONE;
    }
    if (attached) {
        recovery.values = copyReadableRows(db, "save_values", "key, type, value");
        recovery.preferences = copyReadableRows(db, "preferences", "key, value");
    }
    db.exec("PRAGMA writable_schema = OFF", ignored);
    if (attached) db.exec("DETACH DATABASE damaged", ignored);
    removeQuietly(copy);
    return recovery;
}

// WAL with synchronous=FULL: each write is one fsync'd commit, so a write that returned
// survives a kill and a power cut alike; writes are rare enough that the sync costs nothing.
bool configure(sqlite::Connection& db, const fs::path& file, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "cannot write the save file \"" + file.string() + "\": " + why;
        return false;
    };
    if (sqlite3_db_readonly(db.handle(), "main") == 1) return fail("the file is read-only");
    sqlite3_busy_timeout(db.handle(), kBusyTimeoutMs);
    std::string why;
    const std::optional<std::string> mode = db.queryText("PRAGMA journal_mode=WAL", why);
    if (!mode) return fail(why);
    if (*mode != "wal") return fail("write-ahead logging is unavailable (journal mode " + *mode + ")");
    if (!db.exec("PRAGMA synchronous=FULL", why)) return fail(why);
    if (!db.exec("PRAGMA application_id = " + std::to_string(kApplicationId), why)) return fail(why);
    if (!db.exec(kSchema, why)) return fail(why);
    return true;
}

}  // namespace

sqlite::Connection openStoreFile(const fs::path& file, std::string& error, std::optional<Recovery>& recovery) {
    error.clear();
    recovery.reset();
    sqlite::Connection db;
    std::optional<Damage> damage;
    fs::path aside;
    if (!ensureParentFolder(file, error) || !setAsideIfDamaged(file, error, damage, aside)) return db;
    if (!db.open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
        error = "cannot open the save file \"" + file.string() + "\": " + error;
        return db;
    }
    if (!configure(db, file, error)) {
        db.close();
        return db;
    }
    if (damage) {
        recovery = readBack(db, aside);
        std::fprintf(stderr,
                     "save store: \"%s\" was damaged (%s); moved it to \"%s\" and started a fresh save with the %zu "
                     "values and %zu preferences that could still be read\n",
                     file.c_str(), damage->reason.c_str(), aside.c_str(), recovery->values, recovery->preferences);
    }
    return db;
}

}  // namespace bp::store
