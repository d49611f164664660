// Callers in generations: each read started is one, and a caller needs one started after it came.
#include "server/storage/coalesced_read.h"

#include "server/storage/deadline.h"
#include "server/storage/sql.h"

namespace bp::server {

std::int64_t CoalescedRead::get(const std::function<std::int64_t()>& read) {
    std::unique_lock lock(mutex_);
    // A read already running does not count, since it may have looked at the data before this
    // call. With started_ at 3 and finished_ at 2, a newcomer needs 4: it waits for 3 to end, then
    // the first such caller to wake runs 4 for the others.
    const std::uint64_t needed = started_ + 1;
    const auto deadline = RequestDeadline::current();
    while (finished_ < needed) {
        if (!running_) {
            running_ = true;
            const std::uint64_t mine = ++started_;
            lock.unlock();
            std::int64_t value = 0;
            std::exception_ptr failure;
            try {
                value = read();
            } catch (...) {
                // Held back so that running_ is cleared and the waiters are woken after a failure
                // too; otherwise they would wait on a read that has ended.
                failure = std::current_exception();
            }
            lock.lock();
            running_ = false;
            finished_ = mine;
            value_ = value;
            failure_ = failure;
            finishedOne_.notify_all();
            if (failure) std::rethrow_exception(failure);
            return value;
        }
        if (!deadline) {
            finishedOne_.wait(lock);
        } else if (finishedOne_.wait_until(lock, *deadline) == std::cv_status::timeout && finished_ < needed) {
            throw StorageError("the database did not answer in time");
        }
    }
    if (failure_) std::rethrow_exception(failure_);
    return value_;
}

}  // namespace bp::server
