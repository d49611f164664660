// Leaderboard versions for requests parked on an I/O thread: each caller is called back with
// the versions of a read that began after it asked, and one read serves every caller that asked
// before it began, so a crowd of waiting readers costs a few reads per round trip and holds no
// thread of its own while it waits. Several reads may run at once, so that a caller who comes
// while one runs need not wait for it to end before its own begins.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/deadline.h"

namespace bp::server {

// Every leaderboard's version, from one read; a statistic that has none yet is at version 0.
using LeaderboardVersions = std::map<std::string, std::int64_t, std::less<>>;
// Called once with what a read found; null when it failed or came too late.
using VersionsThen = std::function<void(std::shared_ptr<const LeaderboardVersions>)>;

class SharedVersionRead {
public:
    // `read` runs on one of `threads` threads of this object, under the earliest deadline of the
    // callers it serves.
    SharedVersionRead(std::function<LeaderboardVersions()> read, int threads);
    // Callers still waiting get null.
    ~SharedVersionRead();
    SharedVersionRead(const SharedVersionRead&) = delete;
    SharedVersionRead& operator=(const SharedVersionRead&) = delete;

    // Never blocks: `then` is called on a thread of this object.
    void later(SteadyTime deadline, VersionsThen then);

private:
    struct Caller {
        SteadyTime deadline;
        VersionsThen then;
    };

    void serve();

    std::function<LeaderboardVersions()> read_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::vector<Caller> waiting_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The versions this thread's request may treat as current while it lives: those of a read that
// began after the request arrived.
class FreshVersions {
public:
    explicit FreshVersions(const LeaderboardVersions& versions);
    ~FreshVersions();
    FreshVersions(const FreshVersions&) = delete;
    FreshVersions& operator=(const FreshVersions&) = delete;

    // Null outside such a scope.
    static const LeaderboardVersions* current();

private:
    const LeaderboardVersions* previous_;
};

}  // namespace bp::server
