// A SQLite VFS named "stalling" over the default one, whose fsync waits while a gate is closed:
// a disk that stalls under the writer's commit. Open a database with it through the URI
// "file:PATH?vfs=stalling".
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace bp::server::test {

class StallingSync {
public:
    // Registers the VFS on first use.
    static StallingSync& instance();

    // Syncs from now on wait, for `limit` at most (so a test of a fault never hangs).
    void stall(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void resume();  // waiting syncs go on
    // True once a sync waits at the closed gate, false after `timeout`.
    bool waitForStalledSync(std::chrono::milliseconds timeout);
};

// The gate for one test: open when it goes, so that a failing check leaves no stall behind.
class ScopedStallingSync {
public:
    ScopedStallingSync() : gate_(StallingSync::instance()) {}
    ~ScopedStallingSync() { gate_.resume(); }
    ScopedStallingSync(const ScopedStallingSync&) = delete;
    ScopedStallingSync& operator=(const ScopedStallingSync&) = delete;

    StallingSync* operator->() { return &gate_; }

private:
    StallingSync& gate_;
};

// The database URL of `file` opened through the stalling VFS.
std::string stallingDatabaseUrl(const std::filesystem::path& file);

}  // namespace bp::server::test
