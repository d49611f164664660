// Readers sharing one database read: a reader never gets a value read before it came, a failed
// read reaches its reader, and a waiting reader gives up at its own request deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>

#include "server/storage/coalesced_read.h"
#include "server/storage/deadline.h"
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

}  // namespace
}  // namespace bp::server
