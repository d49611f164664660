// The writer takes the whole queue at once and writes it outside the lock.
#include "server/request_log_queue.h"

#include <algorithm>
#include <utility>

namespace bp::server {

RequestLogQueue::RequestLogQueue(std::size_t capacity, std::chrono::milliseconds interval, Write write)
    : capacity_(std::max<std::size_t>(capacity, 2)), interval_(interval), write_(std::move(write)),
      writer_([this] { writeUntilStopped(); }) {}

RequestLogQueue::~RequestLogQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    halfFull_.notify_one();
    writer_.join();
}

void RequestLogQueue::add(RequestRecord record) {
    const Written at = std::chrono::system_clock::now();
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (queued_.size() == capacity_) queued_.pop_front();
        queued_.push_back({at, std::move(record)});
        wake = queued_.size() == capacity_ / 2;
    }
    if (wake) halfFull_.notify_one();
}

void RequestLogQueue::writeUntilStopped() {
    std::unique_lock lock(mutex_);
    for (;;) {
        halfFull_.wait_for(lock, interval_, [this] { return stopping_ || queued_.size() >= capacity_ / 2; });
        auto lines = std::exchange(queued_, {});
        const bool last = stopping_;
        lock.unlock();
        for (const auto& line : lines) write_(line.at, line.record);
        if (last) return;
        lock.lock();
    }
}

}  // namespace bp::server
