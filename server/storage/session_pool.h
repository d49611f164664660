// A bounded pool of database sessions shared by the request threads; sessions are made on
// demand up to the limit and a broken one is dropped instead of returned. Waiting threads are
// served in arrival order, so none starves while others keep getting sessions, and each waits
// only until its deadline.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/storage/deadline.h"
#include "server/storage/sql.h"
#include "server/storage/storage_metrics.h"

namespace bp::server {

template <class Session>
class SessionPool {
public:
    // Makes a session, giving up (StorageError) at the deadline.
    using Factory = std::function<std::unique_ptr<Session>(SteadyTime deadline)>;

    SessionPool(std::size_t limit, Factory factory, PoolMetrics metrics = {})
        : limit_(limit < 1 ? 1 : limit), factory_(std::move(factory)), metrics_(std::move(metrics)) {}

    class Lease {
    public:
        Lease(SessionPool& pool, std::unique_ptr<Session> session) : pool_(pool), session_(std::move(session)) {
            pool_.metrics_.lent(1);
        }
        ~Lease() {
            pool_.metrics_.lent(-1);
            pool_.giveBack(std::move(session_), healthy_);
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Session& operator*() { return *session_; }
        Session* operator->() { return session_.get(); }
        void markBroken() { healthy_ = false; }

    private:
        SessionPool& pool_;
        std::unique_ptr<Session> session_;
        bool healthy_ = true;
    };

    Lease acquire(SteadyTime deadline) {
        std::unique_ptr<Session> session;
        {
            std::unique_lock lock(mutex_);
            if (!idle_.empty()) {
                session = std::move(idle_.back());
                idle_.pop_back();
                return Lease(*this, std::move(session));
            }
            if (created_ >= limit_) {
                const auto waitStart = std::chrono::steady_clock::now();
                Waiter waiter;
                waiters_.push_back(&waiter);
                metrics_.queued(1);
                const bool granted = waiter.handed.wait_until(lock, deadline, [&] { return waiter.granted; });
                metrics_.queued(-1);
                if (!granted) {
                    std::erase(waiters_, &waiter);
                    metrics_.timedOut();
                    throw StorageError("no database session became free in time");
                }
                metrics_.waited(std::chrono::steady_clock::now() - waitStart);
                // A null hand-over is a free slot left by a dropped session, already counted
                // for this waiter: make a new one.
                if (waiter.session) return Lease(*this, std::move(waiter.session));
            } else {
                ++created_;
            }
        }
        try {
            auto made = factory_(deadline);
            metrics_.opened(1);
            return Lease(*this, std::move(made));
        } catch (...) {
            giveBack(nullptr, false);
            throw;
        }
    }

private:
    struct Waiter {
        std::condition_variable handed;
        std::unique_ptr<Session> session;
        bool granted = false;
    };

    void giveBack(std::unique_ptr<Session> session, bool healthy) {
        std::unique_ptr<Session> dropped;
        std::lock_guard lock(mutex_);
        if (session && !healthy) {
            dropped = std::move(session);
            metrics_.opened(-1);
        }
        if (!session) --created_;
        if (!waiters_.empty()) {
            Waiter* waiter = waiters_.front();
            waiters_.pop_front();
            if (!session) ++created_;  // the waiter makes the replacement
            waiter->session = std::move(session);
            waiter->granted = true;
            waiter->handed.notify_one();
        } else if (session) {
            idle_.push_back(std::move(session));
        }
    }

    std::size_t limit_;
    Factory factory_;
    PoolMetrics metrics_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Session>> idle_;
    std::deque<Waiter*> waiters_;
    std::size_t created_ = 0;
};

}  // namespace bp::server
