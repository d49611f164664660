// A free thread takes every caller that is waiting, reads once, and answers them all.
#include "server/storage/shared_version_read.h"

#include <algorithm>
#include <utility>

namespace bp::server {

SharedVersionRead::SharedVersionRead(std::function<LeaderboardVersions()> read, int threads) : read_(std::move(read)) {
    for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { serve(); });
}

SharedVersionRead::~SharedVersionRead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void SharedVersionRead::later(SteadyTime deadline, VersionsThen then) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({deadline, std::move(then)});
    }
    asked_.notify_one();
}

void SharedVersionRead::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        // Everyone taken here asked before this read begins.
        auto callers = std::exchange(waiting_, {});
        const bool stopping = stopping_;
        lock.unlock();
        std::shared_ptr<const LeaderboardVersions> versions;
        const auto earliest = std::min_element(callers.begin(), callers.end(),
                                               [](const Caller& a, const Caller& b) { return a.deadline < b.deadline; });
        if (!stopping && std::chrono::steady_clock::now() < earliest->deadline) {
            try {
                const RequestDeadline deadline(earliest->deadline);
                versions = std::make_shared<const LeaderboardVersions>(read_());
            } catch (const std::exception&) {
                // The callers fall back to their usual path, which reports the failure.
            }
        }
        for (auto& caller : callers) caller.then(versions);
        lock.lock();
    }
}

namespace {
thread_local const LeaderboardVersions* freshVersions = nullptr;
}  // namespace

FreshVersions::FreshVersions(const LeaderboardVersions& versions) : previous_(freshVersions) { freshVersions = &versions; }

FreshVersions::~FreshVersions() { freshVersions = previous_; }

const LeaderboardVersions* FreshVersions::current() { return freshVersions; }

}  // namespace bp::server
