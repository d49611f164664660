// The stalling VFS: every file method forwards to the default VFS's file, except xSync, which
// first waits for the gate.
#include "stalling_vfs.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>

namespace bp::server::test {

namespace {

// Puts a thin file object between SQLite and the default VFS, so that a test can hold a commit at
// its sync. Opening a file builds a ShimFile whose method table passes calls on to the real file;
// xSync first passes the gate. The gate is the state below, shared under gateMutex by the syncing
// threads and the test's thread. instance() registers the VFS and has to run before a database URL
// naming it is opened.
std::mutex gateMutex;
// Carries two signals, a sync that arrived and a gate that opened, so it is notified with
// notify_all.
std::condition_variable gateChanged;
bool stalled = false;
std::chrono::steady_clock::time_point stalledUntil;
// A sync that finds the gate open raises and lowers this without releasing the mutex, so no other
// thread sees it.
int waiting = 0;

struct ShimFile {
    // Must stay first: SQLite's sqlite3_file pointer is cast to ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }
const sqlite3_io_methods* methods(sqlite3_file* file) { return real(file)->pMethods; }

// Filled by position, so the order must follow sqlite3_io_methods. Version 3 announces the
// shared-memory and fetch methods.
const sqlite3_io_methods kShimMethods = {
    3,
    [](sqlite3_file* f) { return methods(f)->xClose(real(f)); },
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) { return methods(f)->xRead(real(f), data, amount, offset); },
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        return methods(f)->xWrite(real(f), data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return methods(f)->xTruncate(real(f), size); },
    [](sqlite3_file* f, int flags) {
        {
            std::unique_lock lock(gateMutex);
            ++waiting;
            gateChanged.notify_all();
            // Returns when the gate opens or the deadline passes; either way the sync goes on.
            gateChanged.wait_until(lock, stalledUntil, [] { return !stalled; });
            --waiting;
        }
        // Runs after the block has released the mutex, so a slow disk does not block the gate.
        return methods(f)->xSync(real(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) { return methods(f)->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return methods(f)->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return methods(f)->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* reserved) { return methods(f)->xCheckReservedLock(real(f), reserved); },
    [](sqlite3_file* f, int op, void* arg) { return methods(f)->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return methods(f)->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return methods(f)->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** mapped) {
        return methods(f)->xShmMap(real(f), region, size, extend, mapped);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return methods(f)->xShmLock(real(f), offset, n, flags); },
    [](sqlite3_file* f) { methods(f)->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int remove) { return methods(f)->xShmUnmap(real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** page) {
        return methods(f)->xFetch(real(f), offset, amount, page);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return methods(f)->xUnfetch(real(f), offset, page); },
};

sqlite3_vfs* defaultVfs() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find(nullptr)); }

sqlite3_vfs makeVfs() {
    sqlite3_vfs vfs = *defaultVfs();
    vfs.zName = "stalling";
    vfs.pNext = nullptr;
    // SQLite allocates this many bytes per file: the shim, then the real file right behind it.
    vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + defaultVfs()->szOsFile;
    vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* shim = reinterpret_cast<ShimFile*>(file);
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        const int rc = defaultVfs()->xOpen(defaultVfs(), name, shim->real, flags, outFlags);
        // SQLite may call xClose after a failed open if pMethods is set, so this mirrors the real
        // file.
        shim->base.pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
        return rc;
    };
    return vfs;
}

}  // namespace

StallingSync& StallingSync::instance() {
    // Static because SQLite keeps the pointer. The 0 below leaves the default VFS as the default.
    static sqlite3_vfs vfs = makeVfs();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    static StallingSync gate;
    (void)registered;
    return gate;
}

void StallingSync::stall(std::chrono::milliseconds limit) {
    std::lock_guard lock(gateMutex);
    stalled = true;
    // A fixed moment, not a span per sync: one arriving 3 s into a 10 s stall waits at most 7 s.
    stalledUntil = std::chrono::steady_clock::now() + limit;
}

void StallingSync::resume() {
    std::lock_guard lock(gateMutex);
    stalled = false;
    gateChanged.notify_all();
}

bool StallingSync::waitForStalledSync(std::chrono::milliseconds timeout) {
    std::unique_lock lock(gateMutex);
    return gateChanged.wait_for(lock, timeout, [] { return waiting > 0; });
}

std::string stallingDatabaseUrl(const std::filesystem::path& file) { return "sqlite:file:" + file.string() + "?vfs=stalling"; }

}  // namespace bp::server::test
