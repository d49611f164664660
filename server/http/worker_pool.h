// The threads that run request handlers (which block on the database) off the I/O threads,
// behind a bounded queue: a full queue refuses new work, so a hung database costs a bounded
// number of waiting requests instead of memory without end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bp::server {

class WorkerPool {
public:
    WorkerPool(std::size_t threads, std::size_t maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full or the pool is stopping; the job is then not run.
    bool tryRun(std::function<void()> job);

    // Drops the jobs not yet started and waits for the running ones. Safe to call twice.
    void stop();

private:
    void work();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace bp::server
