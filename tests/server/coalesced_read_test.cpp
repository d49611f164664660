// Readers sharing one database read: a reader never gets a value read before it came, a failed
// read reaches its reader, and a waiting reader gives up at its own request deadline; the same
// for requests parked on an I/O thread, which are called back instead of waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <mutex>
#include <optional>
#include <vector>
#include <stdexcept>

#include "server/storage/coalesced_read.h"
#include "server/storage/deadline.h"
#include "server/storage/shared_version_read.h"
#include "server/storage/sql.h"

namespace bp::server {
namespace {

using namespace std::chrono_literals;

// The first read blocks until released; every read returns how many reads began.
struct BlockingReads {
    std::atomic<int> begun{0};
    std::latch firstStarted{1};
    std::promise<void> releaseFirst;
    std::shared_future<void> released{releaseFirst.get_future().share()};

    std::int64_t operator()() {
        const int n = ++begun;
        if (n == 1) {
            firstStarted.count_down();
            released.wait();
        }
        return n;
    }
};

TEST(CoalescedRead, AReaderArrivingDuringARunningReadGetsALaterOne) {
    CoalescedRead shared;
    BlockingReads reads;
    auto first = std::async(std::launch::async, [&] { return shared.get(std::ref(reads)); });
    reads.firstStarted.wait();
    auto second = std::async(std::launch::async, [&] { return shared.get(std::ref(reads)); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    reads.releaseFirst.set_value();
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 2);
    EXPECT_EQ(shared.get([] { return std::int64_t{7}; }), 7);
}

TEST(CoalescedRead, AFailedReadIsThrownAndTheNextCallerReadsAgain) {
    CoalescedRead shared;
    EXPECT_THROW(shared.get([]() -> std::int64_t { throw StorageError("down"); }), StorageError);
    EXPECT_EQ(shared.get([] { return std::int64_t{3}; }), 3);
}

TEST(CoalescedRead, AWaitingReaderGivesUpAtItsDeadline) {
    CoalescedRead shared;
    BlockingReads reads;
    auto first = std::async(std::launch::async, [&] { return shared.get(std::ref(reads)); });
    reads.firstStarted.wait();
    {
        const RequestDeadline deadline(std::chrono::steady_clock::now() + 30ms);
        EXPECT_THROW(shared.get(std::ref(reads)), StorageError);
    }
    reads.releaseFirst.set_value();
    EXPECT_EQ(first.get(), 1);
}

// What parked callers were called back with: the read's number as the version of "board"
// (none: null), in the order of their calls.
struct ParkedCallers {
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::optional<std::int64_t>> got;

    VersionsThen caller() {
        return [this](std::shared_ptr<const LeaderboardVersions> versions) {
            std::lock_guard lock(mutex);
            got.push_back(versions ? std::optional(versions->at("board")) : std::nullopt);
            answered.notify_all();
        };
    }
    std::vector<std::optional<std::int64_t>> waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return got.size() >= count; });
        return got;
    }
};

SteadyTime inAMinute() { return std::chrono::steady_clock::now() + 60s; }

TEST(SharedVersionRead, CallersWhoAskDuringAReadGetTheNextOneTogether) {
    BlockingReads reads;
    SharedVersionRead shared([&] { return LeaderboardVersions{{"board", reads()}}; }, 1);
    ParkedCallers callers;
    shared.later(inAMinute(), callers.caller());
    reads.firstStarted.wait();
    shared.later(inAMinute(), callers.caller());
    shared.later(inAMinute(), callers.caller());
    reads.releaseFirst.set_value();
    using Got = std::vector<std::optional<std::int64_t>>;
    EXPECT_EQ(callers.waitFor(3), (Got{1, 2, 2}));
    EXPECT_EQ(reads.begun.load(), 2);
}

TEST(SharedVersionRead, WithASecondThreadALaterCallerNeedNotWaitForTheRunningRead) {
    BlockingReads reads;
    SharedVersionRead shared([&] { return LeaderboardVersions{{"board", reads()}}; }, 2);
    ParkedCallers callers;
    shared.later(inAMinute(), callers.caller());
    reads.firstStarted.wait();
    shared.later(inAMinute(), callers.caller());
    using Got = std::vector<std::optional<std::int64_t>>;
    EXPECT_EQ(callers.waitFor(1), (Got{2}));
    reads.releaseFirst.set_value();
    EXPECT_EQ(callers.waitFor(2), (Got{2, 1}));
}

TEST(SharedVersionRead, AFailedReadOrAPassedDeadlineGivesNothingAndTheNextCallerReadsAgain) {
    std::atomic<int> begun{0};
    std::optional<SteadyTime> deadlineSeen;
    SharedVersionRead shared([&] {
        deadlineSeen = RequestDeadline::current();
        if (++begun == 1) throw StorageError("down");
        return LeaderboardVersions{{"board", 5}};
    }, 1);
    ParkedCallers callers;
    const SteadyTime deadline = inAMinute();
    shared.later(deadline, callers.caller());
    callers.waitFor(1);
    shared.later(std::chrono::steady_clock::now() - 1ms, callers.caller());
    callers.waitFor(2);
    shared.later(deadline, callers.caller());
    using Got = std::vector<std::optional<std::int64_t>>;
    EXPECT_EQ(callers.waitFor(3), (Got{std::nullopt, std::nullopt, 5}));
    EXPECT_EQ(begun.load(), 2);
    EXPECT_EQ(deadlineSeen, deadline);
}

}  // namespace
}  // namespace bp::server
